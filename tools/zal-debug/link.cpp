/*
 * Drives a ZAL program under debugging through one registry store key: commands go into IDE and
 * the program answers in RUNTIME. connect prepares the key and hands over the breakpoints, and
 * start forks the program. After that, send, request and wait_event poll every 20 ms. RUNTIME is
 * read through take_runtime, which deletes it once read. lock_ is shared by take_runtime,
 * child_exited and send's write, so an event thread and a command thread can interleave.
 * disconnect stops the program and removes the key.
 */
#include "link.h"

#include <chrono>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "platform/registry_store.h"
#include "platform/text.h"

namespace zaldebug {

namespace {

constexpr const char* kKey = "DORIZOREZOZ";
constexpr int kPollMs = 20;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Splits at every newline and keeps empty pieces: "\nBREAK\nf\n3" gives "", "BREAK", "f", "3". A
// trailing newline adds an empty last line, and empty text gives one empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

// Cuts after the last slash or backslash, so "src\\Main.ZAL" gives "main.zal"; a path with neither
// is lowered whole.
std::string file_key(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return zal::lower_ascii(cut == std::string::npos ? path : path.substr(cut + 1));
}

NamedValue split_reply_line(const std::string& line) {
    size_t bar = line.find('|');
    NamedValue nv{line.substr(0, bar), bar == std::string::npos ? "" : line.substr(bar + 1)};
    // A text shows as "0xADDRESS:\"TEXT\""; the address says nothing to a person.
    if (nv.value.size() >= 11 && nv.value.compare(0, 2, "0x") == 0 && nv.value[10] == ':' && nv.value[11] == '"')
        nv.value.erase(0, 11);
    // Eleven characters go, so "0x0012ABCD:\"hi\"" keeps "\"hi\"" with its quotes; then each 0x01
    // becomes a line break.
    for (char& c : nv.value)
        if (c == '\x01') c = '\n';
    return nv;
}

bool Link::connect(const std::string& breakpoints) {
    // A RUNTIME left from an earlier session is dropped so it is not read as an answer; the result
    // is that of the breakpoint write alone.
    if (!zal::registry_create_key(kKey)) return false;
    zal::registry_delete_value(kKey, "RUNTIME");
    zal::registry_set_text(kKey, "RUNNING", u"1");
    return zal::registry_set_text(kKey, "IDE", zal::narrow_to_wide(breakpoints));
}

bool Link::start(const std::string& zal, const std::string& program, const std::vector<std::string>& args,
                 int out_fd) {
    // The whole command line is a single argument: program "p" with args a and b gives "p|D|a|b".
    std::string command_line = program + "|D";
    for (const std::string& a : args) command_line += "|" + a;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
        execl(zal.c_str(), zal.c_str(), command_line.c_str(), static_cast<char*>(nullptr));
        // A failed exec is not reported by start, which fails only when fork fails; it shows later
        // as status 127 from child_exited.
        _exit(127);
    }
    child_ = pid;
    return true;
}

bool Link::child_exited(int* status) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // No child, or one already reaped: reports an exit without touching *status.
    if (child_ <= 0) return true;
    int raw = 0;
    if (waitpid(child_, &raw, WNOHANG) != child_) return false;
    child_ = -1;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool Link::send(const std::string& command) {
    // The program deletes each command when it reads it; a new one is
    // written only after that.
    for (int waited = 0; zal::registry_value_exists(kKey, "IDE"); waited += kPollMs) {
        int status = 0;
        // Gives up when the program has ended or when the previous command is still there after a
        // little over five seconds.
        if (child_exited(&status) || waited > 5000) return false;
        pause_ms(kPollMs);
    }
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return zal::registry_set_text(kKey, "IDE", zal::narrow_to_wide(command));
}

Message Link::take_runtime() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Message m;
    std::u16string wide;
    if (!zal::registry_get_text(kKey, "RUNTIME", wide)) return m;
    zal::registry_delete_value(kKey, "RUNTIME");
    std::vector<std::string> lines = split_lines(zal::wide_to_narrow(wide));
    // "\nBREAK\nFILE\nLINE" or "\nVAR\nCOUNT\nLINE...".
    if (lines.size() >= 4 && lines[1] == "BREAK") {
        m.kind = Message::Break;
        m.file = lines[2];
        m.line = std::atoi(lines[3].c_str());
    } else if (lines.size() >= 3 && lines[1] == "VAR") {
        m.kind = Message::Reply;
        // lines[2] holds the count and is skipped; the reply lines follow it.
        m.lines.assign(lines.begin() + 3, lines.end());
    }
    return m;
}

Message Link::wait_event(int timeout_ms) {
    for (int waited = 0; timeout_ms < 0 || waited <= timeout_ms; waited += kPollMs) {
        Message m = take_runtime();
        // Replies are read and dropped here; only a stop or the end is returned.
        if (m.kind == Message::Break) return m;
        int status = 0;
        if (child_exited(&status)) {
            m.kind = Message::Exited;
            m.exit_status = status;
            return m;
        }
        pause_ms(kPollMs);
    }
    return {};
}

Message Link::request(const std::string& command, int timeout_ms) {
    // Without this, an answer left from before would be taken for this request's reply.
    zal::registry_delete_value(kKey, "RUNTIME");
    if (!send(command)) return {};
    for (int waited = 0; waited <= timeout_ms; waited += kPollMs) {
        Message m = take_runtime();
        if (m.kind != Message::None) return m;
        int status = 0;
        // Fields in Message order: kind, file, line, lines, exit_status.
        if (child_exited(&status)) return {Message::Exited, "", 0, {}, status};
        pause_ms(kPollMs);
    }
    return {};
}

void Link::disconnect() {
    if (child_ > 0) {
        // The program gets three seconds to end after STOP before it is sent SIGTERM and reaped
        // with a blocking wait.
        send("STOP");
        int status = 0;
        for (int waited = 0; !child_exited(&status) && waited < 3000; waited += kPollMs) pause_ms(kPollMs);
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
            child_ = -1;
        }
    }
    // Runs with or without a child, so the values under the key go away and a later connect starts
    // clean.
    zal::registry_delete_key(kKey);
}

}  // namespace zaldebug
