// The SDL2 calls the sound kit uses, looked up when first needed so that a
// process without SDL2 starts and runs on the null device.
#pragma once

#ifdef ZAL_HAVE_SDL2
#include <SDL.h>

namespace zal::sound {

struct SdlAudioCalls {
    decltype(&SDL_RWFromConstMem) rw_from_const_mem;
    decltype(&SDL_LoadWAV_RW) load_wav_rw;
    decltype(&SDL_FreeWAV) free_wav;
    decltype(&SDL_SetHint) set_hint;
    decltype(&SDL_InitSubSystem) init_subsystem;
    decltype(&SDL_QuitSubSystem) quit_subsystem;
    decltype(&SDL_OpenAudioDevice) open_audio_device;
    decltype(&SDL_CloseAudioDevice) close_audio_device;
    decltype(&SDL_PauseAudioDevice) pause_audio_device;
};

// Null when the library or one of its calls is missing.
const SdlAudioCalls* sdl_audio();

}  // namespace zal::sound
#endif
