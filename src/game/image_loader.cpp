// Decoding through SDL2_image, loaded when the first image is: it needs no
// display, so headless runs decode the same pixels.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "game/image_files.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#ifdef ZAL_HAVE_SDL2
#include <SDL.h>
#endif

namespace zal::game {

// Names starting with a backslash or slash go to resolve_path unchanged; any other name, including
// an empty one, has its separators mapped and is appended to root_folder() first.
std::string image_path(const std::string& name) {
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return resolve_path(name);
    return resolve_path(root_folder() + map_separators(name));
}

#ifdef ZAL_HAVE_SDL2

namespace {

// Entry points looked up at run time; ready is true only when both libraries opened and all four
// symbols were found.
struct ImageLibrary {
    SDL_RWops* (*rw_from_const_mem)(const void*, int) = nullptr;
    SDL_Surface* (*convert_format)(SDL_Surface*, Uint32, Uint32) = nullptr;
    void (*free_surface)(SDL_Surface*) = nullptr;
    SDL_Surface* (*load_rw)(SDL_RWops*, int) = nullptr;
    bool ready = false;
};

const ImageLibrary& library() {
    // Built once, on the first call, by a static initialiser the language makes thread-safe; a
    // failed open is not retried, so every later call sees the same not-ready library.
    static const ImageLibrary lib = [] {
        ImageLibrary l;
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        void* img = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (sdl == nullptr || img == nullptr) return l;
        l.rw_from_const_mem = reinterpret_cast<decltype(l.rw_from_const_mem)>(dlsym(sdl, "SDL_RWFromConstMem"));
        l.convert_format = reinterpret_cast<decltype(l.convert_format)>(dlsym(sdl, "SDL_ConvertSurfaceFormat"));
        l.free_surface = reinterpret_cast<decltype(l.free_surface)>(dlsym(sdl, "SDL_FreeSurface"));
        l.load_rw = reinterpret_cast<decltype(l.load_rw)>(dlsym(img, "IMG_Load_RW"));
        l.ready = l.rw_from_const_mem && l.convert_format && l.free_surface && l.load_rw;
        return l;
    }();
    return lib;
}

}  // namespace

Surface* load_image_memory(const void* data, size_t size) {
    const ImageLibrary& lib = library();
    // SDL_RWFromConstMem takes an int size, so anything above 0x7FFFFFFF is refused rather than
    // truncated.
    if (!lib.ready || data == nullptr || size == 0 || size > 0x7FFFFFFF) return nullptr;
    SDL_RWops* rw = lib.rw_from_const_mem(data, static_cast<int>(size));
    if (rw == nullptr) return nullptr;
    // The second argument 1 makes IMG_Load_RW close the stream itself, so rw needs no release of
    // its own, even when decoding fails.
    SDL_Surface* decoded = lib.load_rw(rw, 1);
    if (decoded == nullptr) return nullptr;
    // Whatever the file format, the pixels become 16-bit RGB565, the layout copied below.
    SDL_Surface* converted = lib.convert_format(decoded, SDL_PIXELFORMAT_RGB565, 0);
    lib.free_surface(decoded);
    if (converted == nullptr) return nullptr;
    Surface* s = surface_create(converted->w, converted->h);
    // Rows are copied one by one because the SDL pitch may exceed width * 2 bytes; a failed
    // surface_create still frees converted and returns null.
    if (s != nullptr)
        for (int y = 0; y < s->height; ++y)
            std::memcpy(s->row(y), static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch,
                        static_cast<size_t>(s->width) * 2);
    lib.free_surface(converted);
    return s;
}

#else

Surface* load_image_memory(const void*, size_t) { return nullptr; }

#endif

Surface* load_image_file(const std::string& path) {
    std::string contents;
    if (!read_whole_file(path, contents)) return nullptr;
    return load_image_memory(contents.data(), contents.size());
}

}  // namespace zal::game
