// Message boxes in a real window when a display exists. The windowing
// library is loaded only when a box is shown, so that programs that never
// show one start without it.
#include "platform/message_box.h"

#ifdef ZAL_HAVE_SDL2
#include <SDL.h>
#include <dlfcn.h>

#include <string>
#include <vector>

namespace zal {

namespace {

struct ButtonSpec {
    int result;
    const char* label;
};

// The low four bits of the type choose the button set; any value not listed here gets a single OK
// button.
std::vector<ButtonSpec> buttons_of(unsigned type) {
    switch (type & 0xF) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        default: return {{IDOK, "OK"}};
    }
}

// Bits 0xF0 pick the icon; stop and warning have their own SDL kinds, and everything else shows as
// information.
Uint32 icon_flags(unsigned type) {
    switch (type & 0xF0) {
        case MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
        case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

using ShowMessageBoxFn = int (*)(const SDL_MessageBoxData*, int*);

ShowMessageBoxFn load_show_message_box() {
    // Looked up once per process; a missing library or symbol is remembered as null, and every
    // later box returns its default result without trying again.
    static ShowMessageBoxFn fn = [] {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<ShowMessageBoxFn>(dlsym(library, "SDL_ShowMessageBox")) : nullptr;
    }();
    return fn;
}

class SdlMessageBox : public MessageBoxBackend {
public:
    int show(std::string_view title, std::string_view text, unsigned type) override {
        std::vector<ButtonSpec> specs = buttons_of(type);
        int fallback = default_button_result(type);
        ShowMessageBoxFn show_message_box = load_show_message_box();
        if (!show_message_box) return fallback;
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (const ButtonSpec& b : specs) {
            Uint32 flags = 0;
            // The button whose result equals default_button_result answers Return.
            if (b.result == fallback) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // Cancel, or the only button, answers Escape; a Yes/No box therefore has no Escape
            // button.
            if (b.result == IDCANCEL || (specs.size() == 1)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            buttons.push_back({flags, b.result, b.label});
        }
        // Copied so that SDL gets zero-terminated texts; the copies live until show returns, which
        // outlasts the SDL call.
        std::string title_text(title), body(text);
        SDL_MessageBoxData data{icon_flags(type), nullptr, title_text.c_str(), body.c_str(),
                                static_cast<int>(buttons.size()), buttons.data(), nullptr};
        int chosen = 0;
        // A failed call, or a box closed without a button (chosen negative), gives the default
        // result, as if Return were pressed.
        if (show_message_box(&data, &chosen) != 0 || chosen < 0) return fallback;
        return chosen;
    }
};

}  // namespace

MessageBoxBackend* windowed_message_box() {
    static SdlMessageBox box;
    return &box;
}

}  // namespace zal

#else

namespace zal {
// Without SDL at build time there is no windowed box, and callers get null.
MessageBoxBackend* windowed_message_box() { return nullptr; }
}  // namespace zal

#endif
