// Loading and saving surfaces as image files.
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/image_files.h"
#include "platform/arena.h"

namespace zal::game {

namespace {

void apply_key(Surface* s, const Cell& key) {
    int k = arg_int(key);
    if (s != nullptr && k != -1) s->key = k & 0xFFFF;
}

}  // namespace

void bi_loadsurface(Node*) {
    ArgCells a(2);
    std::string name = arg_text(a[0]);
    Surface* s = load_image_file(image_path(name));
    if (s == nullptr) {
        report_runtime_error(true, "Error loading image %s", name.c_str());
        push_number(0);
        return;
    }
    apply_key(s, a[1]);
    push_number(s->handle);
}

// The range must lie inside one live block of the arena, so a made-up
// address or size reads nothing it should not.
void bi_loadsurfacefrommem(Node*) {
    ArgCells a(3);
    void* data = arena::pointer_from(cell_number(&a[0]));
    double size = cell_number(&a[1]);
    long block = arena::block_size(data);
    Surface* s = nullptr;
    if (block > 0 && size > 0 && size <= static_cast<double>(block))
        s = load_image_memory(data, static_cast<size_t>(size));
    if (s == nullptr) {
        report_runtime_error(true, "Error loading image from memory");
        push_number(0);
        return;
    }
    apply_key(s, a[2]);
    push_number(s->handle);
}

void bi_savesurface(Node*) {
    ArgCells a(2);
    const Surface* s = arg_surface(a[0]);
    if (s == nullptr) return;
    save_bmp(*s, image_path(arg_text(a[1]) + ".bmp"));
}

}  // namespace zal::game
