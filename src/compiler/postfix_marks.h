// First bytes that give a postfix token its role; the rest of the token is
// its text. Compiled files store these tokens, so the values are fixed.
#pragma once
#include <cstdint>

namespace zal {

constexpr uint8_t kMarkReference = 0xFB;      // assignment target: push a reference
constexpr uint8_t kMarkValuePush = 0xF9;      // forced value push (compound assignment, increment)
constexpr uint8_t kMarkCall = 0xE0;           // call of a procedure of the program
constexpr uint8_t kMarkSelfCall = 0xE2;       // method of the current object
constexpr uint8_t kMarkParentInit = 0xE4;     // the parent class's initialiser
constexpr uint8_t kMarkObjectCall = 0xE5;     // OBJ.METHOD(n,k);r
constexpr uint8_t kMarkStartProc = 0xE9;
constexpr uint8_t kMarkStartFunc = 0xEC;
constexpr uint8_t kMarkStartNProc = 0xEA;
constexpr uint8_t kMarkStartNFunc = 0xC4;
constexpr uint8_t kMarkForwardProc = 0xE8;
constexpr uint8_t kMarkForwardFunc = 0xE7;
constexpr uint8_t kMarkForwardNProc = 0xEB;
constexpr uint8_t kMarkForwardNFunc = 0xEF;

}  // namespace zal
