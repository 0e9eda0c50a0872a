/*
 * Runs the interactive debugger: a Session reads one command per line and turns it into text
 * messages on the Link, such as RUN, STEPOVER, BREAK|file|line or RUNTO|file|line. It keeps
 * breakpoints locally as file key and line pairs, handing the whole list to connect when it starts
 * the program and sending single toggles afterwards. Commands that move the program end in wait,
 * which blocks for the next stop or exit and records whether the program is started and stopped.
 * With no program named, it connects to a program already running instead of starting one.
 */
#include "cli.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <readline/history.h>
#include <readline/readline.h>
#include "link.h"

namespace zaldebug {

namespace {

const char* const kHelp =
    "break [FILE:]LINE   set a breakpoint (again: remove it)\n"
    "clear [[FILE:]LINE] remove one breakpoint, or all\n"
    "run                 start the program, or let it run on\n"
    "next                step over to the next line\n"
    "step                step into the next line\n"
    "until [FILE:]LINE   run to that line\n"
    "locals              the variables of the current procedure\n"
    "globals             the program's global variables\n"
    "stack               the parameter stack\n"
    "listing             the nodes around the current one\n"
    "quit                end the program and the debugger\n";

class Session {
public:
    // default_file_ is the key of the program's own file, used for bare LINE arguments and to find
    // source text.
    explicit Session(const Options& o) : options_(o), default_file_(file_key(o.program)) {}

    // Returns 1 only when attaching fails; otherwise it reads commands until input ends or a
    // command returns false, then disconnects.
    int run() {
        if (options_.program.empty()) {
            // Attach: the program was started with the debug option.
            if (!link_.connect("")) return fail("cannot open the debugger key");
            // An attached program counts as started, so breakpoints are sent at once, and wait
            // passes 60000 instead of -1 to wait_event.
            started_ = attached_ = true;
            std::printf("attached\n");
            wait();
        }
        std::string line;
        while (read_line(line)) {
            if (!command(line)) break;
        }
        link_.disconnect();
        return 0;
    }

private:
    int fail(const char* what) {
        std::fprintf(stderr, "zal-debug: %s\n", what);
        return 1;
    }

    // On a terminal, readline gives editing and history; otherwise lines come from std::cin and
    // are echoed after the prompt. End of input returns false and ends the session.
    bool read_line(std::string& line) {
        std::fflush(stdout);
        if (isatty(STDIN_FILENO)) {
            char* text = readline("(zal-debug) ");
            if (!text) return false;
            line = text;
            if (!line.empty()) add_history(text);
            std::free(text);
            return true;
        }
        if (!std::getline(std::cin, line)) return false;
        std::printf("(zal-debug) %s\n", line.c_str());   // the transcript shows what was asked
        std::fflush(stdout);
        return true;
    }

    // "FILE:LINE" or "LINE" (the program's own file).
    bool position(const std::string& text, std::string& file, int& line) {
        size_t colon = text.rfind(':');
        file = colon == std::string::npos ? default_file_ : file_key(text.substr(0, colon));
        std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
        char* end = nullptr;
        line = static_cast<int>(std::strtol(number.c_str(), &end, 10));
        if (number.empty() || *end || line <= 0) {
            std::printf("expected [FILE:]LINE\n");
            return false;
        }
        return true;
    }

    // Only the first two words count; anything after them is ignored. Returns false only for quit
    // or a failed start, which ends the loop.
    bool command(const std::string& text) {
        std::istringstream in(text);
        std::string word, arg;
        in >> word >> arg;
        if (word.empty()) return true;
        if (word == "help" || word == "h") {
            std::printf("%s", kHelp);
        } else if (word == "break" || word == "b") {
            set_breakpoint(arg, true);
        } else if (word == "clear") {
            if (arg.empty()) {
                breakpoints_.clear();
                if (started_) link_.send("CLEAR");
                std::printf("all breakpoints removed\n");
            } else {
                set_breakpoint(arg, false);
            }
        } else if (word == "run" || word == "r" || word == "continue" || word == "c") {
            if (!started_) return start();
            if (!stopped()) return true;
            link_.send("RUN");
            return wait();
        } else if (word == "next" || word == "n" || word == "step" || word == "s") {
            if (!stopped()) return true;
            // The first letter chooses: next and n send STEPOVER, step and s send STEPINTO.
            link_.send(word[0] == 'n' ? "STEPOVER" : "STEPINTO");
            return wait();
        } else if (word == "until" || word == "u") {
            std::string file;
            int line;
            if (!stopped() || !position(arg, file, line)) return true;
            // Unlike break, until sends its position at once and does not store it.
            link_.send("RUNTO|" + file + "|" + std::to_string(line));
            return wait();
        } else if (word == "locals" || word == "globals") {
            view(word == "locals" ? "LOCAL" : "APPGLOBAL", true);
        } else if (word == "stack") {
            view("STACK|0", true);
        } else if (word == "listing" || word == "disasm") {
            view("DISASM|0", false);
        } else if (word == "quit" || word == "q") {
            return false;
        } else {
            std::printf("unknown command %s (help lists them)\n", word.c_str());
        }
        return true;
    }

    // Each BREAK toggles in the program, so a second one for the same position would remove it.
    // Checking the local set first keeps both sides agreeing. Before the start only the set
    // changes, and start passes it on.
    void set_breakpoint(const std::string& arg, bool add) {
        std::string file;
        int line;
        if (!position(arg, file, line)) return;
        auto key = std::make_pair(file, line);
        bool present = breakpoints_.count(key) != 0;
        // The program toggles: only a change is sent.
        if (add == present) {
            std::printf(add ? "breakpoint at %s:%d already set\n" : "no breakpoint at %s:%d\n", file.c_str(), line);
            return;
        }
        if (add) breakpoints_.insert(key);
        else breakpoints_.erase(key);
        if (started_) link_.send("BREAK|" + file + "|" + std::to_string(line));
        std::printf(add ? "breakpoint at %s:%d\n" : "breakpoint at %s:%d removed\n", file.c_str(), line);
    }

    bool start() {
        std::string list;
        // The list reads "file|line|" for each breakpoint, e.g. two in file a give "a|3|a|9|".
        for (const auto& [file, line] : breakpoints_) list += file + "|" + std::to_string(line) + "|";
        // fail returns 1, so the comparison is false and the command loop ends.
        if (!link_.connect(list)) return fail("cannot open the debugger key") == 0;
        if (!link_.start(options_.zal, options_.program, options_.args)) return fail("cannot start zal") == 0;
        started_ = true;
        return wait();
    }

    bool stopped() {
        if (!started_) std::printf("the program is not running (run starts it)\n");
        else if (!stopped_) std::printf("the program is not stopped\n");
        return started_ && stopped_;
    }

    // Until the program stops or ends; false once it ended.
    bool wait() {
        // stopped_ is cleared first, so commands that need a stop are refused unless a Break
        // arrives. An Exited message clears started_, so the next run starts the program again.
        stopped_ = false;
        Message m = link_.wait_event(attached_ ? 60000 : -1);
        std::fflush(stdout);
        if (m.kind == Message::Break) {
            stopped_ = true;
            std::printf("stopped at %s:%d%s\n", m.file.c_str(), m.line, source_line(m.file, m.line).c_str());
            return true;
        }
        if (m.kind == Message::Exited) {
            std::printf("program ended (exit status %d)\n", m.exit_status);
            started_ = false;
            return true;
        }
        // Any other answer leaves the program started but not stopped.
        std::printf("no answer from the program\n");
        return true;
    }

    // With values, each reply line is split into a name and a value and printed as "  name =
    // value"; listings print the lines as they come. An empty reply prints (none).
    void view(const std::string& request, bool values) {
        if (!started_) {
            std::printf("the program is not running\n");
            return;
        }
        Message m = link_.request(request);
        if (m.kind != Message::Reply) {
            std::printf("no answer from the program\n");
            return;
        }
        if (m.lines.empty()) std::printf("(none)\n");
        for (const std::string& line : m.lines) {
            if (!values) {
                std::printf("%s\n", line.c_str());
                continue;
            }
            NamedValue nv = split_reply_line(line);
            std::printf("  %s = %s\n", nv.name.c_str(), nv.value.c_str());
        }
    }

    // "   LINE  TEXT" of the program's own file, when it can be read.
    std::string source_line(const std::string& file, int line) {
        // Only the program's own path is known here, so other file keys give no text.
        if (file != default_file_) return "";
        std::ifstream in(options_.program);
        std::string text;
        for (int i = 1; std::getline(in, text); ++i)
            if (i == line) {
                if (!text.empty() && text.back() == '\r') text.pop_back();
                size_t first = text.find_first_not_of(" \t");
                return "\n" + std::to_string(line) + "\t" + (first == std::string::npos ? "" : text.substr(first));
            }
        return "";
    }

    Options options_;
    std::string default_file_;
    Link link_;
    // Kept whether or not the program runs, ordered by file key, then line.
    std::set<std::pair<std::string, int>> breakpoints_;
    // started_ is set once a link is connected and cleared when the program reports its end;
    // stopped_ is set only while it waits at a break.
    bool started_ = false;
    bool stopped_ = false;
    // attached_ only chooses the limit that wait passes to wait_event.
    bool attached_ = false;
};

}  // namespace

int run_cli(const Options& options) { return Session(options).run(); }

}  // namespace zaldebug
