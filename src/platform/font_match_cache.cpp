/*
 * Keeps a process-wide map from face keys to matched font files, read lazily from one cache file
 * and rewritten whole whenever an entry is added. Both public calls take the cache's mutex and
 * load once; loading reads the file only when its first line equals the current stamp, so a stale
 * file leaves the map empty and the next save overwrites it with fresh content. Lookups answer
 * false for entries whose file is no longer readable, and remembering refuses keys and files that
 * would break the tab-and-line format.
 */
#include "platform/font_match_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace zal {

namespace {

// Only absolute paths count: a relative or empty XDG_CACHE_HOME falls through to HOME, and with
// neither the empty result turns both reading and writing off.
std::string cache_folder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/zal";
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.cache/zal";
    return {};
}

// Nanoseconds since the epoch; a path that cannot be stat'ed counts as 0, so places that do not
// exist leave the stamp alone.
long long modified(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// The newest change among the places that decide what fontconfig finds.
std::string font_set_stamp() {
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string places[] = {"/etc/fonts", "/etc/fonts/fonts.conf", "/etc/fonts/conf.d", "/var/cache/fontconfig",
                                  "/usr/share/fonts", "/usr/local/share/fonts", home + "/.cache/fontconfig",
                                  home + "/.config/fontconfig", home + "/.fonts", home + "/.local/share/fonts"};
    long long newest = 0;
    for (const std::string& p : places) newest = std::max(newest, modified(p));
    return std::to_string(newest);
}

struct Cache {
    std::mutex lock;
    bool loaded = false;
    std::string stamp;
    std::map<std::string, FontMatch> entries;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Lines after the stamp: key TAB exact-style TAB file.
void load(Cache& c) {
    // loaded is set first, so a missing or stale file is not read again on later calls; the stamp
    // is computed even without a cache folder.
    c.loaded = true;
    c.stamp = font_set_stamp();
    std::string folder = cache_folder();
    if (folder.empty()) return;
    std::ifstream in(folder + "/font-matches");
    std::string line;
    // A stale or absent file leaves entries empty, and the next remember_font_match overwrites it
    // under the current stamp.
    if (!std::getline(in, line) || line != c.stamp) return;
    while (std::getline(in, line)) {
        // b stays npos when there is no first tab, so lines with fewer than two tabs are skipped;
        // the file is everything after the second tab, e.g. "dejavu sans|1|0\t0\t/a/b.ttf" gives
        // that key with exact_style false.
        size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        c.entries[line.substr(0, a)] = FontMatch{line.substr(b + 1), line.substr(a + 1, b - a - 1) == "1"};
    }
}

void save(const Cache& c) {
    std::string folder = cache_folder();
    if (folder.empty()) return;
    // Makes the parent (such as ~/.cache) and then the folder; failures, including folders that
    // already exist, are ignored and only show as fopen failing.
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    std::ostringstream out;
    out << c.stamp << '\n';
    for (const auto& [key, match] : c.entries) out << key << '\t' << (match.exact_style ? 1 : 0) << '\t' << match.file << '\n';
    // Written beside and renamed, so a reader never sees half a file.
    std::string path = folder + "/font-matches", temporary = path + "." + std::to_string(getpid());
    if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
        std::string text = out.str();
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose is checked as well, since buffered data may only fail on close; on any failure
        // the temporary is removed and the previous file stays.
        ok = std::fclose(f) == 0 && ok;
        if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
    }
}

}  // namespace

// Leaves out untouched when answering false.
bool cached_font_match(const std::string& key, FontMatch& out) {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.loaded) load(c);
    auto it = c.entries.find(key);
    if (it == c.entries.end() || access(it->second.file.c_str(), R_OK) != 0) return false;
    out = it->second;
    return true;
}

void remember_font_match(const std::string& key, const FontMatch& match) {
    // Entries the loader could not read back are dropped: an empty file name, a newline in the
    // file name, or a tab or newline in the key.
    if (match.file.empty() || match.file.find('\n') != std::string::npos || key.find_first_of("\t\n") != std::string::npos)
        return;
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.loaded) load(c);
    c.entries[key] = match;
    // The whole file is rewritten on each new entry, still under the lock.
    save(c);
}

}  // namespace zal
