/*
 * Looks up the SDL2 audio calls once per process by loading the shared library at run time, so a
 * build with SDL2 support still runs where the library is absent. Every later call gets the same
 * result: the filled table, or null if any lookup failed the first time.
 */
#include "sound/sdl_audio_calls.h"

#ifdef ZAL_HAVE_SDL2
#include <dlfcn.h>

#include <type_traits>

namespace zal::sound {

const SdlAudioCalls* sdl_audio() {
    static SdlAudioCalls calls;
    // Runs once: a C++ static local is set up on first use. The library handle is never closed, so
    // the looked-up pointers stay valid.
    static const bool loaded = [] {
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return false;
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            // Every name is still looked up after one fails; ok only records that all succeeded.
            ok = ok && fn != nullptr;
        };
        get(calls.rw_from_const_mem, "SDL_RWFromConstMem");
        get(calls.load_wav_rw, "SDL_LoadWAV_RW");
        get(calls.free_wav, "SDL_FreeWAV");
        get(calls.set_hint, "SDL_SetHint");
        get(calls.init_subsystem, "SDL_InitSubSystem");
        get(calls.quit_subsystem, "SDL_QuitSubSystem");
        get(calls.open_audio_device, "SDL_OpenAudioDevice");
        get(calls.close_audio_device, "SDL_CloseAudioDevice");
        get(calls.pause_audio_device, "SDL_PauseAudioDevice");
        if (ok) {
            // A data chunk cut short is damage, not a shorter sound.
            calls.set_hint(SDL_HINT_WAVE_TRUNCATION, "strict");
        }
        return ok;
    }();
    return loaded ? &calls : nullptr;
}

}  // namespace zal::sound
#endif
