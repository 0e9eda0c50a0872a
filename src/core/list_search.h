// The element search of find and delall.
#pragma once
#include <string>

#include "core/list_element.h"

namespace zal {

enum SearchFlag : uint32_t {
    SF_UPPER = 0x1,
    SF_PREFIX = 0x10,
    SF_SUFFIX = 0x100,
    SF_CONTAINS = 0x1000,
    SF_TRIM = 0x10000,
    SF_LTRIM = 0x100000,
    SF_LTRIM2 = 0x1000000,
    SF_NUMBER = 0x10000000,
};

struct ListSearch {
    bool numeric = false;
    double number = 0;
    std::string text;        // upper-cased already with SF_UPPER
    std::string separator;   // empty: none
    long column = 0;
    long field = 0;
    uint32_t flags = 0;
};

bool element_matches(const ListElement* e, const ListSearch& s);
// Position of the first match between start and end (-1: head / tail), or -1.
long list_find(const Var* list, long start, long end, const ListSearch& s, ListElement** found = nullptr);

}  // namespace zal
