/*
 * Shows the device screen in an SDL window and turns SDL events into window-system input. SDL is
 * reached only through function pointers looked up once from the shared library, which is loaded
 * when a window is first opened. open must succeed before present, pump or set_full_screen do
 * anything. present uploads a frame only when its change count differs from the last one shown,
 * and window events or a full-screen switch reset that record to force a redraw.
 */
#include "platform/sdl_presenter.h"

#include <cstdlib>

#include "platform/text.h"
#include "platform/window_system.h"

#ifdef ZAL_HAVE_SDL2
#include <SDL.h>
#include <dlfcn.h>
#endif

namespace zal {

int screen_scale_setting() {
    const char* text = std::getenv("ZAL_SCALE");
    // atoi gives 0 for text that is not a number; that falls outside 1..8 and becomes 2, as do "0"
    // and "9".
    int scale = text ? std::atoi(text) : 2;
    return scale >= 1 && scale <= 8 ? scale : 2;
}

#ifdef ZAL_HAVE_SDL2

namespace {

struct SdlCalls {
    decltype(&SDL_Init) init;
    decltype(&SDL_CreateWindow) create_window;
    decltype(&SDL_CreateRenderer) create_renderer;
    decltype(&SDL_CreateTexture) create_texture;
    decltype(&SDL_UpdateTexture) update_texture;
    decltype(&SDL_RenderCopy) render_copy;
    decltype(&SDL_RenderPresent) render_present;
    decltype(&SDL_WaitEventTimeout) wait_event_timeout;
    decltype(&SDL_PollEvent) poll_event;
    decltype(&SDL_StartTextInput) start_text_input;
    decltype(&SDL_RenderSetLogicalSize) render_set_logical_size;
    decltype(&SDL_RenderClear) render_clear;
    // Optional: without them the window keeps its size.
    decltype(&SDL_SetWindowFullscreen) set_window_fullscreen = nullptr;
    decltype(&SDL_RenderSetIntegerScale) render_set_integer_scale = nullptr;
};

const SdlCalls* sdl() {
    static SdlCalls calls;
    // Runs once; if the library or any required symbol is missing, every later sdl() call returns
    // null.
    static bool loaded = [] {
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            ok = ok && fn != nullptr;
        };
        get(calls.init, "SDL_Init");
        get(calls.create_window, "SDL_CreateWindow");
        get(calls.create_renderer, "SDL_CreateRenderer");
        get(calls.create_texture, "SDL_CreateTexture");
        get(calls.update_texture, "SDL_UpdateTexture");
        get(calls.render_copy, "SDL_RenderCopy");
        get(calls.render_present, "SDL_RenderPresent");
        get(calls.wait_event_timeout, "SDL_WaitEventTimeout");
        get(calls.poll_event, "SDL_PollEvent");
        get(calls.start_text_input, "SDL_StartTextInput");
        get(calls.render_set_logical_size, "SDL_RenderSetLogicalSize");
        get(calls.render_clear, "SDL_RenderClear");
        // Captured before the optional lookups, so their absence does not fail the load; they stay
        // null and callers check them.
        bool required = ok;
        get(calls.set_window_fullscreen, "SDL_SetWindowFullscreen");
        get(calls.render_set_integer_scale, "SDL_RenderSetIntegerScale");
        return required;
    }();
    return loaded ? &calls : nullptr;
}

uint32_t virtual_key_of_sdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return ws::VK_LEFT;
        case SDLK_RIGHT: return ws::VK_RIGHT;
        case SDLK_UP: return ws::VK_UP;
        case SDLK_DOWN: return ws::VK_DOWN;
        case SDLK_RETURN: case SDLK_KP_ENTER: return ws::VK_RETURN;
        case SDLK_ESCAPE: return ws::VK_ESCAPE;
        case SDLK_BACKSPACE: return ws::VK_BACK;
        case SDLK_TAB: return ws::VK_TAB;
        case SDLK_DELETE: return ws::VK_DELETE;
        case SDLK_HOME: return ws::VK_HOME;
        case SDLK_END: return ws::VK_END;
        case SDLK_PAGEUP: return ws::VK_PRIOR;
        case SDLK_PAGEDOWN: return ws::VK_NEXT;
        case SDLK_SPACE: return ws::VK_SPACE;
        default: break;
    }
    // Letters and digits map to their uppercase ASCII codes, so 'c' gives 'C' (67); F5 gives VK_F1
    // + 4.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return ws::VK_F1 + (key - SDLK_F1);
    return 0;
}

}  // namespace

bool SdlPresenter::open(const Screen& screen, int scale) {
    const SdlCalls* s = sdl();
    if (!s || s->init(SDL_INIT_VIDEO) != 0) return false;
    // The window starts at scale times the screen size; 240x320 at the default scale 2 opens
    // 480x640.
    auto* window = s->create_window("ZAL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screen.width * scale,
                                    screen.height * scale, 0);
    if (!window) return false;
    // A software renderer; the texture matches the screen's size and RGB565 layout, so frames
    // upload without conversion.
    auto* renderer = s->create_renderer(window, -1, SDL_RENDERER_SOFTWARE);
    auto* texture = renderer ? s->create_texture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                                 screen.width, screen.height)
                             : nullptr;
    if (!texture) return false;
    // The renderer scales the screen by whole factors into whatever size
    // the window has (full screen too) and maps the stylus back to it.
    s->render_set_logical_size(renderer, screen.width, screen.height);
    if (s->render_set_integer_scale) s->render_set_integer_scale(renderer, SDL_TRUE);
    // Stored only after every step has succeeded, so is_open stays false after a partial open.
    window_ = window;
    renderer_ = renderer;
    texture_ = texture;
    s->start_text_input();
    return true;
}

void SdlPresenter::present(const Screen& screen) {
    const SdlCalls* s = sdl();
    // Skips the upload when nothing has changed since the last frame shown.
    if (!s || !window_ || screen.change_count == shown_change_) return;
    shown_change_ = screen.change_count;
    // The pitch is the width times 2 bytes per RGB565 pixel, 480 for a 240-wide screen.
    s->update_texture(static_cast<SDL_Texture*>(texture_), nullptr, screen.pixels.data(), screen.width * 2);
    s->render_clear(static_cast<SDL_Renderer*>(renderer_));
    s->render_copy(static_cast<SDL_Renderer*>(renderer_), static_cast<SDL_Texture*>(texture_), nullptr, nullptr);
    s->render_present(static_cast<SDL_Renderer*>(renderer_));
}

bool SdlPresenter::pump(int wait_ms) {
    const SdlCalls* s = sdl();
    if (!s || !window_) return false;
    SDL_Event e;
    // A negative wait becomes a wait of at most 100 ms, and zero only polls; after the first
    // event, the loop drains the rest without waiting.
    bool have = wait_ms != 0 ? s->wait_event_timeout(&e, wait_ms < 0 ? 100 : wait_ms) != 0 : s->poll_event(&e) != 0;
    while (have) {
        switch (e.type) {
            // Returns at once; events still queued are left for the next pump.
            case SDL_QUIT: return false;
            case SDL_MOUSEBUTTONDOWN:
                // Coordinates arrive in screen pixels because the logical size set in open maps
                // window positions back to the screen.
                ws::inject_pointer(e.button.button == SDL_BUTTON_RIGHT ? ws::WM_RBUTTONDOWN : ws::WM_LBUTTONDOWN,
                                   e.button.x, e.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                ws::inject_pointer(e.button.button == SDL_BUTTON_RIGHT ? ws::WM_RBUTTONUP : ws::WM_LBUTTONUP,
                                   e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                // Motion without the left button held is dropped, so only drags reach the window
                // system.
                if (e.motion.state & SDL_BUTTON_LMASK) ws::inject_pointer(ws::WM_MOUSEMOVE, e.motion.x, e.motion.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                uint16_t mod = e.key.keysym.mod;
                // Shift, Ctrl and Alt map to bits 0x04, 0x08 and 0x10, the same control bit the
                // script runner uses.
                ws::set_key_modifiers(static_cast<uint8_t>(((mod & KMOD_SHIFT) ? 0x04 : 0) | ((mod & KMOD_CTRL) ? 0x08 : 0) |
                                                           ((mod & KMOD_ALT) ? 0x10 : 0)));
                uint32_t vk = virtual_key_of_sdl(e.key.keysym.sym);
                if (vk) ws::inject_key(vk, e.type == SDL_KEYDOWN);
                // Control with a letter types its control character (no text event comes).
                if (e.type == SDL_KEYDOWN && (mod & KMOD_CTRL) && vk >= 'A' && vk <= 'Z') ws::inject_char(static_cast<char16_t>(vk - 'A' + 1));
                break;
            }
            case SDL_TEXTINPUT:
                // Characters the code page lacks arrive as '?'.
                for (char16_t ch : utf8_to_wide(e.text.text)) ws::inject_char(cp1252_to_unicode(unicode_to_cp1252(ch)));
                break;
            // Resets the record of the shown frame, so the next present redraws after any window
            // event.
            case SDL_WINDOWEVENT: shown_change_ = 0xFFFFFFFF; break;
            default: break;
        }
        have = s->poll_event(&e) != 0;
    }
    return true;
}

void SdlPresenter::set_full_screen(bool on) {
    const SdlCalls* s = sdl();
    // Does nothing when the library lacks SDL_SetWindowFullscreen.
    if (!s || !window_ || !s->set_window_fullscreen) return;
    s->set_window_fullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Forces a redraw at the new size.
    shown_change_ = 0xFFFFFFFF;
}

#else

bool SdlPresenter::open(const Screen&, int) { return false; }
void SdlPresenter::present(const Screen&) {}
bool SdlPresenter::pump(int) { return false; }
void SdlPresenter::set_full_screen(bool) {}

#endif

}  // namespace zal
