// Keyboard accelerator tables of forms (createacceltable) and their use
// by the message loop: a matching key press becomes a command message.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/window_system.h"

namespace zal {

constexpr uint8_t kAccelShift = 0x04, kAccelControl = 0x08, kAccelAlt = 0x10;

struct Accelerator {
    uint8_t modifiers = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};

uint32_t create_accelerator_table(const std::vector<Accelerator>& entries);
const std::vector<Accelerator>* accelerator_table(uint32_t table);
bool destroy_accelerator_table(uint32_t table);
// Sends the command of the form's accelerator that the message matches;
// true when it did (the message is then not dispatched).
bool apply_accelerators(const ws::Message& m);

}  // namespace zal
