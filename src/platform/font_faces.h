// Text faces through fontconfig and FreeType: a face name and pixel size
// give glyph coverage bitmaps and metrics. Unknown names fall back to the
// default face, DejaVu Sans.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zal {

struct FontSpec {
    std::string face = "DejaVu Sans";
    int height = 12;           // character height in pixels (em size)
    bool bold = false;
    bool italic = false;
};

struct Glyph {
    int width = 0, rows = 0;
    int left = 0, top = 0;     // bearing: from the pen position to the bitmap's top-left (top upwards)
    int advance = 0;           // pixels
    std::vector<uint8_t> coverage;   // rows * width, 0..255
};

struct FaceMetrics {
    int ascent = 0, descent = 0, height = 0;   // pixels; height = ascent + descent
    int average_width = 0;
};

// An opaque loaded face at one size; null when no font could be loaded.
struct SizedFace;
SizedFace* sized_face(const FontSpec& spec);
FaceMetrics face_metrics(SizedFace* face);
const Glyph* face_glyph(SizedFace* face, char32_t ch);
// Width in pixels of a run of text.
int text_width(SizedFace* face, std::u16string_view text);

// The family names fontconfig knows, sorted and without duplicates.
std::vector<std::string> font_families();

}  // namespace zal
