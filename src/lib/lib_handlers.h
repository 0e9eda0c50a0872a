// The routines of the string and character built-ins, by registry name.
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
void bi_evalstring(Node*);
void bi_sprintf(Node*);
void bi_printf(Node*);
void bi_soundex(Node*);

}  // namespace zal
