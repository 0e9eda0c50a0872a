// The text form of matrices: "[" items separated by "," "]",
// a number in its text form, a text as "{" text "}", a nested matrix in
// its own text form.
#pragma once
#include <string>
#include <string_view>

#include "core/matrix_buffer.h"

namespace zal {

// The text form, without spaces. A matrix nested kMatrixMaxDepth levels
// below m or deeper is written as [].
std::string matrix_to_text(const MatrixView& m);

// Parses a text form into out (which must be empty). Blanks (space, tab,
// line breaks) may surround the matrix and every item; the text between
// the braces of a text item is kept as it is. Returns false, with out in
// an unspecified state, for malformed text: no "[" first, a matrix or
// text item not closed, an empty item ("[1,,2]", "[1,]"), anything but
// blanks between an item and the next "," or "]" or after the closing
// "]", a number item holding a bracket or brace, matrices nested
// kMatrixMaxDepth levels deep or deeper. Reads no further than text.
bool matrix_from_text(std::string_view text, MatrixBuilder* out);

}  // namespace zal
