// The package built-ins on the open archives of the package table. Saving
// writes a temporary file and renames it over the package, so a failed
// write leaves the old package whole. Where an entry is missing the
// result is no value, which an expression reads as 0.
#include "core/builtin_args.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "lib/cell_text.h"
#include "lib/edit_target.h"
#include "lib/file_args.h"
#include "lib/package_handlers.h"
#include "lib/package_handles.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal {

namespace {

PackageArchive* package_arg(const Cell& c) { return package_find(cell_value_number(c, nullptr)); }

void save_package(const PackageArchive& p, const std::string& path, const std::string& password) {
    std::string os_path = resolve_path(narrow_to_utf8(path));
    write_file_atomic(os_path, scramble_package(serialize_package(p), password));
}

// The entry name an argument gives, lower-cased; a variable holding the
// name is lower-cased too.
std::string entry_name_arg(const Cell& c, bool in_place) {
    CellText text(c);
    std::string name = entry_name_of(text.narrow());
    if (in_place && c.var && c.data) {
        EditTarget t = edit_target(c);
        if (t.var && t.wide) store_edit(t, std::u16string_view(narrow_to_wide(entry_name_of(wide_to_narrow(t.units)))));
        else if (t.var) store_edit(t, std::string_view(entry_name_of(t.narrow)));
    }
    return name;
}

std::string file_name_part(std::string_view path) {
    size_t last = path.find_last_of("\\/");
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

void add_file(PackageArchive* p, const Cell& path_arg, std::string name) {
    CellText path(path_arg);
    if (name.empty()) name = file_name_part(path.narrow());
    std::string bytes;
    if (!p || !read_whole_file(resolve_path(narrow_to_utf8(path.narrow())), bytes)) return;
    add_package_entry(*p, entry_name_of(name), bytes);
}

}  // namespace

void bi_openpackage(Node*) {
    ArgCells args(2);
    CellText path(args[0]);
    std::string password = cell_text_or_empty(args[1]);
    std::string stored;
    PackageArchive archive;
    if (!read_whole_file(resolve_path(narrow_to_utf8(path.narrow())), stored)) {
        archive = empty_package();
    } else {
        std::optional<PackageArchive> parsed = parse_package(unscramble_package(stored, password));
        if (!parsed) {
            push_number(0);
            return;
        }
        archive = std::move(*parsed);
    }
    archive.path = std::string(path.narrow());
    archive.password = std::move(password);
    push_number(package_add(std::move(archive)));
}

void bi_closepackage(Node*) {
    ArgCells args(1);
    double handle = cell_value_number(args[0], nullptr);
    PackageArchive* p = package_find(handle);
    if (!p) return;
    if (p->changed) save_package(*p, p->path, p->password);
    package_forget(handle);
}

// Path and password default to the package's own; a package of 0 writes
// an empty package. The changed mark stays, so closing saves again.
void bi_savepackage(Node*) {
    ArgCells args(3);
    std::string path = cell_text_or_empty(args[1]);
    std::string password = cell_text_or_empty(args[2]);
    if (cell_value_number(args[0], nullptr) == 0) {
        if (!path.empty()) save_package(empty_package(), path, password);
        return;
    }
    PackageArchive* p = package_arg(args[0]);
    if (!p) return;
    save_package(*p, path.empty() ? p->path : path, password.empty() ? p->password : password);
}

void bi_packagechanged(Node*) {
    ArgCells args(1);
    PackageArchive* p = package_arg(args[0]);
    push_bool(p && p->changed);
}

void bi_addfiletopackage(Node*) {
    ArgCells args(2);
    add_file(package_arg(args[0]), args[1], {});
}

void bi_addfiletopackageex(Node*) {
    ArgCells args(3);
    add_file(package_arg(args[0]), args[1], cell_text_or_empty(args[2]));
}

void bi_deletefilefrompackage(Node*) {
    ArgCells args(2);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], true);
    if (p) delete_package_entry(*p, name);
}

void bi_packagefileexists(Node*) {
    ArgCells args(2);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], true);
    push_bool(p && find_package_entry(*p, name));
}

void bi_packagefilesize(Node*) {
    ArgCells args(2);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], true);
    std::optional<PackageEntry> e = p ? find_package_entry(*p, name) : std::nullopt;
    push_number(e ? e->size : 0);
}

// The list receives the entry names in directory order (none for a
// handle that names no package).
void bi_packagefiles(Node*) {
    ArgCells args(2);
    PackageArchive* p = package_arg(args[0]);
    Var* list = args[1].var || args[1].data ? arg_target(args[1]) : nullptr;
    std::vector<PackageEntry> entries;
    if (p) entries = package_entries(*p);
    if (list) {
        list_reset(list);
        for (const PackageEntry& e : entries) list_append_text(list, e.name.c_str());
        list_make_current(list, list_head(list));
    }
    push_number(static_cast<double>(entries.size()));
}

void bi_loadpackagefile(Node*) {
    ArgCells args(3);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], true);
    std::optional<PackageEntry> e = p ? find_package_entry(*p, name) : std::nullopt;
    store_result_number(args[2], e ? e->size : 0);
    if (e) push_text_result(package_entry_bytes(*p, *e));
    else push_number(0);
}

// The bytes read as 16-bit units; an odd last byte is the low half of a
// last unit.
void bi_wloadpackagefile(Node*) {
    ArgCells args(3);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], true);
    std::optional<PackageEntry> e = p ? find_package_entry(*p, name) : std::nullopt;
    store_result_number(args[2], e ? e->size : 0);
    if (!e) {
        push_number(0);
        return;
    }
    std::string_view bytes = package_entry_bytes(*p, *e);
    std::u16string units((bytes.size() + 1) / 2, u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        units[i / 2] = static_cast<char16_t>(units[i / 2] | static_cast<unsigned char>(bytes[i]) << (8 * (i % 2)));
    push_wide_result(units);
}

// A new file "temp.N" in the root folder, N the first number whose file
// does not exist; its path is the result.
void bi_extractfilefrompackage(Node*) {
    ArgCells args(2);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], false);
    std::optional<PackageEntry> e = p ? find_package_entry(*p, name) : std::nullopt;
    if (!e) {
        push_number(0);
        return;
    }
    std::string root = root_folder();
    for (int n = 0; n < 1000000; ++n) {
        std::string path = root + "temp." + std::to_string(n);
        if (path_exists(path)) continue;
        if (write_new_file(path, package_entry_bytes(*p, *e))) {
            push_text_result(utf8_to_narrow(path));
            return;
        }
        if (!path_exists(path)) break;   // else made by someone else meanwhile
    }
    push_number(0);
}

void bi_extractfilefrompackageex(Node*) {
    ArgCells args(3);
    PackageArchive* p = package_arg(args[0]);
    std::string name = entry_name_arg(args[1], false);
    std::optional<PackageEntry> e = p ? find_package_entry(*p, name) : std::nullopt;
    if (e) write_whole_file(cell_os_path(args[2]), package_entry_bytes(*p, *e));
}

}  // namespace zal
