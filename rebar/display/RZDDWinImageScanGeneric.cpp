/*
 * Draws a 198 x 198 scan by turning each level of the partner document into a grey, the first row
 * of levels becoming the top row of the picture; without levels the drawing fails.
 */
#include "rebar/display/RZDDWinImageScanGeneric.h"

#include "rebar/display/DisplayLevels.h"

namespace MIREL {

bool RZDDWinImageScanGeneric::Draw() {
    return Guarded([this] {
        GreyBitmap& bitmap = NewBitmap();
        IDPImageScan* partner = GetPartner();
        const std::uint8_t* levels = partner ? partner->GetImage() : nullptr;
        if (!levels) {
            return false;
        }
        for (int y = 0; y < kSide; ++y) {
            std::uint8_t* row = bitmap.TopRow(y);
            for (int x = 0; x < kSide; ++x) {
                row[x] = LevelToGrey(levels[y * kSide + x]);
            }
        }
        return true;
    });
}

} // namespace MIREL
