/*
 * Draws a quick scan in two passes and keeps the zoom window it is seen through. FillColumns
 * reduces bar marks, measured covers and analysed bars to one value per picture column, and
 * Compose turns these three arrays into pixels. The zoom setters only change the window state,
 * which FillColumns reads, so a new window shows at the next Draw. The scan's direction is copied
 * on connecting and steers both the window and the mirroring.
 */
#include "rebar/display/RZDDWinQuickScanGeneric.h"

#include "rebar/adapters/RZXAQuickScanGeneric.h"
#include "rebar/core/RZKernel.h"
#include "rebar/display/DisplayLevels.h"
#include "rebar/kernel/IStatusHolder.h"
#include "rebar/records/ERDResult_Line.h"

#include <algorithm>
#include <cmath>

namespace MIREL {

namespace {

// The line result's analysis kind of a full analysis.
constexpr std::uint8_t kFullAnalysis = 2;
constexpr std::uint8_t kAnalysedCoverLevel = 10;
constexpr std::uint8_t kBarMarkLevel = 7;
constexpr std::uint16_t kNoCoverBelow = 100; // covers from here on are off the picture
constexpr float kDefaultDiameter = 10.0f;    // millimetres
// A bar drawn wider than half the picture would hide its neighbours.
constexpr double kMaxBarWidth = 98.0;

// A column computed from outside values, clamped into the picture; a value
// that is no number lands in column 0.
int ClampedColumn(double x) {
    // The negated test also catches NaN, which fails every ordered comparison, so the cast below
    // only sees values that fit an int.
    if (!(x > 0.0)) {
        return 0;
    }
    return x >= RZDDWinQuickScanGeneric::kLastColumn ? RZDDWinQuickScanGeneric::kLastColumn
                                                     : static_cast<int>(x);
}

// A column inside 1..197, or -1 for one outside (or no number).
int InnerColumn(double x) {
    if (!(x > -1.0 && x < RZDDWinQuickScanGeneric::kSide)) {
        return -1;
    }
    const int column = static_cast<int>(std::trunc(x));
    return column >= 1 && column <= RZDDWinQuickScanGeneric::kLastColumn ? column : -1;
}

// A column keeps the smallest row written to it; 0 is "nothing".
void KeepSmallest(std::array<std::uint8_t, RZDDWinQuickScanGeneric::kSide>& columns, int x,
                  std::uint8_t row) {
    // InnerColumn's -1 is dropped here, so its result can be passed on unchecked.
    if (x < 0 || x > RZDDWinQuickScanGeneric::kLastColumn) {
        return;
    }
    // With 40 stored, 30 replaces it but a later 0 does not.
    if (columns[x] == 0 || (row != 0 && row < columns[x])) {
        columns[x] = row;
    }
}

} // namespace

// With the flag, the window goes back to the values of a new object; the zoom mode and the free
// window stay as they are.
void RZDDWinQuickScanGeneric::FreeBitmap(bool switchZoomOff) {
    ReleaseBitmap();
    if (switchZoomOff) {
        zoomed_ = false;
        level_ = 0;
        position_ = 0;
        factor_ = 1;
        count_ = 1;
    }
}

// Zooming and drawing use these copies and do not ask the document again.
void RZDDWinQuickScanGeneric::OnConnected() {
    IDPQuickScan* partner = GetPartner();
    reversed_ = partner && partner->IsReversed();
    mirrorProfile_ = partner && partner->GetKindFlag();
}

// Zoom.

void RZDDWinQuickScanGeneric::SetZoom(bool on) {
    // Switching on twice must not throw away the level and position already chosen.
    if (on == zoomed_) {
        return;
    }
    zoomed_ = on;
    level_ = on ? 1 : 0;
    factor_ = on ? 2 : 1;
    count_ = static_cast<std::uint16_t>(on ? kWindowSteps * 2 : 1);
    // The window that shows the scan's start: the right one when reversed.
    position_ = static_cast<std::uint16_t>(on && reversed_ ? kWindowSteps : 0);
}

// Level 0 switches the zoom off. Any other level is ignored while the zoom is off, so
// SetZoom(true) has to come first.
void RZDDWinQuickScanGeneric::SetZoomLevel(std::uint8_t level) {
    if (level == 0) {
        SetZoom(false);
        return;
    }
    if (level > kMaxZoomLevel || level == level_ || !zoomed_) {
        return;
    }
    std::int32_t position = position_;
    if (level > level_) {
        const std::int32_t scale = 1 << (level - level_);
        // Each step splits into scale smaller ones. Reversed, the right edge is scaled instead of
        // the left: position 4 at level 1 becomes (4 + 4) * 4 - 4 = 28 at level 3, which still
        // ends at the last of 32 steps.
        position = reversed_ ? (position + kWindowSteps) * scale - kWindowSteps : position * scale;
    } else {
        const int d = level_ - level;
        if (reversed_) {
            // The right edge is divided by 2^d, with half added first to round to the nearest
            // step: from level 3 to 1, position 28 gives (2 + 28 + 4) >> 2 = 8, so position 4.
            const std::int32_t edge = ((1 << (d - 1)) + position + kWindowSteps) >> d;
            position = edge <= kWindowSteps ? 0 : edge - kWindowSteps;
        } else {
            position >>= d;
        }
    }
    level_ = level;
    factor_ = static_cast<std::uint8_t>(1 << level);
    count_ = static_cast<std::uint16_t>(kWindowSteps * factor_);
    // Zooming out can push the window past the end: position 12 of 16 halves to 6 of 8, and is
    // pulled back to 4.
    if (position + kWindowSteps > count_) {
        position = count_ - kWindowSteps;
    }
    position_ = static_cast<std::uint16_t>(position);
}

// The position counts steps of the current level. With 8 steps, 7 and 8 are pulled back to 4, the
// last full window, while 9 is ignored.
void RZDDWinQuickScanGeneric::SetZoomPosition(std::int32_t position) {
    if (!zoomed_ || position < 0 || position == position_ || position > count_) {
        return;
    }
    position_ =
        static_cast<std::uint16_t>(position + kWindowSteps > count_ ? count_ - kWindowSteps : position);
}

std::int32_t RZDDWinQuickScanGeneric::Length() {
    IDPQuickScan* partner = GetPartner();
    return partner ? partner->GetNominalLength() : 0;
}

// With length 1000 an edge at 250 stays 250, or becomes 750 when reversed. Limiting comes first so
// that the mirrored edge also stays within the length.
std::int32_t RZDDWinQuickScanGeneric::WindowEdge(std::int64_t value, std::int32_t length) const {
    const std::int64_t limited = std::clamp<std::int64_t>(value, 0, length);
    return static_cast<std::int32_t>(reversed_ ? length - limited : limited);
}

std::int32_t RZDDWinQuickScanGeneric::GetZoomStart() {
    if (!GetPartner()) {
        return 0;
    }
    const std::int32_t length = Length();
    if (!zoomed_) {
        return reversed_ ? length : 0;
    }
    if (mode_ == 0) {
        // The product is formed in 64 bits, as the length times the position may not fit 32. With
        // length 1000, position 2 and count 8 the window runs from 250 to 750.
        return WindowEdge(std::int64_t{length} * position_ / count_, length);
    }
    // With 0.0f as its first argument std::max returns 0 for a NaN start, which could not be
    // converted to an integer.
    return WindowEdge(static_cast<std::int64_t>(std::max(0.0f, freeStart_)), length);
}

std::int32_t RZDDWinQuickScanGeneric::GetZoomEnd() {
    if (!GetPartner()) {
        return 0;
    }
    const std::int32_t length = Length();
    if (!zoomed_) {
        return reversed_ ? 0 : length;
    }
    if (mode_ == 0) {
        return WindowEdge(std::int64_t{length} * (position_ + kWindowSteps) / count_, length);
    }
    return WindowEdge(static_cast<std::int64_t>(std::max(0.0f, freeStart_ + freeWidth_)), length);
}

bool RZDDWinQuickScanGeneric::IsAtStart() {
    if (!zoomed_) {
        return true;
    }
    return mode_ == 0 ? position_ == 0 : freeStart_ <= 0.0f;
}

bool RZDDWinQuickScanGeneric::IsAtEnd() {
    if (!zoomed_ || !GetPartner()) {
        return true;
    }
    return mode_ == 0 ? position_ + kWindowSteps >= count_
                      : static_cast<float>(Length()) <= freeStart_ + freeWidth_;
}

// A change of mode clears the free window and ends the zoom, so the free start and width must be
// set, and the zoom switched on, after it.
void RZDDWinQuickScanGeneric::SetZoomMode(std::int32_t mode) {
    if (mode == mode_) {
        return;
    }
    mode_ = mode;
    freeStart_ = 0.0f;
    freeWidth_ = 0.0f;
    SetZoom(false);
}

// Drawing.

bool RZDDWinQuickScanGeneric::Draw() {
    return Guarded([this] {
        GreyBitmap& bitmap = NewBitmap();
        // Cleared before anything is filled in, because KeepSmallest would otherwise keep rows of
        // the previous drawing.
        barMarks_.fill(0);
        profile_.fill(0);
        resultProfile_.fill(0);
        profileLevel_ = 0;
        IDPQuickScan* partner = GetPartner();
        if (!partner) {
            return true;
        }
        FillColumns(*partner);
        Compose(bitmap);
        return true;
    });
}

void RZDDWinQuickScanGeneric::FillColumns(IDPQuickScan& partner) {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    auto* adapter = kernel ? dynamic_cast<RZXAQuickScanGeneric*>(kernel->GetAdapter()) : nullptr;
    // Asked only when the document has results: asking creates them, and a
    // drawing must not change the document.
    const VKF::ERDResult_Line* lineResult =
        adapter && adapter->HasResults() ? adapter->GetLineResultRecord() : nullptr;
    const double diameter = adapter ? adapter->GetDetectedDiameterValue() : kDefaultDiameter;
    const bool analysed = lineResult && lineResult->GetLineCode() == kFullAnalysis;
    profileLevel_ = analysed ? kAnalysedCoverLevel : 0;

    const std::uint16_t* covers = partner.GetCovers();
    std::uint32_t n = partner.GetCount();
    const std::int32_t length = partner.GetNominalLength();
    // At least 197, so 100 samples take one column each when unzoomed and are not stretched over
    // the picture.
    std::uint32_t scale = std::max<std::uint32_t>(n, kLastColumn);
    if (n > kMaxSamples) {
        n = kMaxSamples;
        scale = kMaxSamples;
    }
    const double step = static_cast<double>(factor_) * kLastColumn / scale;
    const double resultScale = length != 0 ? static_cast<double>(factor_) * kLastColumn / length : 1.0;
    // The first sample in the window. With 1000 samples, factor 2 and position 4 of 8 it is 500
    // and step is 0.394, so sample 750 lands in column 98.
    const std::uint32_t first =
        zoomed_ && count_ != 0 ? std::min<std::uint32_t>(n, n * position_ / count_) : 0;

    for (const std::uint16_t bar : partner.GetGapPositions()) {
        if (zoomed_) {
            // Zoomed, a mark outside the window is dropped; unzoomed, ClampedColumn moves it to
            // the edge.
            const double x = std::trunc((static_cast<double>(bar) - first) * step);
            if (x >= 0.0 && x <= kLastColumn) {
                barMarks_[static_cast<int>(x)] = 1;
            }
        } else {
            barMarks_[ClampedColumn(static_cast<double>(bar) * kLastColumn / scale)] = 1;
        }
    }

    AKernel* owner = GetKernel();
    IStatusHolder* status = owner ? owner->GetStatusHolder() : nullptr;
    const std::uint8_t option = status ? status->GetDisplayOption() : 1;
    // Option 0 hides the measured covers only if the analysed bars can be placed; without a
    // positive length they are still drawn.
    if (covers && !(analysed && length > 0 && option == 0)) {
        const bool mirrored = reversed_ && mirrorProfile_;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint16_t sample = covers[mirrored ? n - 1 - i : i];
            if (sample >= kNoCoverBelow) {
                continue;
            }
            const int x = zoomed_ ? InnerColumn((static_cast<double>(i) - first) * step)
                                  : ClampedColumn(static_cast<double>(i) * kLastColumn / scale);
            // Several samples can share a column, and the shallowest wins. A sample is below 100
            // here, so its double fits a byte.
            KeepSmallest(profile_, x, static_cast<std::uint8_t>(2 * sample));
        }
    }

    if (!analysed || length <= 0) {
        return;
    }
    // For a reversed scan w0 is the larger edge, so the window's size is an absolute difference
    // and columns are counted back from w1 at the right.
    const auto w0 = static_cast<float>(GetZoomStart());
    const auto w1 = static_cast<float>(GetZoomEnd());
    const double window = std::fabs(static_cast<double>(w1) - w0);
    for (const VKF::LineResultEntry& entry : lineResult->GetLineResults().GetResults()) {
        if (!(entry.cover >= 0.0f && entry.cover < static_cast<float>(kNoCoverBelow))) {
            continue;
        }
        const auto row = static_cast<std::uint8_t>(2.0f * entry.cover);
        if (!zoomed_) {
            // An entry at 250 of 1000 goes to column 49, or to 148 when reversed.
            const double x = std::trunc(static_cast<double>(entry.position) * kLastColumn / length);
            KeepSmallest(resultProfile_, ClampedColumn(reversed_ ? kLastColumn - x : x), row);
            continue;
        }
        const int x = reversed_ ? InnerColumn(kLastColumn - std::trunc((entry.position - w1) * resultScale))
                                : InnerColumn((entry.position - w0) * resultScale);
        if (x < 0) {
            continue;
        }
        KeepSmallest(resultProfile_, x, row);
        if (!(window > 0.0)) {
            continue;
        }
        // The bar's width in columns: diameter 10 in a window of 100 gives 19.8, so left is 8 and
        // right is 10, 19 columns with the centre.
        const double width = std::min(diameter * kSide / window, kMaxBarWidth);
        // Below 2 columns left would be negative, and the centre column already written is enough.
        // The negated test also skips NaN.
        if (!(width >= 2.0)) {
            continue;
        }
        const int left = static_cast<int>(width / 2) - 1;
        const int right = static_cast<int>(width - left) - 1;
        for (int k = 1; k <= left; ++k) {
            KeepSmallest(resultProfile_, InnerColumn(x - k), row);
        }
        for (int k = 1; k <= right; ++k) {
            KeepSmallest(resultProfile_, InnerColumn(x + k), row);
        }
    }
}

// Layers go from back to front, a later one overwriting the earlier: bar marks on odd rows,
// measured covers, analysed bars.
void RZDDWinQuickScanGeneric::Compose(GreyBitmap& bitmap) const {
    for (int y = 0; y < kSide; ++y) {
        std::uint8_t* row = bitmap.TopRow(y);
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t level = 15;
            if (barMarks_[x] && y % 2 == 1) {
                level = kBarMarkLevel;
            }
            // A stored 60, from a cover of 30, colours rows 61 to 197; a stored 0 leaves the
            // column alone.
            if (profile_[x] != 0 && profile_[x] < y) {
                level = profileLevel_;
            }
            if (resultProfile_[x] != 0 && resultProfile_[x] < y) {
                level = 0;
            }
            row[x] = LevelToGrey(level);
        }
    }
}

} // namespace MIREL
