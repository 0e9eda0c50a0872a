/*
 * Picks the keyed row copiers once. With GCC on x86-64 it uses the AVX-512BW pair when the
 * processor has it, else AVX2, else the scalar loop. copy_row_keyed and copy_rows_keyed only
 * forward to the chosen pair through function pointers.
 */
#include "game/blit_rows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZAL_BLIT_X86 1
#endif

namespace zal::game {

namespace {

void keyed_plain(uint16_t* d, const uint16_t* s, int n, uint16_t key) {
    // Key pixels keep the destination's value; every other pixel takes the source's.
    for (int i = 0; i < n; ++i) d[i] = s[i] == key ? d[i] : s[i];
}

template <class Row>
void each_row(Row row, uint16_t* d, int d_pitch, const uint16_t* s, int s_pitch, int n, int rows, uint16_t key) {
    for (int r = 0; r < rows; ++r) {
        row(d, s, n, key);
        // Pitches are in bytes, so the pointers step through byte arithmetic.
        d = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d) + d_pitch);
        s = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(s) + s_pitch);
    }
}

void rows_plain(uint16_t* d, int d_pitch, const uint16_t* s, int s_pitch, int n, int rows, uint16_t key) {
    each_row(keyed_plain, d, d_pitch, s, s_pitch, n, rows, key);
}

#ifdef ZAL_BLIT_X86
// Masked stores write only the pixels that differ from the key, so the
// destination is never read; masked loads cover the row's tail.
__attribute__((target("avx512f,avx512bw"))) void keyed_avx512(uint16_t* d, const uint16_t* s, int n, uint16_t key) {
    const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i v = _mm512_loadu_si512(s + i);
        _mm512_mask_storeu_epi16(d + i, _mm512_cmpneq_epi16_mask(v, k), v);
    }
    if (i < n) {
        // Here 0 < n - i < 32; for example, 5 pixels left give mask 0b11111. Masked-off lanes are
        // neither loaded nor stored, so nothing past the row is touched.
        const __mmask32 tail = (1u << (n - i)) - 1;
        const __m512i v = _mm512_maskz_loadu_epi16(tail, s + i);
        _mm512_mask_storeu_epi16(d + i, _mm512_mask_cmpneq_epi16_mask(tail, v, k), v);
    }
}

// Rows narrower than 33 pixels, the common sprite: one masked load,
// compare and store a row.
__attribute__((target("avx512f,avx512bw"))) void rows_avx512(uint16_t* d, int d_pitch, const uint16_t* s, int s_pitch,
                                                             int n, int rows, uint16_t key) {
    if (n > 32) {
        each_row(keyed_avx512, d, d_pitch, s, s_pitch, n, rows, key);
        return;
    }
    const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
    // Shifting a 32-bit 1 by 32 is undefined, so a full 32-pixel row takes the all-ones mask
    // directly.
    const __mmask32 width = n == 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << n) - 1);
    for (int r = 0; r < rows; ++r) {
        const __m512i v = _mm512_maskz_loadu_epi16(width, s);
        _mm512_mask_storeu_epi16(d, _mm512_mask_cmpneq_epi16_mask(width, v, k), v);
        d = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d) + d_pitch);
        s = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(s) + s_pitch);
    }
}

__attribute__((target("avx2"))) void keyed_avx2(uint16_t* d, const uint16_t* s, int n, uint16_t key) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i is_key = _mm256_cmpeq_epi16(v, k);
        // blendv keeps the old destination bytes where the compare matched the key. Unlike the
        // AVX-512 path, this reads the destination and writes all 16 pixels back.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(v, old, is_key));
    }
    // The tail of fewer than 16 pixels goes through the scalar loop.
    keyed_plain(d + i, s + i, n - i, key);
}

__attribute__((target("avx2"))) void rows_avx2(uint16_t* d, int d_pitch, const uint16_t* s, int s_pitch, int n, int rows,
                                               uint16_t key) {
    each_row(keyed_avx2, d, d_pitch, s, s_pitch, n, rows, key);
}
#endif

using RowCopy = void (*)(uint16_t*, const uint16_t*, int, uint16_t);
using RowsCopy = void (*)(uint16_t*, int, const uint16_t*, int, int, int, uint16_t);

struct Copiers {
    RowCopy row = keyed_plain;
    RowsCopy rows = rows_plain;
};

Copiers choose() {
#ifdef ZAL_BLIT_X86
    // Sets up the feature data, as this runs during static initialisation rather than from main.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return {keyed_avx512, rows_avx512};
    if (__builtin_cpu_supports("avx2")) return {keyed_avx2, rows_avx2};
#endif
    // Without the x86 build, or without either unit, the default scalar pair is used.
    return {};
}

const Copiers g_copiers = choose();

}  // namespace

void copy_row_keyed(uint16_t* d, const uint16_t* s, int n, uint16_t key) { g_copiers.row(d, s, n, key); }

void copy_rows_keyed(uint16_t* d, int d_pitch, const uint16_t* s, int s_pitch, int n, int rows, uint16_t key) {
    g_copiers.rows(d, d_pitch, s, s_pitch, n, rows, key);
}

}  // namespace zal::game
