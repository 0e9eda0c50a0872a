// Sprite properties: the plain getters and setters by table, and the
// setters that also recompute boxes, masks, lists or flags.
#include <cmath>

#include "platform/clock.h"
#include "platform/numtext.h"
#include "world/boxes.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/geometry.h"
#include "world/map_view.h"
#include "world/masks.h"
#include "world/sprite_setup.h"
#include "world/world_args.h"
#include "world/world_builtins.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Field is a pointer to a Sprite member; a missing sprite reads as 0, otherwise the value is
// widened to double for the script.
template <auto Field>
void get_field(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    push_number(s != nullptr ? static_cast<double>(s->*Field) : 0);
}

template <auto Field>
void set_field(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    using T = std::remove_reference_t<decltype(s->*Field)>;
    // The conversion follows the field's type: doubles take the number as is, uint32_t fields go
    // through to_uint32, and any other type goes through to_int32 and is converted again on
    // assignment.
    if constexpr (std::is_same_v<T, double>) s->*Field = cell_number(&a[1]);
    else if constexpr (std::is_same_v<T, uint32_t>) s->*Field = to_uint32(cell_number(&a[1]));
    else s->*Field = to_int32(cell_number(&a[1]));
}

// Setters call this after changing anything that feeds the sprite's full render.
void full_render_after(Sprite& s) { compute_full_render(s); }

}  // namespace

// These properties need no follow-up work: getters, and set_field setters that only store the
// value. Fields that need boxes, masks, lists or flags recomputed have their own setters below, so
// spritealpha, for example, has its getter here but its setter is bi_setspritealpha. The null pair
// ends the table.
const BuiltinBinding kPropertyBindings[] = {
    {"spritex", get_field<&Sprite::x>},
    {"spritey", get_field<&Sprite::y>},
    {"spritevisible", get_field<&Sprite::visible>},
    {"spritealpha", get_field<&Sprite::alpha>},
    {"spriteorder", get_field<&Sprite::order>},
    {"spritetint", get_field<&Sprite::tint>},
    {"setspritetintlevel", set_field<&Sprite::tint_level>},
    {"spritetintlevel", get_field<&Sprite::tint_level>},
    {"spritelight", get_field<&Sprite::light>},
    {"spritelightradius", get_field<&Sprite::light_radius>},
    {"spritecolor", get_field<&Sprite::colour>},
    {"spritelayer", get_field<&Sprite::layer>},
    {"spriteoffsetx", get_field<&Sprite::offset_x>},
    {"spriteoffsety", get_field<&Sprite::offset_y>},
    {"spritetilex", get_field<&Sprite::tiles_x>},
    {"spritetiley", get_field<&Sprite::tiles_y>},
    {"spriteautooffsetx", get_field<&Sprite::auto_offset_x>},
    {"spriteautooffsety", get_field<&Sprite::auto_offset_y>},
    {"setspriteautoscrollx", set_field<&Sprite::auto_scroll_x>},
    {"spriteautoscrollx", get_field<&Sprite::auto_scroll_x>},
    {"setspriteautoscrolly", set_field<&Sprite::auto_scroll_y>},
    {"spriteautoscrolly", get_field<&Sprite::auto_scroll_y>},
    {"spriteisoheight", get_field<&Sprite::iso_height>},
    {"setspritealtindex", set_field<&Sprite::alt_frame>},
    {"spritealtindex", get_field<&Sprite::alt_frame>},
    {"setspritealtalpha", set_field<&Sprite::alt_alpha>},
    {"spritealtalpha", get_field<&Sprite::alt_alpha>},
    {"setspritealtradius", set_field<&Sprite::alt_radius>},
    {"spritealtradius", get_field<&Sprite::alt_radius>},
    {"setspriteproc", set_field<&Sprite::procedure>},
    {"spriteproc", get_field<&Sprite::procedure>},
    {"setspritedata", set_field<&Sprite::user_data>},
    {"spritedata", get_field<&Sprite::user_data>},
    {"spritelifetime", get_field<&Sprite::lifetime>},
    {"spritecanmovex", get_field<&Sprite::can_move_x>},
    {"spritecanmovey", get_field<&Sprite::can_move_y>},
    {"spritewidth", get_field<&Sprite::width>},
    {"spriteheight", get_field<&Sprite::height>},
    {"spriteframecount", get_field<&Sprite::frame_count>},
    {"spritefirstframe", get_field<&Sprite::first_frame>},
    {"spritelastframe", get_field<&Sprite::last_frame>},
    {"spriteframes", get_field<&Sprite::loops>},
    {"spriteindex", get_field<&Sprite::frame>},
    {"spriteparent", get_field<&Sprite::parent>},
    {"setspritevelx", set_field<&Sprite::vx>},
    {"spritevelx", get_field<&Sprite::vx>},
    {"setspritevely", set_field<&Sprite::vy>},
    {"spritevely", get_field<&Sprite::vy>},
    {"setspriteaccel", set_field<&Sprite::acceleration>},
    {"spriteaccel", get_field<&Sprite::acceleration>},
    {"spritevellimitlow", get_field<&Sprite::limit_low>},
    {"spritevellimithigh", get_field<&Sprite::limit_high>},
    {"setspritemass", set_field<&Sprite::mass>},
    {"spritemass", get_field<&Sprite::mass>},
    {"setspritegravity", set_field<&Sprite::gravity>},
    {"spritegravity", get_field<&Sprite::gravity>},
    {"setspritefriction", set_field<&Sprite::friction>},
    {"spritefriction", get_field<&Sprite::friction>},
    {"setspriteelasticity", set_field<&Sprite::elasticity>},
    {"spriteelasticity", get_field<&Sprite::elasticity>},
    {"setspriteanimspeed", set_field<&Sprite::frame_period>},
    {"spriteanimspeed", get_field<&Sprite::frame_period>},
    {"setspriteanimspeedvel", set_field<&Sprite::anim_speed_vel>},
    {"spriteanimspeedvel", get_field<&Sprite::anim_speed_vel>},
    {"setspriteaispeed", set_field<&Sprite::ai_period>},
    {"spriteaispeed", get_field<&Sprite::ai_period>},
    {nullptr, nullptr},
};

void bi_showsprite(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    // Visibility feeds both the collision grid and the display list, so both are told after the
    // change.
    s->visible = arg_int(a[1]);
    grid_update_sprite(*s);
    note_display_change(*s);
}

void bi_setspritealpha(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->alpha = arg_int(a[1]);
        // Alpha changes only what is drawn, so only the full render is recomputed.
        full_render_after(*s);
    }
}

void bi_setspriteorder(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->order = arg_int(a[1]);
        // Only the two world flags are set; nothing about the sprite itself is recomputed.
        world().display_flag = world().resort_flag = true;
    }
}

void bi_setspritetint(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->tint = arg_int(a[1]);
        full_render_after(*s);
    }
}

void bi_setspritelight(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->light = arg_int(a[1]);
        // A light change sets the world relight flag and also recomputes the sprite's full render;
        // the radius setter below only sets the flag.
        world().relight_flag = true;
        full_render_after(*s);
    }
}

void bi_setspritelightradius(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->light_radius = arg_int(a[1]);
        world().relight_flag = true;
    }
}

void bi_setspriteangle(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        // The script gives degrees, the field stores the value scaled by kDegToRad, and
        // bi_spriteangle scales it back with kRadToDeg; reshape follows because the angle changes
        // the shape.
        s->angle = cell_number(&a[1]) * kDegToRad;
        reshape(*s);
    }
}

void bi_spriteangle(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    push_number(s != nullptr ? s->angle * kRadToDeg : 0);
}

void bi_setspritecolor(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        // Only the low 16 bits are kept: 0x12345 is stored as 0x2345.
        s->colour = arg_int(a[1]) & 0xFFFF;
        full_render_after(*s);
    }
}

void bi_setspriteclip(Node*) {
    ArgCells a(5);
    if (Sprite* s = arg_sprite(a[0])) {
        // The four values are taken in argument order, then the sprite is reshaped.
        s->clip = {arg_int(a[1]), arg_int(a[2]), arg_int(a[3]), arg_int(a[4])};
        reshape(*s);
    }
}

void bi_setspritecolliderect(Node*) {
    ArgCells a(5);
    if (Sprite* s = arg_sprite(a[0])) {
        s->collide_rect = {arg_int(a[1]), arg_int(a[2]), arg_int(a[3]), arg_int(a[4])};
        // The collide rectangle affects only the boxes, so only they are recomputed.
        compute_boxes(*s);
    }
}

namespace {
int wrap_into(int v, int n) {
    // A non-positive n gives 0. Otherwise C++ % keeps the sign of v, so a negative remainder is
    // raised by n: (-3, 10) gives 7 and (23, 10) gives 3.
    if (n <= 0) return 0;
    v %= n;
    return v < 0 ? v + n : v;
}
}  // namespace

void bi_setspriteoffsetx(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        // Each offset setter wraps its value into the box size and zeroes the other offset, so
        // after either call at most one axis carries an offset.
        s->offset_x = wrap_into(arg_int(a[1]), s->box_width);
        s->offset_y = 0;
        reshape(*s);
    }
}

void bi_setspriteoffsety(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->offset_y = wrap_into(arg_int(a[1]), s->box_height);
        s->offset_x = 0;
        reshape(*s);
    }
}

void bi_setspritetilex(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->tiles_x = arg_int(a[1]);
        // A tile count of 0 on the other axis becomes 1: tiles_x 4 with tiles_y 0 leaves tiles_y
        // at 1.
        if (s->tiles_y == 0) s->tiles_y = 1;
        reshape(*s);
    }
}

void bi_setspritetiley(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->tiles_y = arg_int(a[1]);
        if (s->tiles_x == 0) s->tiles_x = 1;
        reshape(*s);
    }
}

void bi_setspriteautooffsetx(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        // Stored as a double, without the integer conversion the other setters apply.
        s->auto_offset_x = cell_number(&a[1]);
        full_render_after(*s);
    }
}

void bi_setspriteautooffsety(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->auto_offset_y = cell_number(&a[1]);
        full_render_after(*s);
    }
}

void bi_setspriteisoheight(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        // The iso height changes the boxes, so they are recomputed.
        s->iso_height = arg_int(a[1]);
        compute_boxes(*s);
    }
}

void bi_setspritelayer(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) set_sprite_layer(*s, arg_int(a[1]));
}

void bi_spriteinview(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    // Pushes 1 only when the sprite exists and wants_display holds for it.
    push_number(s != nullptr && wants_display(*s) ? 1 : 0);
}

void bi_setspriteid(Node*) {
    ArgCells a(2);
    // The id is set through set_id rather than assigned, and bi_spriteid reads back the stored
    // text.
    if (Sprite* s = arg_sprite(a[0])) set_id(*s, arg_text(a[1]));
}

void bi_spriteid(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    // A missing sprite gives empty text, as in bi_spritecollide.
    push_new_text(s != nullptr ? s->id : std::string());
}

void bi_setspritecollide(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) set_collide(*s, arg_text(a[1]));
}

void bi_spritecollide(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    push_new_text(s != nullptr ? s->collide : std::string());
}

void bi_setspritelifetime(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        // Resetting lifetime_start to the current tick counts the new lifetime from now.
        s->lifetime = arg_int(a[1]);
        s->lifetime_start = tick_ms();
    }
}

void bi_setspritephysic(Node*) {
    ArgCells a(5);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    // Only exactly 1 turns physics on; 0, 2 or any other value turns it off.
    if (arg_int(a[1]) == 1) s->options |= kPhysics;
    else s->options &= ~kPhysics;
    // Mass, elasticity and friction are stored as numbers even when physics is turned off.
    s->mass = cell_number(&a[2]);
    s->elasticity = cell_number(&a[3]);
    s->friction = cell_number(&a[4]);
}

}  // namespace zal::world
