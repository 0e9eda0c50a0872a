// The debugger's side of the link: the key of the registry store that the
// program reads its commands from ("IDE"), the value that tells it a
// debugger is connected ("RUNNING") and the value it answers in
// ("RUNTIME"), and the program started under it.
#pragma once
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zaldebug {

// One event or reply of the program.
struct Message {
    enum Kind { None, Break, Reply, Exited } kind = None;
    std::string file;                 // Break
    int line = 0;                     // Break
    std::vector<std::string> lines;   // Reply
    int exit_status = 0;              // Exited
};

// A reply line "NAME|VALUE" split at its first bar; 0x01 in a value
// stands for a line break, and a text's address is left out.
struct NamedValue {
    std::string name;
    std::string value;
};
NamedValue split_reply_line(const std::string& line);

class Link {
public:
    // Creates the key, marks the debugger connected and hands over the
    // breakpoints ("file|line|file|line").
    bool connect(const std::string& breakpoints);
    // Starts `zal PROGRAM|D` (ARGS appended as further options) with its
    // standard output going to out_fd (-1: inherited).
    bool start(const std::string& zal, const std::string& program, const std::vector<std::string>& args,
               int out_fd = -1);
    // Sends one command text once the program took the previous one.
    bool send(const std::string& command);
    // Sends a view request and waits for its reply.
    Message request(const std::string& command, int timeout_ms = 5000);
    // Waits for a stop or for the program's end; None after timeout_ms
    // (-1 waits for ever).
    Message wait_event(int timeout_ms = -1);
    // Ends the connection: the program (if any still runs) is told to stop.
    void disconnect();
    bool running() const { return child_ > 0; }

private:
    Message take_runtime();
    bool child_exited(int* status);
    pid_t child_ = -1;
    // The adapter waits for events on one thread while it sends
    // breakpoints from another.
    std::recursive_mutex lock_;
};

// The lower-cased base name the program uses for a source file.
std::string file_key(const std::string& path);

}  // namespace zaldebug
