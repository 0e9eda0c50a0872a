// The node-kind table: kind number -> listing name -> handler.
#pragma once
#include "vm/machine.h"

namespace zal {

// Listing name of a kind ("" for unassigned numbers).
const char* node_kind_name(uint32_t kind);
// Handler the node builder stores for a kind; null for INTERNALCALL and
// API (their routine comes from the registry) and for unassigned kinds.
Handler node_kind_handler(uint32_t kind);
// Lets the subsystem that owns a kind's action install its handler.
void set_node_kind_handler(uint32_t kind, Handler handler);
// Kind number of a listing name, or 0.
uint32_t node_kind_of_name(const char* name);
// Name as error reports and listings print it: for INTERNALCALL the
// registry name of the node's own routine, for API the registry name at
// the node's registry index (its number), else the kind name.
const char* node_listing_name(const Node* node);

// Second number (aux) of an ++2/--2/++3/--3 node that the optimizer made
// from x = x + n or x = x - n: on a text the node applies + or -, as the
// unfused nodes would, instead of counting.
inline constexpr intptr_t kIncrementFromOperator = 1;

}  // namespace zal
