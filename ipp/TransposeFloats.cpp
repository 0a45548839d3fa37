#include "ipp/Array2D.h"

#include <algorithm>

#include <immintrin.h>

namespace IPP::Detail {

void TransposeFloats(const float* from, float* to, std::int64_t width, std::int64_t height) {
    // Tiles of a few cache lines, so that both sides stay in cache; a
    // source row is height values long.
    constexpr std::int64_t kTile = 32;
    for (std::int64_t y0 = 0; y0 < height; y0 += kTile) {
        for (std::int64_t x0 = 0; x0 < width; x0 += kTile) {
            const std::int64_t yEnd = std::min(height, y0 + kTile);
            const std::int64_t xEnd = std::min(width, x0 + kTile);
            std::int64_t y = y0;
            for (; y + 4 <= yEnd; y += 4) {
                std::int64_t x = x0;
                for (; x + 4 <= xEnd; x += 4) {
                    __m128 r0 = _mm_loadu_ps(from + x * height + y);
                    __m128 r1 = _mm_loadu_ps(from + (x + 1) * height + y);
                    __m128 r2 = _mm_loadu_ps(from + (x + 2) * height + y);
                    __m128 r3 = _mm_loadu_ps(from + (x + 3) * height + y);
                    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                    _mm_storeu_ps(to + y * width + x, r0);
                    _mm_storeu_ps(to + (y + 1) * width + x, r1);
                    _mm_storeu_ps(to + (y + 2) * width + x, r2);
                    _mm_storeu_ps(to + (y + 3) * width + x, r3);
                }
                for (; x < xEnd; ++x) {
                    for (std::int64_t k = 0; k < 4; ++k) {
                        to[(y + k) * width + x] = from[x * height + y + k];
                    }
                }
            }
            for (; y < yEnd; ++y) {
                for (std::int64_t x = x0; x < xEnd; ++x) {
                    to[y * width + x] = from[x * height + y];
                }
            }
        }
    }
}

} // namespace IPP::Detail
