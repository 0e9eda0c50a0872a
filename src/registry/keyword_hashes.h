// Name hashes of the words the compiler compares token hashes with,
// computed at compile time so that keyword tests are integer comparisons:
//     static constexpr uint32_t H_WHATEVER = hash_of("WHATEVER");
// H_ names a plain word; HI_ names an internal pseudo-operation whose text
// starts with "__" (HI_SAVESP is the hash of "__SAVESP").
#pragma once
#include <cstddef>
#include <cstdint>

namespace zal {

// h = h * 65599 + b over the bytes taken as signed 8-bit values, 32-bit
// wrapping, bit 31 cleared. The same algorithm as name_hash (registry.h).
constexpr uint32_t hash_of(const char* text, size_t length) {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
    return h & 0x7FFFFFFFu;
}

constexpr uint32_t hash_of(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return hash_of(text, length);
}

// Structure keywords.
inline constexpr uint32_t H_IF = hash_of("IF");
inline constexpr uint32_t H_ELSE = hash_of("ELSE");
inline constexpr uint32_t H_END = hash_of("END");
inline constexpr uint32_t H_REPEAT = hash_of("REPEAT");
inline constexpr uint32_t H_UNTIL = hash_of("UNTIL");
inline constexpr uint32_t H_WHILE = hash_of("WHILE");
inline constexpr uint32_t H_FOR = hash_of("FOR");
inline constexpr uint32_t H_FOREACH = hash_of("FOREACH");
inline constexpr uint32_t H_FOREACHREV = hash_of("FOREACHREV");
inline constexpr uint32_t H_CASE = hash_of("CASE");
inline constexpr uint32_t H_RETURN = hash_of("RETURN");
inline constexpr uint32_t H_BREAK = hash_of("BREAK");
inline constexpr uint32_t H_CONTINUE = hash_of("CONTINUE");
inline constexpr uint32_t H_TRY = hash_of("TRY");
inline constexpr uint32_t H_EXCEPT = hash_of("EXCEPT");
inline constexpr uint32_t H_FINALLY = hash_of("FINALLY");

// Definition keywords.
inline constexpr uint32_t H_PROC = hash_of("PROC");
inline constexpr uint32_t H_NPROC = hash_of("NPROC");
inline constexpr uint32_t H_FUNC = hash_of("FUNC");
inline constexpr uint32_t H_NFUNC = hash_of("NFUNC");
inline constexpr uint32_t H_FORWARD = hash_of("FORWARD");
inline constexpr uint32_t H_OVERRIDE = hash_of("OVERRIDE");
inline constexpr uint32_t H_FORCELINK = hash_of("FORCELINK");
inline constexpr uint32_t H_PUBLIC = hash_of("PUBLIC");
inline constexpr uint32_t H_PRIVATE = hash_of("PRIVATE");

// Declarations.
inline constexpr uint32_t H_LOCAL = hash_of("LOCAL");
inline constexpr uint32_t H_GLOBAL = hash_of("GLOBAL");
inline constexpr uint32_t H_NGLOBAL = hash_of("NGLOBAL");
inline constexpr uint32_t H_FORCEGLOBAL = hash_of("FORCEGLOBAL");
inline constexpr uint32_t H_PROTECT = hash_of("PROTECT");
inline constexpr uint32_t H_UNPROTECT = hash_of("UNPROTECT");
inline constexpr uint32_t H_STATIC = hash_of("STATIC");

// Directives handled by the expression compiler.
inline constexpr uint32_t H_DIR_CODE = hash_of("#CODE");
inline constexpr uint32_t H_DIR_NAMESPACE = hash_of("#NAMESPACE");
inline constexpr uint32_t H_DIR_ENDNAMESPACE = hash_of("#ENDNAMESPACE");
inline constexpr uint32_t H_DIR_CLASS = hash_of("#CLASS");
inline constexpr uint32_t H_DIR_ENDCLASS = hash_of("#ENDCLASS");
inline constexpr uint32_t H_DIR_OBJECT = hash_of("#OBJECT");
inline constexpr uint32_t H_DIR_INHERITED = hash_of("#INHERITED");

// Word operators and the literal word DEFAULT.
inline constexpr uint32_t H_AND = hash_of("AND");
inline constexpr uint32_t H_OR = hash_of("OR");
inline constexpr uint32_t H_XOR = hash_of("XOR");
inline constexpr uint32_t H_NOT = hash_of("NOT");
inline constexpr uint32_t H_MOD = hash_of("MOD");
inline constexpr uint32_t H_DIV = hash_of("DIV");
inline constexpr uint32_t H_ASL = hash_of("ASL");
inline constexpr uint32_t H_SHL = hash_of("SHL");
inline constexpr uint32_t H_ASR = hash_of("ASR");
inline constexpr uint32_t H_SHR = hash_of("SHR");
inline constexpr uint32_t H_DEFAULT = hash_of("DEFAULT");

// Entry procedures and object names.
inline constexpr uint32_t H_MAIN = hash_of("MAIN");
inline constexpr uint32_t H_WINMAIN = hash_of("WINMAIN");
inline constexpr uint32_t H_SELF = hash_of("SELF$");
inline constexpr uint32_t H_OBJECTNAME = hash_of("OBJECTNAME$");
inline constexpr uint32_t H_ARGS = hash_of("ARGS$");

// Internal pseudo-operations and markers.
inline constexpr uint32_t HI_ELSEIF = hash_of("__ELSEIF");
inline constexpr uint32_t HI_ENDDECL = hash_of("__ENDDECL");
inline constexpr uint32_t HI_ENDDECL2 = hash_of("__ENDDECL2");
inline constexpr uint32_t HI_SAVESP = hash_of("__SAVESP");
inline constexpr uint32_t HI_SAVESP2 = hash_of("__SAVESP2");
inline constexpr uint32_t HI_DEBUG = hash_of("__DEBUG");
inline constexpr uint32_t HI_PROFILE = hash_of("__PROFILE");
inline constexpr uint32_t HI_MAKEMATRIX = hash_of("__MAKEMATRIX");
inline constexpr uint32_t HI_OFFSET = hash_of("__OFFSET");
inline constexpr uint32_t HI_OFFSET1 = hash_of("__OFFSET1");
inline constexpr uint32_t HI_OFFSETVAR = hash_of("__OFFSETVAR");
inline constexpr uint32_t HI_SET_PUSH = hash_of("__SET_PUSH");
inline constexpr uint32_t HI_VARADDR = hash_of("__VARADDR");
inline constexpr uint32_t HI_NOEXPLICITCHECK = hash_of("__NOEXPLICITCHECK");
inline constexpr uint32_t HI_STARTWHILE = hash_of("__STARTWHILE");
inline constexpr uint32_t HI_STARTFOR = hash_of("__STARTFOR");
inline constexpr uint32_t HI_STARTFOREACH = hash_of("__STARTFOREACH");
inline constexpr uint32_t HI_STARTCASE = hash_of("__STARTCASE");
inline constexpr uint32_t HI_DROPFCTSTACK = hash_of("__DROPFCTSTACK");
inline constexpr uint32_t HI_DROPALLFCTSTACK = hash_of("__DROPALLFCTSTACK");

// Kept from start-up for the event list variable; nothing consults it.
inline constexpr uint32_t H_EVENTLIST = hash_of("EVENTLIST$");

}  // namespace zal
