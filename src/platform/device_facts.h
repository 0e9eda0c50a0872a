// Facts about the machine, read from Linux: /proc/cpuinfo, uname, the
// machine id and the firmware's product data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zal {

// The processor fields the handheld's processor record carried, filled
// from the first processor of /proc/cpuinfo (x86 or ARM field names) and
// uname. Missing facts are empty texts and zeros.
struct ProcessorFacts {
    uint32_t version = 1;
    std::string core;              // uname machine: "x86_64", "aarch64"
    uint32_t core_revision = 0;    // cpu family / CPU architecture
    std::string name;              // model name / Processor
    uint32_t revision = 0;         // stepping / CPU revision
    std::string catalog;           // model / CPU part
    std::string vendor;            // vendor_id / CPU implementer
    uint32_t instruction_set = 0;  // ELF machine number of this runtime
    uint32_t clock_mhz = 0;        // cpu MHz, else the highest cpufreq
};

ProcessorFacts processor_facts();
// Reads the fields of the first processor block of a cpuinfo text (for
// tests; processor_facts reads /proc/cpuinfo).
void fill_from_cpuinfo(std::string_view cpuinfo, ProcessorFacts& facts);

std::string platform_type();   // uname sysname: "Linux"
// The maker and model of the machine (firmware product data, or the
// device tree's model); empty when neither can be read.
std::string oem_info();
// /etc/machine-id (or the D-Bus copy), lower-case hexadecimal; empty
// when neither can be read.
std::string machine_id();
// The firmware's product serial number; empty when it cannot be read
// (it is usually readable by root only).
std::string product_serial();

}  // namespace zal
