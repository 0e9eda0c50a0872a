/*
 * Turns one compile-time report into three outputs: a bracketed message added to the load's error
 * text and sent to ERROR% through publish_error_text, a "** kind **" line for the error log, and a
 * line on standard error through write_error_line. report counts errors and warnings separately,
 * drops any past kReporterLimit, and names the report's place by token (as token_shown_text shows
 * it), by character position, or by file alone. ErrorLog writes each piece straight to its file
 * and flushes it. format_text builds every message with printf-style formats.
 */
#include "compiler/diagnostics.h"
#include <cstdarg>
#include <cstdio>
#include "compiler/postfix_marks.h"
#include "compiler/token.h"
#include "platform/error_line.h"

namespace zal {

// Any previous file is closed first. If fopen fails, file stays null, and write then drops
// everything.
void ErrorLog::open(const std::string& path) {
    close();
    file = std::fopen(path.c_str(), "wb");
    pending_line_end = false;
}

void ErrorLog::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

// Each write is flushed, so the log file holds every report written so far.
void ErrorLog::write(std::string_view text) {
    if (!file) return;
    if (pending_line_end) {
        std::fputc('\n', file);
        pending_line_end = false;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

Diagnostics make_load_diagnostics(ErrorLog* log, bool warnings_on, bool error_log_on) {
    Diagnostics d;
    d.log = log;
    d.warnings_on = warnings_on;
    d.error_log_on = error_log_on;
    d.publish_error_text = store_error_variable;
    return d;
}

static std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures the result with a first vsnprintf on a va_copy, because that call uses up its va_list.
// It then writes into a string of exactly n characters; the + 1 covers the terminator in the
// string's own end slot. A format error (n < 0) gives an empty string.
static std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

// For example, a start mark followed by "   __CLASSCODE_BOX.__INIT(0,0)" shows as
// "__CLASSCODE_BOX.__INIT": the mark and three flags are removed, then everything from '(' on.
// Call marks drop only the mark byte before cutting at '('. Reference and value-push marks keep
// the whole remaining name.
std::string token_shown_text(const Token* token) {
    if (!token || token->length == 0) return {};
    std::string_view text(token->text);   // up to a zero byte, as printed
    switch (static_cast<uint8_t>(text[0])) {
    case kMarkStartProc: case kMarkStartFunc: case kMarkStartNProc: case kMarkStartNFunc:
    case kMarkForwardProc: case kMarkForwardFunc: case kMarkForwardNProc: case kMarkForwardNFunc:
        text.remove_prefix(text.size() >= 4 ? 4 : text.size());   // the mark and three flag characters
        return std::string(text.substr(0, text.find('(')));
    case kMarkCall: case kMarkSelfCall: case kMarkParentInit: case kMarkObjectCall:
        text.remove_prefix(1);
        return std::string(text.substr(0, text.find('(')));
    case kMarkReference: case kMarkValuePush:
        text.remove_prefix(1);
        return std::string(text);
    default:
        return std::string(text);
    }
}

// A report about a debug marker names the statement that follows it.
static const Token* skip_debug_markers(const Token* token) {
    // Moves past at most two __DEBUG tokens, and never onto a null token.
    for (int step = 0; step < 2 && token && token->next && token_is(token, "__DEBUG"); ++step)
        token = token->next;
    return token;
}

void report(Diagnostics& d, const char* file, std::string_view message, const Token* token, long position,
            bool is_warning) {
    int& count = is_warning ? d.warnings : d.errors;
    // Each kind is capped on its own: the 257th report is still recorded, with "Too many ..."
    // added to its log line, and later ones are dropped. Warnings that are switched off are not
    // counted.
    if (count > kReporterLimit - 1) return;
    if (is_warning && !d.warnings_on) return;
    ++count;
    const char* kind = is_warning ? "warning" : "error";

    token = skip_debug_markers(token);
    // The token's own file wins over the file argument, so a report inside an included file names
    // that file.
    const char* where = (token && token->file) ? token->file : file;
    std::string location = format_text("(%s)", where ? where : "");
    std::string text(message);

    std::string shown, logged;
    if (token) {
        std::string at = token_shown_text(token);
        shown = format_text("%s: %s [%s at '%s' (%d,%d)]\n", kind, location.c_str(), text.c_str(), at.c_str(),
                            token->line, token->column);
        logged = format_text("** %s ** %s %s at '%s' (%d,%d)\n", kind, location.c_str(), text.c_str(), at.c_str(),
                             token->line, token->column);
    } else if (position < 0) {
        shown = format_text("%s: %s [%s]\n", kind, location.c_str(), text.c_str());
        logged = format_text("** %s ** %s %s\n", kind, location.c_str(), text.c_str());
    } else {
        shown = format_text("%s: %s [%s at character position %ld]\n", kind, location.c_str(), text.c_str(),
                            position);
        logged = format_text("** %s ** %s %s at character position %ld\n", kind, location.c_str(),
                             text.c_str(), position);
    }
    if (count == kReporterLimit)
        logged = format_text(is_warning ? "%sToo many warnings!\n" : "%sToo many errors!\n", logged.c_str());
    if (d.error_log_on && d.log) d.log->write(logged);
    // The same report for editors and build tools, on standard error.
    std::string_view path = where ? where : "";
    // The standard-error line is written whether or not the error log is on.
    if (token)
        write_error_line(path, token->line, token->column, kind,
                         format_text("%s at '%s'", text.c_str(), token_shown_text(token).c_str()));
    else if (position < 0)
        write_error_line(path, 0, 0, kind, text);
    else
        write_error_line(path, 0, 0, kind, format_text("%s at character position %ld", text.c_str(), position));
    // Only errors go into error_text and ERROR%; ERROR% gets the whole text accumulated so far,
    // not just this message.
    if (!is_warning) {
        d.error_text += shown;
        if (d.publish_error_text) d.publish_error_text(d.error_text);
    }
}

}  // namespace zal
