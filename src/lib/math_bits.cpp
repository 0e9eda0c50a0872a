// Bit operations on 32-bit words: rotations, word and byte parts, the bit
// pattern of a double, and building words from parts.
#include <cstring>

#include "lib/lib_handlers.h"
#include "lib/math_args.h"

namespace zal {

namespace {

// The count is taken mod 32 so that every count is a defined shift.
uint32_t rotate_left(uint32_t x, int32_t count) {
    uint32_t n = static_cast<uint32_t>(count) & 31u;
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

uint64_t bit_pattern(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

template <uint32_t (*F)(uint32_t)>
void word_part(Node*) {
    ArgCells args(1);
    push_unsigned(F(arg_word(args[0])));
}

uint32_t low_word(uint32_t x) { return x & 0xFFFFu; }
uint32_t high_word(uint32_t x) { return x >> 16; }
uint32_t low_byte(uint32_t x) { return x & 0xFFu; }
uint32_t high_byte(uint32_t x) { return (x >> 8) & 0xFFu; }

}  // namespace

void bi_rotl(Node*) {
    ArgCells args(2);
    push_unsigned(rotate_left(arg_word(args[0]), arg_signed(args[1])));
}

// Rotating right by n is rotating left by 32 - n, i.e. by -n mod 32.
void bi_rotr(Node*) {
    ArgCells args(2);
    uint32_t n = static_cast<uint32_t>(arg_signed(args[1])) & 31u;
    push_unsigned(rotate_left(arg_word(args[0]), static_cast<int32_t>((32u - n) & 31u)));
}

void bi_loword(Node* n) { word_part<low_word>(n); }
void bi_hiword(Node* n) { word_part<high_word>(n); }
void bi_lobyte(Node* n) { word_part<low_byte>(n); }
void bi_hibyte(Node* n) { word_part<high_byte>(n); }

void bi_lo(Node*) {
    ArgCells args(1);
    push_unsigned(static_cast<uint32_t>(bit_pattern(arg_number(args[0]))));
}

void bi_hi(Node*) {
    ArgCells args(1);
    push_unsigned(static_cast<uint32_t>(bit_pattern(arg_number(args[0])) >> 32));
}

void bi_makelong(Node*) {
    ArgCells args(2);
    push_signed((arg_word(args[1]) << 16) | (arg_word(args[0]) & 0xFFFFu));
}

void bi_makeword(Node*) {
    ArgCells args(2);
    push_unsigned(((arg_word(args[1]) & 0xFFu) << 8) | (arg_word(args[0]) & 0xFFu));
}

void bi_makelcid(Node*) {
    ArgCells args(2);
    push_signed((arg_word(args[1]) << 16) | (arg_word(args[0]) & 0xFFFFu));
}

void bi_makelangid(Node*) {
    ArgCells args(2);
    push_signed((arg_word(args[1]) << 10) | arg_word(args[0]));
}

}  // namespace zal
