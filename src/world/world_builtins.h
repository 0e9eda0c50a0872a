// The built-in routines of the game world.
#pragma once
#include "registry/builtin_bind.h"
#include "vm/machine.h"

namespace zal::world {

// An X-macro list, where each token is both the registry name and the suffix of its routine. For
// example, X(g_cachetext) is registered as "g_cachetext" and bound to bi_g_cachetext. The same
// list produces the declarations below and the binding table, in this order. A name added here
// therefore needs a matching bi_ definition, or the binding table fails to link. Every line except
// the last must end with a backslash, or the macro stops there.
#define ZAL_WORLD_BUILTINS(X)                                                                                         \
    X(newsprite) X(loadsprite) X(loadspritefrommem) X(replacesprite) X(setspritesurface) X(clonesprite) X(delsprite)   \
    X(delsprites) X(delmapsprites) X(clearsprites) X(setspritemap) X(setspriteframecount) X(setspriteframes)           \
    X(setspriteindex) X(spritedefaultwidth) X(spritedefaultheight) X(scalesprite) X(setspritewidth) X(setspriteheight) \
    X(spriterect) X(setspriterect) X(spritesurface) X(setspritex) X(setspritey) X(spritepos) X(movesprite)             \
    X(relmovesprite) X(offsetsprite) X(adjustspriterect) X(setspriteparent) X(clearspritechildren)                     \
    X(setspriteoptions) X(addspriteoption) X(delspriteoption) X(spriteoptions) X(processsprites) X(calcpixelcheck)     \
    X(showsprite) X(setspritealpha) X(setspriteorder) X(setspritetint) X(setspritelight) X(setspritelightradius)       \
    X(setspriteangle) X(spriteangle) X(setspritecolor) X(setspriteclip) X(setspritecolliderect) X(setspriteoffsetx)    \
    X(setspriteoffsety) X(setspritetilex) X(setspritetiley) X(setspriteid) X(spriteid) X(setspritecollide)             \
    X(spritecollide) X(setspritelifetime) X(setspritephysic) X(setspritevelocity) X(spritevelocity)                    \
    X(setspritedirection) X(spritedirection) X(setspritevellimits) X(setspritetimer) X(killspritetimer)                \
    X(pausespritetimer) X(spritetimer) X(setgravity) X(gravity) X(setfriction) X(friction) X(setborder) X(distance)    \
    X(middle) X(angle) X(incangle) X(incanglerad) X(torad) X(todeg) X(cos256) X(sin256) X(cos360) X(sin360)            \
    X(setcollisiongrid) X(setgridcells) X(delgridcells) X(cleargridcells) X(collide) X(collides) X(rectcollide)        \
    X(rectcollides) X(spriteat) X(spriteatrect) X(spritesat) X(spritesatrect) X(sprites) X(rendersprites)              \
    X(drawsprite) X(setspriteautooffsetx) X(setspriteautooffsety) X(setspriteisoheight) X(setspritelayer)              \
    X(spriteinview) X(g_cachetext)

// Expands each entry to a declaration of the form void bi_name(Node* node).
#define ZAL_DECLARE_WORLD_BUILTIN(name) void bi_##name(Node* node);
ZAL_WORLD_BUILTINS(ZAL_DECLARE_WORLD_BUILTIN)
#undef ZAL_DECLARE_WORLD_BUILTIN

// The plain property setters and getters.
extern const BuiltinBinding kPropertyBindings[];

}  // namespace zal::world
