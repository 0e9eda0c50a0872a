// The disassembly listing of instruction nodes: one line per node,
// "0x%x|   %-20s %s%s" with the node's address, name, prefix text and
// operand text.
#pragma once
#include <string>
#include "vm/machine.h"

namespace zal {

// Name as listings print it: for INTERNALCALL the registry name of the
// node's own routine (the inner one when a prefix action is set), CALLAPI
// for API, else the kind's table name.
std::string listing_name(const Node* node);
// "(savesp) ", "(savesp2) ", "(jeq 0X%x) ", "(jmp 0X%x) ", "(dropstack) " or "".
std::string listing_prefix(const Node* node);
// Operand text chosen by the node's own routine.
std::string listing_operand(const Node* node);
std::string listing_line(const Node* node);

}  // namespace zal
