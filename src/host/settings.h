// Start-up settings, filled from the command line, and the process-wide
// facts of the host (version, root folder).
#pragma once
#include <string>

#include "vm/version.h"

namespace zal {

struct StartupSettings {
    bool profile = false;           // P
    bool memory_tracking = false;   // Y
    bool make_executable = false;   // M, M-, MD-
    std::string executable_name;    // text after "M-"
    std::string icon_file;          // text after "I-"
    bool debug = false;             // D
    bool quiet = false;             // Q
    bool compile_only = false;      // C, M, M-, MD-
    bool recompile = false;         // RC
    bool load_default = true;       // ND clears
    bool range_checks = false;      // R
    bool warnings = false;          // W
    bool explicit_mode = false;     // X
    bool names_file = false;        // CC
    int link_level = 1;             // NL 0, L1 1, LM 999
    bool optimizer = true;          // NO clears
    bool target_pc = false;         // FPC
    bool target_pocket_pc = false;  // FPPC
    bool no_error_display = false;  // DM
    bool check_only = false;        // --check: compile only, write no compiled file
};

extern StartupSettings g_settings;

// The root folder with its trailing separator (ROOT%).
const std::string& root_folder_text();
// Root folder followed by a file name.
std::string root_file(const char* name);

}  // namespace zal
