// Font files that fontconfig matched, kept between runs, so that a process
// whose faces were all matched before draws text without starting
// fontconfig (its start-up is most of the cost of a process's first
// window). The file is $XDG_CACHE_HOME/zal/font-matches (or
// ~/.cache/zal/font-matches). It is dropped whole when the font set may
// have changed: its stamp holds the newest modification time of the
// fontconfig configuration, cache and font folders; an entry whose font
// file is gone is not used.
#pragma once
#include <string>

namespace zal {

struct FontMatch {
    std::string file;
    bool exact_style = true;
};

// The key names the face as asked (lower-case family, bold, italic).
bool cached_font_match(const std::string& key, FontMatch& out);
void remember_font_match(const std::string& key, const FontMatch& match);

}  // namespace zal
