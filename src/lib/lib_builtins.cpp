// Built-in routines of the standard library, by registry name.
#include "host/builtin_bind.h"
#include "lib/lib_handlers.h"

namespace zal {

const BuiltinBinding* lib_builtin_bindings() {
    static const BuiltinBinding list[] = {
        // Searching and cutting.
        {"length", bi_length},
        {"mid", bi_mid},
        {"pos", bi_pos},
        {"rpos", bi_rpos},
        {"cpos", bi_cpos},
        {"npos", bi_npos},
        // In-place editors.
        {"delete", bi_delete},
        {"insert", bi_insert},
        {"replace", bi_replace},
        {"change", bi_change},
        {"strip", bi_strip},
        // Case, order and copies.
        {"upper", bi_upper},
        {"lower", bi_lower},
        {"capitalize", bi_capitalize},
        {"swapcase", bi_swapcase},
        {"reverse", bi_reverse},
        {"dup", bi_dup},
        // Trimming and padding.
        {"rtrim", bi_rtrim},
        {"ltrim", bi_ltrim},
        {"trim", bi_trim},
        {"lpad", bi_lpad},
        {"rpad", bi_rpad},
        // Character codes and text widths.
        {"chr", bi_chr},
        {"wchr", bi_wchr},
        {"wide", bi_wide},
        {"apichar", bi_wide},
        {"char", bi_char},
        {"iswide", bi_iswide},
        // Character classes.
        {"isalnum", bi_isalnum},
        {"isalpha", bi_isalpha},
        {"iscntrl", bi_iscntrl},
        {"isdigit", bi_isdigit},
        {"islower", bi_islower},
        {"isprint", bi_isprint},
        {"ispunct", bi_ispunct},
        {"isspace", bi_isspace},
        {"isupper", bi_isupper},
        // Text forms of values, templates, the formatter.
        {"str", bi_str},
        {"wstr", bi_wstr},
        {"fstr", bi_fstr},
        {"evalstring", bi_evalstring},
        {"sprintf", bi_sprintf},
        {"printf", bi_printf},
        {"soundex", bi_soundex},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
