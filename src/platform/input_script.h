// Scripted input (ZAL_SCRIPT=FILE): one step a line, run one at a time
// whenever the program waits for input.
//   tap X Y            press and release at a screen point
//   press X Y / move X Y / release X Y
//   key NAME           a hardware key: LEFT RIGHT UP DOWN ENTER ESCAPE BACK
//                      TAB DELETE HOME END SPACE F1..F12, a letter or a digit,
//                      after CTRL+, ALT+ or SHIFT+ prefixes (key CTRL+S)
//   text "..."         characters for the focused control (UTF-8; \" and \\)
//   wait MS            lets the program run that long
//   snapshot NAME.png  writes the screen
//   quit               ends the input; the programs are released
// Blank lines and lines starting with # are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zal {

struct ScriptStep {
    enum Op { Tap, Press, Move, Release, Key, Text, Wait, Snapshot, Quit } op = Quit;
    int x = 0, y = 0;
    uint32_t key = 0;          // virtual key
    uint8_t modifiers = 0;     // 0x04 Shift, 0x08 Control, 0x10 Alt
    std::u16string text;
    uint32_t ms = 0;
    std::string name;          // snapshot file
    int line = 0;
};

// False with a message naming the line when a step cannot be read.
bool parse_input_script(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);
// Virtual key of a key name (any case); 0 for an unknown name.
uint32_t virtual_key_of(std::string_view name);

}  // namespace zal
