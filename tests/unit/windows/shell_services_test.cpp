/*
 * Checks that make_memory_available accepts one megabyte and refuses SIZE_MAX.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "vm/shell.h"

namespace zal {
namespace {

TEST(ShellServices, MemoryIsRefusedOnlyBeyondWhatTheMachineHas) {
    EXPECT_TRUE(shell::make_memory_available(1 << 20));
    EXPECT_FALSE(shell::make_memory_available(SIZE_MAX));
}

}  // namespace
}  // namespace zal
