/*
 * Serves the Debug Adapter Protocol over standard input and output. An Adapter reads framed JSON
 * requests in a loop, answers each through respond, and drives the program over a Link with the
 * same text messages the command-line debugger uses. The program starts once both launch and
 * configurationDone have arrived, in either order, with the breakpoints gathered so far. After
 * that, each resume starts a watcher thread that waits for the next stop or exit and sends the
 * matching events. Both threads write through write_message, which holds a mutex and numbers every
 * message.
 */
#include "dap.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include "json.h"
#include "link.h"

namespace zaldebug {

namespace {

// The editor sends these ids back: the single thread's id, and the two variable references that
// scopes hands out.
constexpr int kThreadId = 1;
constexpr int kLocalsReference = 1;
constexpr int kGlobalsReference = 2;

class Adapter {
public:
    explicit Adapter(std::string zal) : zal_(std::move(zal)) {}

    int run() {
        Json message;
        // Messages other than requests, such as replies from the editor, are skipped; handle
        // returning false ends the loop.
        while (read_message(message)) {
            if (message["type"].str() != "request") continue;
            if (!handle(message)) break;
        }
        // The watcher is joined before the link closes, since it waits on that link.
        finish_watch();
        link_.disconnect();
        return 0;
    }

private:
    // Headers run until a blank line, and only Content-Length is read, its value starting after
    // the 15 characters of "Content-Length:". A missing length, end of input or a short body
    // returns false and ends the session.
    bool read_message(Json& out) {
        std::string header;
        size_t length = 0;
        while (std::getline(std::cin, header)) {
            if (!header.empty() && header.back() == '\r') header.pop_back();
            if (header.empty()) break;
            if (header.rfind("Content-Length:", 0) == 0) length = std::stoul(header.substr(15));
        }
        if (!std::cin || length == 0) return false;
        std::string body(length, '\0');
        if (!std::cin.read(body.data(), static_cast<std::streamsize>(length))) return false;
        return parse_json(body, out);
    }

    // The lock is needed because the watcher thread writes events while the main thread writes
    // responses. seq_ is assigned under the same lock, so numbers rise in the order messages are
    // written.
    void write_message(Json message) {
        std::lock_guard<std::mutex> hold(out_lock_);
        message.set("seq", seq_++);
        std::string body = message.dump();
        std::printf("Content-Length: %zu\r\n\r\n%s", body.size(), body.c_str());
        std::fflush(stdout);
    }

    // A failure carries error as its message; the body is sent either way.
    void respond(const Json& request, Json body = Json::object(), bool success = true, const char* error = nullptr) {
        Json r = Json::object();
        r.set("type", "response");
        r.set("request_seq", request["seq"].integer());
        r.set("success", success);
        r.set("command", request["command"].str());
        if (error) r.set("message", error);
        r.set("body", std::move(body));
        write_message(std::move(r));
    }

    void event(const char* name, Json body = Json::object()) {
        Json e = Json::object();
        e.set("type", "event");
        e.set("event", name);
        e.set("body", std::move(body));
        write_message(std::move(e));
    }

    bool handle(const Json& request) {
        const std::string command = request["command"].str();
        const Json& args = request["arguments"];
        // The initialized event goes out after the response, so the editor can then send
        // breakpoints and configurationDone.
        if (command == "initialize") {
            Json caps = Json::object();
            caps.set("supportsConfigurationDoneRequest", true);
            respond(request, caps);
            event("initialized");
        } else if (command == "setBreakpoints") {
            set_breakpoints(request, args);
        } else if (command == "launch") {
            // A launch without a program is refused and leaves launched_ false; any args are
            // appended to program_args_.
            program_ = args["program"].str();
            if (!args["zal"].str().empty()) zal_ = args["zal"].str();
            for (const Json& a : args["args"].items) program_args_.push_back(a.str());
            if (program_.empty()) {
                respond(request, Json::object(), false, "launch needs a program");
                return true;
            }
            // Maps the program's file key to its path, so stack frames can point the editor at it.
            paths_[file_key(program_)] = program_;
            respond(request);
            launched_ = true;
            // Whichever of launch and configurationDone arrives second starts the program.
            if (configured_) start();
        } else if (command == "configurationDone") {
            respond(request);
            configured_ = true;
            if (launched_) start();
        } else if (command == "threads") {
            Json threads = Json::array();
            Json t = Json::object();
            t.set("id", kThreadId);
            t.set("name", "main");
            threads.push(t);
            Json body = Json::object();
            body.set("threads", threads);
            respond(request, body);
        } else if (command == "stackTrace") {
            stack_trace(request);
        } else if (command == "scopes") {
            Json scopes = Json::array();
            // Locals and Globals carry the fixed references that variables maps to LOCAL and
            // APPGLOBAL requests.
            for (auto [name, reference] : {std::pair{"Locals", kLocalsReference}, {"Globals", kGlobalsReference}}) {
                Json s = Json::object();
                s.set("name", name);
                s.set("variablesReference", reference);
                s.set("expensive", false);
                scopes.push(s);
            }
            Json body = Json::object();
            body.set("scopes", scopes);
            respond(request, body);
        } else if (command == "variables") {
            variables(request, args["variablesReference"].integer());
        } else if (command == "continue" || command == "next" || command == "stepIn") {
            if (!stopped_) {
                respond(request, Json::object(), false, "the program is not stopped");
                return true;
            }
            Json body = Json::object();
            if (command == "continue") body.set("allThreadsContinued", true);
            // The response goes out before the command is sent. stop_reason_ is set before watch
            // starts, so the stopped event reports step or breakpoint.
            respond(request, body);
            stop_reason_ = command == "continue" ? "breakpoint" : "step";
            link_.send(command == "continue" ? "RUN" : command == "next" ? "STEPOVER" : "STEPINTO");
            watch();
        } else if (command == "disconnect" || command == "terminate") {
            // disconnect returns false and ends the loop; terminate keeps reading requests after
            // the link is closed.
            finish_watch();
            link_.disconnect();
            respond(request);
            return command != "disconnect";
        } else {
            respond(request, Json::object(), false, "not supported");
        }
        return true;
    }

    // The editor sends the full list for one source each time. Every line is reported as verified
    // without asking the program.
    void set_breakpoints(const Json& request, const Json& args) {
        std::string path = args["source"]["path"].str();
        std::string file = file_key(path);
        paths_[file] = path;
        std::set<int> wanted;
        Json verified = Json::array();
        for (const Json& b : args["breakpoints"].items) {
            int line = b["line"].integer();
            wanted.insert(line);
            Json v = Json::object();
            v.set("verified", true);
            v.set("line", line);
            verified.push(v);
        }
        // The program toggles: send only what changed.
        std::set<int>& have = breakpoints_[file];
        // Lines in have but not in wanted are toggled off, and lines in wanted but not in have are
        // toggled on: have {3, 9} and wanted {9, 12} send BREAK for 3 and 12. Before the start
        // only the stored set changes.
        if (started_) {
            for (int line : have)
                if (!wanted.count(line)) link_.send("BREAK|" + file + "|" + std::to_string(line));
            for (int line : wanted)
                if (!have.count(line)) link_.send("BREAK|" + file + "|" + std::to_string(line));
        }
        have = wanted;
        Json body = Json::object();
        body.set("breakpoints", verified);
        respond(request, body);
    }

    // Runs at most once. The breakpoint list goes to connect in the "file|line|" form.
    void start() {
        if (started_) return;
        std::string list;
        for (const auto& [file, lines] : breakpoints_)
            for (int line : lines) list += file + "|" + std::to_string(line) + "|";
        // The program's output must not mix with the protocol on stdout.
        if (!link_.connect(list) || !link_.start(zal_, program_, program_args_, STDERR_FILENO)) {
            // If connect or start fails, a terminated event is sent instead.
            event("terminated");
            return;
        }
        started_ = true;
        // The first stop is reported as a breakpoint.
        stop_reason_ = "breakpoint";
        watch();
    }

    // Waits on another thread for the next stop or the program's end.
    void watch() {
        // Any earlier watcher is joined first, so only one thread waits on the link at a time.
        finish_watch();
        stopped_ = false;
        // The thread writes stop_file_ and stop_line_ before setting stopped_ and sending stopped,
        // so a following stackTrace sees the new position.
        watcher_ = std::thread([this] {
            Message m = link_.wait_event();
            if (m.kind == Message::Break) {
                stop_file_ = m.file;
                stop_line_ = m.line;
                stopped_ = true;
                Json body = Json::object();
                body.set("reason", stop_reason_);
                body.set("threadId", kThreadId);
                body.set("allThreadsStopped", true);
                event("stopped", body);
            } else if (m.kind == Message::Exited) {
                // An exit sends exited with the status and then terminated. Any other message kind
                // sends nothing, and stopped_ stays false.
                Json body = Json::object();
                body.set("exitCode", m.exit_status);
                event("exited", body);
                event("terminated");
            }
        });
    }

    // join blocks until the watcher's wait_event returns. If the program is running and not
    // stopped, STOP is sent first.
    void finish_watch() {
        if (!watcher_.joinable()) return;
        if (!stopped_ && link_.running()) link_.send("STOP");
        watcher_.join();
    }

    // A frame exists only while stopped. It is named file:line, and the editor's path is added
    // when that key is known.
    void stack_trace(const Json& request) {
        Json frames = Json::array();
        if (stopped_) {
            Json f = Json::object();
            f.set("id", 1);
            f.set("name", stop_file_ + ":" + std::to_string(stop_line_));
            Json source = Json::object();
            source.set("name", stop_file_);
            auto it = paths_.find(stop_file_);
            if (it != paths_.end()) source.set("path", it->second);
            f.set("source", source);
            f.set("line", stop_line_);
            f.set("column", 1);
            frames.push(f);
        }
        Json body = Json::object();
        body.set("stackFrames", frames);
        body.set("totalFrames", static_cast<int>(frames.items.size()));
        respond(request, body);
    }

    // Each reply line becomes a variable with reference 0, so it has no children. Other
    // references, or a program that is not stopped, give an empty list.
    void variables(const Json& request, int reference) {
        Json list = Json::array();
        if (stopped_ && (reference == kLocalsReference || reference == kGlobalsReference)) {
            Message m = link_.request(reference == kLocalsReference ? "LOCAL" : "APPGLOBAL");
            for (const std::string& line : m.lines) {
                NamedValue nv = split_reply_line(line);
                Json v = Json::object();
                v.set("name", nv.name);
                v.set("value", nv.value);
                v.set("variablesReference", 0);
                list.push(v);
            }
        }
        Json body = Json::object();
        body.set("variables", list);
        respond(request, body);
    }

    std::string zal_;
    std::string program_;
    std::vector<std::string> program_args_;
    Link link_;
    std::mutex out_lock_;
    int seq_ = 1;
    bool launched_ = false;
    bool configured_ = false;
    bool started_ = false;
    // Atomic because the watcher thread sets it while the main thread reads it.
    std::atomic<bool> stopped_{false};
    // Set by the main thread before each watch and read by the watcher for the stopped event.
    std::string stop_reason_ = "breakpoint";
    std::string stop_file_;
    int stop_line_ = 0;
    // Breakpoint lines per file key, as the editor last sent them; paths_ maps the keys back to
    // editor paths.
    std::map<std::string, std::set<int>> breakpoints_;
    std::map<std::string, std::string> paths_;   // file key -> path the editor knows
    std::thread watcher_;
};

}  // namespace

int run_dap(const std::string& zal) { return Adapter(zal).run(); }

}  // namespace zaldebug
