// Built-in routines of the standard library, by registry name.
#include "registry/builtin_bind.h"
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
        {"sprintf", bi_sprintf},
        {"printf", bi_printf},
        {"soundex", bi_soundex},
        // Elementary functions.
        {"abs", bi_abs},
        {"chgsign", bi_chgsign},
        {"sqrt", bi_sqrt},
        {"exp", bi_exp},
        {"log", bi_log},
        {"log10", bi_log10},
        {"pow", bi_pow},
        {"hypot", bi_hypot},
        {"sin", bi_sin},
        {"cos", bi_cos},
        {"tan", bi_tan},
        {"asin", bi_asin},
        {"acos", bi_acos},
        {"atan", bi_atan},
        {"atan2", bi_atan2},
        {"sinh", bi_sinh},
        {"cosh", bi_cosh},
        {"tanh", bi_tanh},
        {"floor", bi_floor},
        {"ceil", bi_ceil},
        // Rounding, numbers from text, clamping and wrapping.
        {"round", bi_round},
        {"roundex", bi_roundex},
        {"trunc", bi_trunc},
        {"truncex", bi_truncex},
        {"int", bi_int},
        {"wrap", bi_wrap},
        // Random numbers and the millisecond tick.
        {"rand", bi_rand},
        {"random", bi_random},
        {"srand", bi_srand},
        {"randomset", bi_randomset},
        {"tick", bi_tick},
        // Bit operations on 32-bit words (the l-names are the same operations).
        {"rotl", bi_rotl},
        {"lrotl", bi_rotl},
        {"rotr", bi_rotr},
        {"lrotr", bi_rotr},
        {"loword", bi_loword},
        {"hiword", bi_hiword},
        {"lobyte", bi_lobyte},
        {"hibyte", bi_hibyte},
        {"lo", bi_lo},
        {"hi", bi_hi},
        {"makelong", bi_makelong},
        {"makeword", bi_makeword},
        {"makelcid", bi_makelcid},
        {"makelangid", bi_makelangid},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
