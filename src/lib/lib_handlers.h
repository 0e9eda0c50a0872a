// The routines of the standard library built-ins, by registry name.
#pragma once

namespace zal {

struct Node;

// Searching and cutting.
void bi_length(Node*);
void bi_mid(Node*);
void bi_pos(Node*);
void bi_rpos(Node*);
void bi_cpos(Node*);
void bi_npos(Node*);
// In-place editors.
void bi_delete(Node*);
void bi_insert(Node*);
void bi_replace(Node*);
void bi_change(Node*);
void bi_strip(Node*);
// Case, order and copies.
void bi_upper(Node*);
void bi_lower(Node*);
void bi_capitalize(Node*);
void bi_swapcase(Node*);
void bi_reverse(Node*);
void bi_dup(Node*);
// Trimming and padding.
void bi_rtrim(Node*);
void bi_ltrim(Node*);
void bi_trim(Node*);
void bi_lpad(Node*);
void bi_rpad(Node*);
// Character codes and text widths.
void bi_chr(Node*);
void bi_wchr(Node*);
void bi_wide(Node*);
void bi_char(Node*);
void bi_iswide(Node*);
// Character classes.
void bi_isalnum(Node*);
void bi_isalpha(Node*);
void bi_iscntrl(Node*);
void bi_isdigit(Node*);
void bi_islower(Node*);
void bi_isprint(Node*);
void bi_ispunct(Node*);
void bi_isspace(Node*);
void bi_isupper(Node*);
// Text forms of values, templates, the formatter.
void bi_str(Node*);
void bi_wstr(Node*);
void bi_fstr(Node*);
void bi_sprintf(Node*);
void bi_printf(Node*);
void bi_soundex(Node*);

// Elementary functions.
void bi_abs(Node*);
void bi_chgsign(Node*);
void bi_sqrt(Node*);
void bi_exp(Node*);
void bi_log(Node*);
void bi_log10(Node*);
void bi_pow(Node*);
void bi_hypot(Node*);
void bi_sin(Node*);
void bi_cos(Node*);
void bi_tan(Node*);
void bi_asin(Node*);
void bi_acos(Node*);
void bi_atan(Node*);
void bi_atan2(Node*);
void bi_sinh(Node*);
void bi_cosh(Node*);
void bi_tanh(Node*);
void bi_floor(Node*);
void bi_ceil(Node*);
// Rounding, numbers from text, clamping and wrapping.
void bi_round(Node*);
void bi_roundex(Node*);
void bi_trunc(Node*);
void bi_truncex(Node*);
void bi_int(Node*);
void bi_wrap(Node*);
// Random numbers and the millisecond tick.
void bi_rand(Node*);
void bi_random(Node*);
void bi_srand(Node*);
void bi_randomset(Node*);
void bi_tick(Node*);
// Bit operations on 32-bit words.
void bi_rotl(Node*);
void bi_rotr(Node*);
void bi_loword(Node*);
void bi_hiword(Node*);
void bi_lobyte(Node*);
void bi_hibyte(Node*);
void bi_lo(Node*);
void bi_hi(Node*);
void bi_makelong(Node*);
void bi_makeword(Node*);
void bi_makelcid(Node*);
void bi_makelangid(Node*);

}  // namespace zal
