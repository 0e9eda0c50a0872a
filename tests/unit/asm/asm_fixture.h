// Assembling sources without a running program: the scanner in assembler
// mode, the assembler with a made-up environment, the words it wrote.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "compiler/compile_load.h"
#include "compiler/defines.h"
#include "compiler/preprocessor.h"

namespace zal::test {

// The address the block is assembled for; branch targets and pool addresses in the tests are
// relative to it.
constexpr uint32_t kTestBase = 0x00100000;
constexpr uint32_t kTestVariable = 0x00200000;   // address of V$
constexpr uint32_t kTestTexts = 0x00300000;      // kept texts from here on
constexpr uint32_t kTestBuiltin = 0xFFF00040;    // routine of the built-in PRINT
// The word handed out as scratch: byte and word moves between registers pass through it, as the
// golden rows show with 0x400000.
constexpr uint32_t kTestScratch = 0x00400000;

// The assembled block as 32-bit words, together with the assembler's result, error text, listing
// lines and the texts it kept.
struct Assembly {
    std::vector<uint32_t> words;   // the whole block
    armasm::AsmResult result;
    std::string errors;            // accumulated error text
    std::vector<std::string> listing;
    // Each distinct kept text and the address keep_text gave it.
    std::map<std::string, uint32_t> texts;

    // An index past the end gives a marker value instead of reading beyond the vector.
    uint32_t word(size_t index) const { return index < words.size() ? words[index] : 0xDEADBEEF; }
    // Words of the source's code: after the main prologue, before the epilogue.
    std::vector<uint32_t> body() const {
        // Eleven prologue words and two epilogue words frame the main part, so fewer than 13 code
        // words leaves no body.
        size_t end = result.code_bytes / 4;
        return end >= 13 ? std::vector<uint32_t>(words.begin() + 11, words.begin() + end - 2)
                         : std::vector<uint32_t>{};
    }
    // The literal pool lies between the end of the code and the end of the used bytes; both are
    // byte counts turned into word indexes.
    std::vector<uint32_t> pool() const {
        return std::vector<uint32_t>(words.begin() + result.code_bytes / 4, words.begin() + result.used_bytes / 4);
    }
};

// Scans the source in assembler mode and assembles it into a zeroed buffer of size bytes at
// kTestBase, using a fixed environment. Setting listing forces a listing even without #DEASM.
inline Assembly assemble_text(const std::string& source, size_t size = 4096, bool listing = false) {
    Assembly out;
    Diagnostics diag;
    diag.publish_error_text = nullptr;
    CompileLoad load;
    load.diag = &diag;
    scan_assembler_text(load, source);

    armasm::AsmEnvironment env;
    // Only V$ resolves, to kTestVariable; any other name is unknown to the assembler.
    env.variable_address = [](const std::string& name, uint32_t* address) {
        if (name != "V$") return false;
        *address = kTestVariable;
        return true;
    };
    // Each service gets its own word, 4 bytes apart by its enum value, counted from 0xFFFF0000.
    env.service_address = [](armasm::Service s) { return 0xFFFF0000u + 4 * static_cast<uint32_t>(s); };
    // PRINT, PTR and __SAVESP are built-ins at kTestBuiltin, +4 and +8; MYPROC is a program
    // procedure with fixed app and node addresses.
    env.zal_target = [](const std::string& name, armasm::ZalCallTarget* t) {
        if (name == "PRINT" || name == "__SAVESP" || name == "PTR") {
            t->is_builtin = true;
            t->routine = name == "PRINT" ? kTestBuiltin : name == "PTR" ? kTestBuiltin + 4 : kTestBuiltin + 8;
            return true;
        }
        if (name == "MYPROC") {
            t->app = 0x500000;
            t->node = 0x500100;
            return true;
        }
        return false;
    };
    // A repeated text returns its first address; a new one takes the next 0x100-byte slot, so the
    // third distinct text gets kTestTexts + 0x200.
    env.keep_text = [&out](const std::string& text) {
        auto it = out.texts.find(text);
        if (it != out.texts.end()) return it->second;
        uint32_t address = kTestTexts + 0x100 * static_cast<uint32_t>(out.texts.size());
        out.texts[text] = address;
        return address;
    };
    env.scratch_word = [] { return kTestScratch; };
    // Templates come back unchanged.
    env.expand_template = [](const std::string& text) { return text; };
    env.listing = [&out](const std::string& line) { out.listing.push_back(line); };
    // The buffer starts zeroed, so any word the assembler leaves unwritten reads as 0.
    std::vector<uint8_t> block(size, 0);
    out.result = armasm::assemble(load.tokens, diag, block.data(), kTestBase, size, env, listing || load.asm_listing);
    // size / 4 drops a trailing partial word.
    out.words.resize(size / 4);
    std::memcpy(out.words.data(), block.data(), size / 4 * 4);
    out.errors = diag.error_text;
    // Runs after every assembly, failed ones included, because the function has no early return.
    release_load_defines();
    return out;
}

}  // namespace zal::test
