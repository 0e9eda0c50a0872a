// The formatter of sprintf and printf: C-style conversions, each taking the
// next argument. Only flags, width and precision reach the C library; the
// argument is always given in the type its conversion reads.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zal {

struct FormatArg {
    bool is_text = false;
    std::string text;
    double number = 0;
};

// Every '%' starts a conversion that ends at the first of the letters
// c d i e E f g G o s u x X p n; inside it "%%" prints '%'. A conversion
// without an argument left prints nothing; n prints nothing.
std::string format_text(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace zal
