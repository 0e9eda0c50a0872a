// A file-backed store with the operations of the handheld's registry: one
// folder per key and one file per value, under a private folder of the
// user ($ZAL_REGISTRY; default $XDG_RUNTIME_DIR/zal-registry, else
// /tmp/zal-<uid>). Keys are written with '\' between parts
// ("Software\\Maker\\App"); key and value names ignore ASCII case.
// A text value's file holds its UTF-16 units, little-endian.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zal {

enum class RegistryHive { CurrentUser, ClassesRoot, LocalMachine };

// The store's folder, created with mode 0700 when missing; empty when it
// cannot be made, or is not a folder of this user closed to others.
std::string registry_folder();

bool registry_create_key(std::string_view key, RegistryHive hive = RegistryHive::CurrentUser);
bool registry_key_exists(std::string_view key, RegistryHive hive = RegistryHive::CurrentUser);
// Removes the key with its values and subkeys.
bool registry_delete_key(std::string_view key, RegistryHive hive = RegistryHive::CurrentUser);

// Creates the key when missing; the value is replaced atomically.
bool registry_set_bytes(std::string_view key, std::string_view value, std::string_view bytes,
                        RegistryHive hive = RegistryHive::CurrentUser);
bool registry_get_bytes(std::string_view key, std::string_view value, std::string& bytes,
                        RegistryHive hive = RegistryHive::CurrentUser);
bool registry_set_text(std::string_view key, std::string_view value, std::u16string_view text,
                       RegistryHive hive = RegistryHive::CurrentUser);
// A trailing zero unit stored by another writer is not part of the text.
bool registry_get_text(std::string_view key, std::string_view value, std::u16string& text,
                       RegistryHive hive = RegistryHive::CurrentUser);
bool registry_value_exists(std::string_view key, std::string_view value,
                           RegistryHive hive = RegistryHive::CurrentUser);
bool registry_delete_value(std::string_view key, std::string_view value,
                           RegistryHive hive = RegistryHive::CurrentUser);
// The names of the key's subkeys (ASCII letters upper-cased), sorted;
// none when the key does not exist.
std::vector<std::string> registry_subkeys(std::string_view key, RegistryHive hive = RegistryHive::CurrentUser);

}  // namespace zal
