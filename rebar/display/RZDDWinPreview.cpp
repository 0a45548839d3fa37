/*
 * Draws two kinds of 33 x 33 thumbnail into a new grey bitmap. ThumbnailOf checks the document's
 * data and size first; then one Draw unpacks 4-bit levels, while the other turns a single row of
 * column covers into black and white.
 */
#include "rebar/display/RZDDWinPreview.h"

namespace MIREL {

namespace {

// A thumbnail of another size counts as none, because the drawing loops take their bounds from
// side alone.
template <typename Partner> const std::uint8_t* ThumbnailOf(Partner& partner, int side) {
    const std::uint8_t* data = partner.GetThumbnail();
    return data && partner.GetThumbnailWidth() == side && partner.GetThumbnailHeight() == side ? data
                                                                                               : nullptr;
}

} // namespace

bool RZDDWinImageScanPreview::Draw() {
    return Guarded([this] {
        GreyBitmap& bitmap = NewBitmap();
        IDPImageScanPreview* partner = GetPartner();
        if (!partner) {
            return false;
        }
        const std::uint8_t* preview = ThumbnailOf(*partner, kSide);
        if (!preview) {
            return true;
        }
        for (int y = 0; y < kSide; ++y) {
            const std::uint8_t* packed = preview + y * kRowBytes;
            std::uint8_t* row = bitmap.TopRow(y);
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t byte = packed[x / 2];
                // Byte 0xA3 gives levels 10 and 3, so greys 160 and 48. The brightest grey is 15 *
                // 16 = 240.
                const int level = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
                row[x] = static_cast<std::uint8_t>(level * 16);
            }
        }
        return true;
    });
}

bool RZDDWinQuickScanPreview::Draw() {
    return Guarded([this] {
        GreyBitmap& bitmap = NewBitmap();
        IDPQuickScanPreview* partner = GetPartner();
        const std::uint8_t* covers = partner ? ThumbnailOf(*partner, kSide) : nullptr;
        if (!covers) {
            return true;
        }
        // Each column is white down to its cover and black below; 0 means
        // no cover and stays white.
        for (int y = 0; y < kSide; ++y) {
            std::uint8_t* row = bitmap.TopRow(y);
            for (int x = 0; x < kSide; ++x) {
                const int v = covers[x];
                // A cover of 30 keeps rows 0 to 5 white and blackens row 6 onwards, since 30
                // reaches 6 * 5 but not 6 * 6.
                row[x] = v == 0 || v >= kCoverPerRow * y ? 255 : 0;
            }
        }
        return true;
    });
}

} // namespace MIREL
