/*
 * Gathers machine facts from Linux files and from uname. Single-line files go through file_line,
 * which keeps only the first line, trimmed of blanks, and returns empty text when the file cannot
 * be read. number_of turns such texts into uint32_t, giving zero for anything absent, negative or
 * out of range. processor_facts combines uname, the compile-time ELF machine number and a parse of
 * /proc/cpuinfo, and falls back to cpufreq for the clock.
 */
#include "platform/device_facts.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdlib>

#include "platform/file_io.h"

namespace zal {

namespace {

std::string trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string file_line(const char* path) {
    std::string text;
    if (!read_whole_file(path, text)) return {};
    // The explicit length of 2 makes the NUL character a stop character alongside '\n', so text
    // that ends in a NUL stops there.
    return trimmed(text.substr(0, text.find_first_of("\n\0", 0, 2)));
}

uint32_t number_of(const std::string& text) {
    if (text.empty()) return 0;
    // strtod also takes fractions, and lround rounds them. For example, "2400.000" gives 2400 and
    // "2399.6" gives 2400.
    double v = std::strtod(text.c_str(), nullptr);   // "0x41" reads as hexadecimal
    // The comparison is written negated so that NaN is rejected too.
    if (!(v >= 0 && v < 4294967296.0)) return 0;
    return static_cast<uint32_t>(std::lround(v));
}

// This is the ELF machine number of the architecture the runtime was compiled for, or 0 on any
// other architecture.
constexpr uint32_t kElfMachine =
#if defined(__x86_64__)
    62;
#elif defined(__aarch64__)
    183;
#elif defined(__arm__)
    40;
#elif defined(__i386__)
    3;
#else
    0;
#endif

}  // namespace

void fill_from_cpuinfo(std::string_view cpuinfo, ProcessorFacts& f) {
    bool seen_processor = false;
    size_t pos = 0;
    while (pos < cpuinfo.size()) {
        size_t end = cpuinfo.find('\n', pos);
        if (end == std::string_view::npos) end = cpuinfo.size();
        std::string_view line = cpuinfo.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string key = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        if (key == "processor") {
            // Lines that come before the first processor line are still read. Reading stops at the
            // second processor line, so per-processor fields come from the first block only.
            if (seen_processor) break;   // only the first processor
            seen_processor = true;
        } else if (key == "cpu family" || key == "CPU architecture") {
            f.core_revision = number_of(value);
        } else if (key == "model name" || (key == "Processor" && f.name.empty())) {
            f.name = value;
        } else if (key == "stepping" || key == "CPU revision") {
            f.revision = number_of(value);
        } else if (key == "model" || key == "CPU part") {
            f.catalog = value;
        } else if (key == "vendor_id" || key == "CPU implementer") {
            f.vendor = value;
        } else if (key == "cpu MHz") {
            f.clock_mhz = number_of(value);
        }
    }
}

ProcessorFacts processor_facts() {
    ProcessorFacts f;
    struct utsname u;
    if (uname(&u) == 0) f.core = u.machine;
    f.instruction_set = kElfMachine;
    std::string cpuinfo;
    if (read_whole_file("/proc/cpuinfo", cpuinfo)) fill_from_cpuinfo(cpuinfo, f);
    // cpuinfo_max_freq is in kHz, so 3600000 becomes 3600 MHz.
    if (f.clock_mhz == 0) f.clock_mhz = number_of(file_line("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")) / 1000;
    return f;
}

std::string platform_type() {
    struct utsname u;
    return uname(&u) == 0 ? std::string(u.sysname) : std::string();
}

std::string oem_info() {
    std::string vendor = file_line("/sys/class/dmi/id/sys_vendor");
    std::string product = file_line("/sys/class/dmi/id/product_name");
    // Trimming means a missing vendor or product leaves no stray blank. If both are missing, the
    // text is empty and the device tree is tried.
    std::string both = trimmed(vendor + " " + product);
    if (!both.empty()) return both;
    return file_line("/proc/device-tree/model");
}

std::string machine_id() {
    std::string id = file_line("/etc/machine-id");
    if (id.empty()) id = file_line("/var/lib/dbus/machine-id");
    return id;
}

std::string product_serial() { return file_line("/sys/class/dmi/id/product_serial"); }

}  // namespace zal
