// zal-debug: a debugger for ZAL programs on the command line, or a Debug
// Adapter Protocol server for editors (--dap).
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include "cli.h"
#include "dap.h"

namespace {

const char* const kUsage =
    "usage: zal-debug [--zal PATH] PROGRAM [OPTION...]   debug PROGRAM (started by run)\n"
    "       zal-debug --attach                            attach to a program started with option D\n"
    "       zal-debug [--zal PATH] --dap                  Debug Adapter Protocol on stdin/stdout\n";

// The zal beside this executable, else the one on the PATH.
std::string default_zal() {
    char self[4096];
    // readlink adds no terminating zero, so the path is built from the returned length; on failure
    // the bare name is left for the PATH search.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        // Keeps everything up to the last slash, so /opt/bin/zal-debug gives /opt/bin/zal.
        std::string beside = path.substr(0, path.rfind('/') + 1) + "zal";
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    return "zal";
}

}  // namespace

int main(int argc, char** argv) {
    zaldebug::Options options;
    options.zal = default_zal();
    bool dap = false, attach = false;
    int i = 1;
    // Only leading arguments that start with "--" are options. The first other argument is the
    // program, and all arguments after it go to the program, even ones starting with "--".
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        if (std::strcmp(argv[i], "--dap") == 0) dap = true;
        else if (std::strcmp(argv[i], "--attach") == 0) attach = true;
        else if (std::strcmp(argv[i], "--zal") == 0 && i + 1 < argc) options.zal = argv[++i];
        else {
            // --help prints the usage to stdout and exits 0. Any other unknown option, or a final
            // --zal without a path, prints it to stderr and exits 2.
            std::fputs(kUsage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    // --dap wins over --attach and needs no program; any remaining arguments are ignored.
    if (dap) return zaldebug::run_dap(options.zal);
    // With --attach no program is taken, and any remaining arguments are ignored.
    if (!attach) {
        if (i >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        options.program = argv[i++];
        for (; i < argc; ++i) options.args.push_back(argv[i]);
    }
    return zaldebug::run_cli(options);
}
