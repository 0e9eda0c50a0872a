/*
 * Turns font specs into FreeType faces at a pixel height and renders glyphs on demand. Finding the
 * font file goes through the match cache first. On a miss it asks fontconfig, under a mutex,
 * checks the family name it gets back, and falls back to DejaVu Sans. sized_face keeps each opened
 * face for the life of the process, keyed by lower-case face name, clamped height, bold and
 * italic; a failure is stored as null. face_glyph renders each character once and caches its
 * coverage bitmap and metrics, and text_width sums the advances.
 */
#include "platform/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/font_match_cache.h"
#include "platform/text.h"

namespace zal {

// synthetic_bold is set when bold was asked for but the matched file is not bold; glyphs are then
// emboldened at render time.
struct SizedFace {
    FT_Face face = nullptr;
    bool synthetic_bold = false;
    FaceMetrics metrics;
    std::unordered_map<char32_t, Glyph> glyphs;
};

namespace {

FT_Library library() {
    // The static initializer runs once. If FreeType fails to start, the library is null and every
    // new face comes out null.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// The file fontconfig picks for a family and style; the default family
// when the name is unknown.
std::string find_font_file(const FontSpec& spec, bool& exact_style) {
    static std::mutex lock;
    // fontconfig calls made by this function are serialized by this local mutex.
    std::lock_guard<std::mutex> guard(lock);
    if (!FcInit()) return {};
    auto match = [&](const std::string& family) -> std::string {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, spec.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        std::string file;
        if (found) {
            FcChar8* name = nullptr;
            FcChar8* got_family = nullptr;
            int weight = 0;
            bool family_ok = FcPatternGetString(found, FC_FAMILY, 0, &got_family) == FcResultMatch &&
                             lower_ascii(reinterpret_cast<const char*>(got_family)) == lower_ascii(family);
            if (family_ok && FcPatternGetString(found, FC_FILE, 0, &name) == FcResultMatch)
                file = reinterpret_cast<const char*>(name);
            FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
            // Only the weight is checked; slant is not. The value is set even when the family does
            // not match, and the fallback match then overwrites it.
            exact_style = !spec.bold || weight >= FC_WEIGHT_BOLD;
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pattern);
        return file;
    };
    std::string file = match(spec.face);
    if (file.empty()) file = match("DejaVu Sans");
    return file;
}

// Through the match cache: fontconfig starts only for a face not matched before.
std::string font_file(const FontSpec& spec, bool& exact_style) {
    // For example, face "Arial" bold and italic gives "arial|bi", and regular gives "arial|".
    // Empty results are remembered too, so a failed lookup is not repeated.
    std::string key = lower_ascii(spec.face) + (spec.bold ? "|b" : "|") + (spec.italic ? "i" : "");
    FontMatch known;
    if (cached_font_match(key, known)) {
        exact_style = known.exact_style;
        return known.file;
    }
    std::string file = find_font_file(spec, exact_style);
    remember_font_match(key, FontMatch{file, exact_style});
    return file;
}

}  // namespace

SizedFace* sized_face(const FontSpec& spec) {
    static std::map<std::tuple<std::string, int, bool, bool>, std::unique_ptr<SizedFace>> cache;
    // For example, a height of 0 becomes 1 and 1000 becomes 512, so out-of-range specs share an
    // entry.
    int height = std::clamp(spec.height, 1, 512);
    auto key = std::make_tuple(lower_ascii(spec.face), height, spec.bold, spec.italic);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<SizedFace> sized;
    bool exact_style = true;
    std::string file = font_file(spec, exact_style);
    FT_Face face = nullptr;
    if (library() && !file.empty() && FT_New_Face(library(), file.c_str(), 0, &face) == 0) {
        // A width of 0 tells FreeType to use the same value as the height.
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height));
        sized = std::make_unique<SizedFace>();
        sized->face = face;
        sized->synthetic_bold = spec.bold && !exact_style;
        FaceMetrics& m = sized->metrics;
        // The size metrics are 26.6 fixed point, and +63 followed by >>6 rounds up to whole
        // pixels. For example, an ascender of 1000 (15.625 px) gives 16. The descender is
        // negative, so it is negated first.
        m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
        m.height = m.ascent + m.descent;
        // The average width is half the height; it is not measured from glyphs.
        m.average_width = std::max(1, height / 2);
    }
    SizedFace* result = sized.get();
    // A null entry is stored too, so a spec that failed is never retried. Map nodes are never
    // erased, so the returned pointer stays valid.
    cache.emplace(key, std::move(sized));
    return result;
}

FaceMetrics face_metrics(SizedFace* face) { return face ? face->metrics : FaceMetrics{}; }

const Glyph* face_glyph(SizedFace* face, char32_t ch) {
    if (!face) return nullptr;
    auto it = face->glyphs.find(ch);
    if (it != face->glyphs.end()) return &it->second;
    Glyph g;
    // A character missing from the font gets index 0, so the font's placeholder glyph is loaded.
    FT_UInt index = FT_Get_Char_Index(face->face, ch);
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0) {
        if (face->synthetic_bold) {
            FT_GlyphSlot slot = face->face->glyph;
            // Thickens the outline by one pixel (64 in 26.6 units); bitmap glyphs are left as they
            // are.
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, 1 << 6);
        }
        if (FT_Render_Glyph(face->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            FT_GlyphSlot slot = face->face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            g.width = static_cast<int>(bm.width);
            g.rows = static_cast<int>(bm.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            // The advance is rounded to the nearest pixel.
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x)
                    g.coverage[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
        }
    }
    // A glyph that failed to load or render is still cached as an empty Glyph, so it is not
    // retried. References into an unordered_map survive rehashing, so the returned pointer stays
    // valid.
    return &face->glyphs.emplace(ch, std::move(g)).first->second;
}

int text_width(SizedFace* face, std::u16string_view text) {
    int width = 0;
    // Each UTF-16 unit is measured as its own character. A null face gives a width of 0.
    for (char16_t ch : text)
        if (const Glyph* g = face_glyph(face, ch)) width += g->advance;
    return width;
}

std::vector<std::string> font_families() {
    // The std::set removes duplicate families and sorts the names.
    std::set<std::string> names;
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                names.insert(reinterpret_cast<const char*>(family));
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    return {names.begin(), names.end()};
}

}  // namespace zal
