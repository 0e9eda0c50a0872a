// Device information and reset. The facts come from Linux (processor,
// system, machine id); the owner record from the registry store, where
// the handheld kept it.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/builtin_args.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "vm/exit_status.h"
#include "lib/cell_text.h"
#include "lib/device_handlers.h"
#include "lib/stream_handles.h"
#include "platform/device_facts.h"
#include "platform/registry_store.h"
#include "platform/text.h"
#include "vm/operators.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

constexpr std::string_view kOwnerKey = "\\ControlPanel\\Owner";
constexpr size_t kOwnerBytes = 768;
constexpr size_t kNotesBytes = 512;
constexpr size_t kOwnerTextAt[] = {0, 72, 144, 516, 566};
constexpr size_t kSerialDigits = 17;

void push_fact_text(const std::string& utf8) { push_text_result(utf8_to_narrow(utf8)); }

// A value read into a zeroed buffer of `capacity` bytes; a value larger
// than the buffer cannot be read.
bool read_owner_value(std::string_view value, size_t capacity, std::string& buffer) {
    if (!registry_get_bytes(kOwnerKey, value, buffer) || buffer.size() > capacity) {
        buffer.assign(capacity, '\0');
        return false;
    }
    buffer.resize(capacity, '\0');
    return true;
}

// The zero-terminated wide text at a byte offset, ending at the buffer's end.
std::string wide_text_at(const std::string& buffer, size_t at) {
    std::u16string units;
    for (size_t i = at; i + 1 < buffer.size(); i += 2) {
        char16_t u = static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                           static_cast<unsigned char>(buffer[i + 1]) << 8);
        if (u == 0) break;
        units += u;
    }
    return wide_to_narrow(units);
}

}  // namespace

// Items 0 to 8 are the processor record's fields, 9 the platform type and
// 10 the maker and model; any other item gives no value (0).
void bi_device(Node*) {
    ArgCells args(1);
    int32_t item = cell_int(args[0]);
    if (item < 0 || item > 10) {
        push_number(0);
        return;
    }
    if (item == 9) return push_fact_text(platform_type());
    if (item == 10) return push_fact_text(oem_info());
    ProcessorFacts f = processor_facts();
    switch (item) {
    case 0: push_number(f.version); break;
    case 1: push_fact_text(f.core); break;
    case 2: push_number(f.core_revision); break;
    case 3: push_fact_text(f.name); break;
    case 4: push_number(f.revision); break;
    case 5: push_fact_text(f.catalog); break;
    case 6: push_fact_text(f.vendor); break;
    case 7: push_number(f.instruction_set); break;
    default: push_number(f.clock_mhz); break;
    }
}

// Kind 2000: the firmware's serial number; kind 2002: the first 17 digits
// of the machine id, upper case; anything else the empty text.
void bi_deviceserial(Node*) {
    ArgCells args(1);
    int32_t kind = cell_int(args[0]);
    std::string serial;
    if (kind == 2000) {
        serial = product_serial();
    } else if (kind == 2002) {
        std::string id = machine_id();
        for (char c : id) {
            if (serial.size() == kSerialDigits) break;
            if (std::isxdigit(static_cast<unsigned char>(c))) serial += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    push_fact_text(serial);
}

// The list becomes six texts: five from the owner record, then the notes.
void bi_deviceowner(Node*) {
    ArgCells args(1);
    Var* list = args[0].var || args[0].data ? arg_target(args[0]) : nullptr;
    if (!list) return;
    list_reset(list);
    registry_create_key(kOwnerKey);
    std::string owner, notes;
    read_owner_value("Owner", kOwnerBytes, owner);
    read_owner_value("Notes", kNotesBytes, notes);
    for (size_t at : kOwnerTextAt) list_append_text(list, wide_text_at(owner, at).c_str());
    list_append_text(list, wide_text_at(notes, 0).c_str());
    list_make_current(list, list_head(list));
}

// The machine is never restarted: every loaded program ends, and so does
// the process, after the steps of an orderly shut-down.
void bi_reset(Node*) {
    ArgCells args(1);
    stream_close_all();
    if (g_vm_hooks.shut_down) g_vm_hooks.shut_down();
    std::fflush(nullptr);
    std::exit(exit_status());
}

}  // namespace zal
