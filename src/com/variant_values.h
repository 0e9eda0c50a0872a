// Conversions between ZAL values and VARIANTs for member calls.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "com/automation_object.h"
#include "vm/machine.h"

namespace zal::com {

// VARIANTs of one call: up to eight without a heap block (member calls
// are made in loops).
class VariantList {
public:
    void assign(size_t n, const VARIANT& v) {
        size_ = n;
        if (n > kInline) heap_.assign(n, v);
        else std::fill_n(inline_, n, v);
    }
    VARIANT* data() { return size_ > kInline ? heap_.data() : inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    VARIANT& operator[](size_t i) { return data()[i]; }
    VARIANT* begin() { return data(); }
    VARIANT* end() { return data() + size_; }

private:
    static constexpr size_t kInline = 8;
    VARIANT inline_[kInline];
    std::vector<VARIANT> heap_;
    size_t size_ = 0;
};

// The VARIANTs of one call, last parameter first as Invoke takes them,
// with what they own.
struct CallArgs {
    VariantList args;
    std::vector<VARIANT> outputs;   // targets of by-reference VARIANT parameters, by parameter
    std::vector<BSTR> texts;        // by-reference texts made for the call
    VARIANT& arg(size_t p) { return args[args.size() - 1 - p]; }
    ~CallArgs();
};

// Fills ca for the member's declared parameters from the argument cells
// (first argument first); E_INVALIDARG when an argument cannot be passed
// safely (an unknown array, an address outside live memory).
HRESULT convert_args(const MemberEntry& m, const Cell* cells, size_t count, CallArgs& ca);

// Pushes the ZAL value of a VARIANT (the "no value" form is a 0 without data).
void push_variant(const VARIANT& v, bool date_as_nothing);
// Stores a by-reference output into the argument's variable.
void store_variant(Var* target, const VARIANT& v);

DATE date_from_systemtime(const uint16_t st[8]);
void systemtime_from_date(DATE d, uint16_t st[8]);

// 8-bit and wide text of the code page.
std::u16string widen(std::string_view s);
std::string narrow(std::u16string_view s);

}  // namespace zal::com
