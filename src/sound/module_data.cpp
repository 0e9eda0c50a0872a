// Tracker modules (ProTracker and the other formats the player reads)
// through libxmp, one player context per loaded module.
#include <xmp.h>

#include <algorithm>
#include <cstring>

#include "sound/sound_data.h"

namespace zal::sound {

std::shared_ptr<ModuleData> ModuleData::load(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > 0x7FFFFFFF) return nullptr;
    xmp_context ctx = xmp_create_context();
    if (ctx == nullptr) return nullptr;
    // The loader takes a non-const pointer on some versions; it only reads.
    if (xmp_load_module_from_memory(ctx, const_cast<uint8_t*>(data), static_cast<long>(size)) != 0) {
        xmp_free_context(ctx);
        return nullptr;
    }
    std::shared_ptr<ModuleData> module(new ModuleData);
    module->context_ = ctx;
    return module;
}

ModuleData::~ModuleData() {
    auto ctx = static_cast<xmp_context>(context_);
    if (ctx == nullptr) return;
    stop();
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

bool ModuleData::start(int rate) {
    auto ctx = static_cast<xmp_context>(context_);
    stop();
    rate = std::clamp(rate, XMP_MIN_SRATE, XMP_MAX_SRATE);
    started_ = xmp_start_player(ctx, rate, 0) == 0;
    return started_;
}

void ModuleData::stop() {
    if (!started_) return;
    xmp_end_player(static_cast<xmp_context>(context_));
    started_ = false;
}

bool ModuleData::render(int16_t* out, size_t frames, bool loop) {
    if (!started_) {
        std::memset(out, 0, frames * 4);
        return false;
    }
    int result = xmp_play_buffer(static_cast<xmp_context>(context_), out, static_cast<int>(frames * 4), loop ? 0 : 1);
    if (result != 0) {
        std::memset(out, 0, frames * 4);
        return false;
    }
    return true;
}

}  // namespace zal::sound
