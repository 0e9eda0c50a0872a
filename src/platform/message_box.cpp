/*
 * Shows a message box in whichever way is available. Headless runs print "[title] text" to
 * standard output and return the default button's result. Otherwise the installed backend is used,
 * then the built-in windowed one, and then the headless output.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <iterator>

namespace zal {

namespace {

std::atomic<MessageBoxBackend*> g_backend{nullptr};

int write_headless(std::string_view title, std::string_view text, unsigned type) {
    std::fputc('[', stdout);
    std::fwrite(title.data(), 1, title.size(), stdout);
    std::fputs("] ", stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return default_button_result(type);
}

}  // namespace

int default_button_result(unsigned type) {
    static constexpr int kButtons[][3] = {
        {IDOK, 0, 0},                    // MB_OK
        {IDOK, IDCANCEL, 0},             // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, 0},                // MB_YESNO
        {IDRETRY, IDCANCEL, 0},          // MB_RETRYCANCEL
    };
    unsigned buttons = type & 0xF;
    // Button codes beyond the table give IDOK.
    if (buttons >= std::size(kButtons)) return IDOK;
    // These are the default-button bits. MB_YESNO | MB_DEFBUTTON2 (0x104) gives row 4, column 1,
    // which is IDNO. A column past the row's buttons falls back to the first button, as with MB_OK
    // | MB_DEFBUTTON2 or any MB_DEFBUTTON4.
    unsigned index = (type >> 8) & 0xF;
    if (index >= 3 || kButtons[buttons][index] == 0) index = 0;
    return kButtons[buttons][index];
}

void set_message_box_backend(MessageBoxBackend* backend) { g_backend.store(backend); }

MessageBoxBackend* message_box_backend() { return g_backend.load(); }

int message_box(std::string_view title, std::string_view text, unsigned type) {
    if (is_headless()) return write_headless(title, text, type);
    MessageBoxBackend* backend = g_backend.load();
    if (!backend) backend = windowed_message_box();
    if (!backend) return write_headless(title, text, type);
    return backend->show(title, text, type);
}

}  // namespace zal
