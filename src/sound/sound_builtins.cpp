// The sound built-ins, by registry name.
#include <string>

#include "core/builtin_args.h"
#include "platform/arena.h"
#include "platform/file_io.h"
#include "platform/numtext.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "registry/builtin_bind.h"
#include "sound/sound_table.h"
#include "vm/machine.h"
#include "vm/operators.h"

namespace zal::sound {

namespace {

// A script number is converted to a 32-bit integer by to_int32.
int arg_int(const Cell& c) { return to_int32(cell_number(&c)); }
// Wide text is narrowed first, so both kinds of script string give a std::string path.
std::string arg_text(const Cell& c) { return cell_is_wide(c) ? wide_to_narrow(cell_wide_text(c)) : cell_narrow_text(c); }
SoundTable& table() { return SoundTable::instance(); }

// Relative names are taken from the root folder, as images are.
std::string sound_path(const std::string& name) {
    // A leading slash or backslash means the name is used as given. Otherwise, for example,
    // "snd\hit.wav" has its separators mapped and is joined to the root folder.
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return resolve_path(name);
    return resolve_path(root_folder() + map_separators(name));
}

// The five arguments, in order, are rate, bits, stereo flag, module players and sample channels.
// Ranges are brought into bounds by SoundKit::initialise, not here.
void bi_s_init(Node*) {
    ArgCells a(5);
    KitSetup setup;
    setup.rate = arg_int(a[0]);
    setup.bits = arg_int(a[1]);
    setup.stereo = arg_int(a[2]) != 0;
    setup.module_players = arg_int(a[3]);
    setup.sample_channels = arg_int(a[4]);
    table().init(setup);
}

void bi_s_shut(Node*) { table().shut(); }

// The second argument chooses the kind: nonzero loads a module. A failed file read and a failed
// decode both leave -1, which is reported and still pushed, so the script always gets a result.
void bi_loadsound(Node*) {
    ArgCells a(2);
    const std::string name = arg_text(a[0]);
    std::string contents;
    int sound = -1;
    if (read_whole_file(sound_path(name), contents))
        sound = table().load(arg_int(a[1]) != 0, reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    if (sound < 0) report_runtime_error(true, "Error loading sound %s", name.c_str());
    push_number(sound);
}

// The range must lie inside one live block of the arena, so a made-up
// address or size reads nothing it should not.
void bi_loadsoundfrommem(Node*) {
    ArgCells a(3);
    const void* data = arena::pointer_from(cell_number(&a[0]));
    const double size = cell_number(&a[1]);
    const long block = arena::block_size(data);
    int sound = -1;
    // The size is compared as a double, so zero, negative or NaN sizes fail. For a 100-byte block,
    // 100 passes and 101 fails; a size of 99.5 passes and is cut to 99 bytes.
    if (block > 0 && size > 0 && size <= static_cast<double>(block))
        sound = table().load(arg_int(a[2]) != 0, static_cast<const uint8_t*>(data), static_cast<size_t>(size));
    if (sound < 0) report_runtime_error(true, "Error loading sound from memory");
    push_number(sound);
}

void bi_playsound(Node*) { ArgCells a(1); table().play(arg_int(a[0])); }
void bi_stopsound(Node*) { ArgCells a(1); table().stop(arg_int(a[0])); }
void bi_pausesound(Node*) { ArgCells a(1); table().pause(arg_int(a[0])); }
void bi_resumesound(Node*) { ArgCells a(1); table().resume(arg_int(a[0])); }
void bi_soundstate(Node*) { ArgCells a(1); push_number(table().state(arg_int(a[0]))); }
void bi_freesound(Node*) { ArgCells a(1); table().free(arg_int(a[0])); }

// Shared by the four getters. The value comes from the table's stored settings, and is 0 for a
// sound never played.
void get_setting(ChannelSetting what) {
    ArgCells a(1);
    push_number(table().setting(arg_int(a[0]), what));
}
void bi_volume(Node*) { get_setting(ChannelSetting::volume); }
void bi_frequency(Node*) { get_setting(ChannelSetting::frequency); }
void bi_pan(Node*) { get_setting(ChannelSetting::pan); }
void bi_loop(Node*) { get_setting(ChannelSetting::loop); }

// Volume goes to set_volume rather than put_setting, so it is kept even for a sound that has not
// been played yet.
void bi_setvolume(Node*) {
    ArgCells a(2);
    table().set_volume(arg_int(a[0]), arg_int(a[1]));
}
// Frequency, pan and loop go through SoundTable::set, which ignores a sound that has never been
// played.
void put_setting(ChannelSetting what) {
    ArgCells a(2);
    table().set(arg_int(a[0]), what, arg_int(a[1]));
}
void bi_setfrequency(Node*) { put_setting(ChannelSetting::frequency); }
void bi_setpan(Node*) { put_setting(ChannelSetting::pan); }
void bi_setloop(Node*) { put_setting(ChannelSetting::loop); }

}  // namespace

}  // namespace zal::sound

namespace zal {

const BuiltinBinding* sound_builtin_bindings() {
    using namespace sound;
    // The null pair ends the list for whoever walks it. The order of entries carries no meaning
    // beyond that.
    static const BuiltinBinding list[] = {
        {"s_init", bi_s_init},
        {"s_shut", bi_s_shut},
        {"loadsound", bi_loadsound},
        {"loadsoundfrommem", bi_loadsoundfrommem},
        {"playsound", bi_playsound},
        {"pausesound", bi_pausesound},
        {"resumesound", bi_resumesound},
        {"stopsound", bi_stopsound},
        {"soundstate", bi_soundstate},
        {"volume", bi_volume},
        {"setvolume", bi_setvolume},
        {"frequency", bi_frequency},
        {"setfrequency", bi_setfrequency},
        {"pan", bi_pan},
        {"setpan", bi_setpan},
        {"loop", bi_loop},
        {"setloop", bi_setloop},
        {"freesound", bi_freesound},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
