// Path built-ins: newpath, setpath, delpath, clearpaths, paths, renderpaths.
#include "core/list_ops.h"
#include "registry/builtin_bind.h"
#include "world/path_store.h"
#include "world/world_args.h"

namespace zal::world {

namespace {

// Argument cells 1 to 4 hold target x, target y, grid step and the direction words; cell 0 names
// the sprite or path.
void set_route_settings(Path& p, const ArgCells& a) {
    p.target_x = arg_int(a[1]);
    p.target_y = arg_int(a[2]);
    p.step = arg_int(a[3]);
    p.directions = arg_text(a[4]);
}

void bi_newpath(Node*) {
    ArgCells a(5);
    Sprite* s = arg_sprite(a[0]);
    // A missing sprite or one pending deletion gets 0 and no path.
    if (s == nullptr || s->pending_delete) {
        push_number(0);
        return;
    }
    // A sprite keeps at most one path: newpath on a sprite that already has one re-targets it and
    // returns the same handle.
    Path* p = path_of_sprite(s->handle);
    if (p == nullptr) p = path_create(s->handle);
    if (p == nullptr) {
        push_number(0);
        return;
    }
    set_route_settings(*p, a);
    push_number(p->handle);
}

void bi_setpath(Node*) {
    ArgCells a(5);
    Path* p = path_from_number(arg_num(a[0]));
    if (p == nullptr) return;
    set_route_settings(*p, a);
    // Dropping the route makes the next advance search again from the sprite's current position
    // with the new settings.
    p->discard_route();
}

void bi_delpath(Node*) {
    ArgCells a(1);
    // A handle that finds no path is ignored.
    if (Path* p = path_from_number(arg_num(a[0]))) path_remove(p->handle);
}

void bi_clearpaths(Node*) { clear_paths(); }

void bi_paths(Node*) {
    ArgCells a(1);
    const std::vector<uint32_t> handles = path_handles();
    // The list is filled only when the argument names a target; the count is pushed either way.
    if (Var* list = arg_target(a[0])) {
        list_reset(list);
        for (uint32_t h : handles) list_append_value(list, nullptr, h, 0, nullptr);
    }
    push_number(static_cast<double>(handles.size()));
}

void bi_renderpaths(Node*) { render_paths(); }

}  // namespace

void bi_adjustxy(Node*);
void bi_toiso(Node*);

}  // namespace zal::world

namespace zal {

const BuiltinBinding* path_builtin_bindings() {
    using namespace world;
    // The null pair ends the table.
    static const BuiltinBinding list[] = {
        {"newpath", bi_newpath},   {"setpath", bi_setpath},         {"delpath", bi_delpath},
        {"clearpaths", bi_clearpaths}, {"paths", bi_paths},         {"renderpaths", bi_renderpaths},
        {"adjustxy", bi_adjustxy}, {"toiso", bi_toiso},             {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
