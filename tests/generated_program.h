// A generated program of `functions` functions, ten lines each, used to
// measure compiling and loading large sources.
#pragma once
#include <string>

namespace zal::test {

inline std::string generated_functions(int functions) {
    std::string s = "#define LIMIT 10\r\n";
    for (int p = 0; p < functions; ++p) {
        std::string n = std::to_string(p);
        s += "FUNC f" + n + "(a$, b$)\r\n";
        s += "  LOCAL i$, t$;\r\n";
        s += "  t$ = 0;\r\n";
        s += "  FOR (i$, 1, LIMIT)\r\n";
        s += "    IF (i$ MOD 2 == 0 AND a$ <> b$) t$ += i$ * a$ - b$ / 2;\r\n";
        s += "    ELSE t$ = t$ + (i$ * 3) + \"x\"; // comment\r\n";
        s += "    END;\r\n";
        s += "  END;\r\n";
        s += "  RETURN t$" + (p > 0 ? " + f" + std::to_string(p - 1) + "(a$, b$)" : std::string()) + ";\r\n";
        s += "END;\r\n";
    }
    return s;
}

}  // namespace zal::test
