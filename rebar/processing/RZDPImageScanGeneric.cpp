/*
 * Turns the raw samples of an image scan into a picture of 16 levels, cross sections, a depth map,
 * a result overlay and a thumbnail. A run filters the tracks, differentiates them, sets thresholds
 * for each row from the gradient range or from a depth cut, and paints. The depth map branches off
 * after the gradients: it tabulates the expected signal by depth and searches that table at each
 * position. Both paths connect first if the raw record or knowledge base is absent, and filter
 * just once until the next reset. They share the gradient buffers, the result of the last stop
 * poll, and a busy flag that blocks resets.
 */
#include "rebar/processing/RZDPImageScanGeneric.h"

#include "common/Log.h"
#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kernel/IActiveModel.h"
#include "rebar/processing/ProcessingMath.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/records/RecordFields.h"

#include <algorithm>

namespace MIREL {

namespace {

using Processing::ToI16;
using Processing::ToInt;
using Processing::ToSignalThreshold;
using Processing::ToU16;

constexpr int kRawSamples = 400;
// Pair means in a full window. It also sets the ring size, so a slot comes round again exactly
// nine pairs later.
constexpr int kWindow = 9;
// Iterations of the filter: 200 pairs and 8 more that drain the window.
constexpr int kFilterSteps = 208;

// Bands of lines 0-3 (rows) and 4-7 (columns): first row or column and size.
constexpr int kBandStart[4] = {0, 50, 99, 149};
// The bands join without overlap: 0-49, 50-98, 99-148 and 149-197, which makes 198 pixels. Seven
// channels of 7 pixels fill 49, so in the 50-pixel bands the last channel is 8 wide.
constexpr int kBandSize[4] = {50, 49, 50, 49};
constexpr int kChannelWidth = 7;

// The fractions of the level range: (k / 17) cubed for k = 1-15, and a
// sixteenth that the device uses as it is.
constexpr float kLevelFractions[16] = {0.0002035f, 0.0016283f, 0.0054956f, 0.013027f, 0.025443f, 0.043965f,
                                       0.069815f,  0.10421f,   0.14838f,   0.20354f,  0.27091f,  0.35172f,
                                       0.44718f,   0.55852f,   0.68695f,   0.88371f};

// The gradient kernel over 15 filtered values, in the device's integer steps.
int Slope(const std::uint16_t* x) {
    int sum = 0;
    for (int j = 0; j < 15; ++j) {
        sum += (j - 7) * static_cast<int>(x[j]);
    }
    return static_cast<int>(static_cast<double>(sum * 15) * 8.0 / 4200.0);
}

// Needs ascending thresholds. The first one that is not below the value decides: index 0 gives
// level 15, index 14 gives level 1, and a value above the first 15 gives 0. Strong gradients
// therefore get low levels, and a zero gradient is always 15. The sixteenth threshold is not read
// here.
std::uint8_t LevelOf(std::uint16_t value, const std::uint16_t* thresholds) {
    for (int j = 0; j < 15; ++j) {
        if (thresholds[j] >= value) {
            return static_cast<std::uint8_t>(15 - j);
        }
    }
    return 0;
}

const char* const kKindError = "tried to call a virtual function in RZDPImageScanGeneric!";

} // namespace

RZDPImageScanGeneric::RZDPImageScanGeneric(AKernel* kernel, const RecordFields* fields)
    : ARZDocumentProcessing(kernel), fields_(fields) {
    // The member's own initialiser leaves zeros, which would read as a depth of 0 rather than as
    // no depth.
    depthMap_.fill(kNoDepth);
}

void RZDPImageScanGeneric::ReportKindError() { ReportError(kKindError); }

// Each poll overwrites the stored flag, so what RunImage, ComputeDepthMap and AfterRun see is the
// answer of the latest poll.
bool RZDPImageScanGeneric::ReadStop() {
    stopped_ = IsStopRequested();
    return stopped_;
}

// Null when there is no kernel, when it is not an RZKernel, or when its adapter belongs to another
// kind of document; callers must check.
RZXAImageScanGeneric* RZDPImageScanGeneric::GetImageAdapter() const {
    auto* kernel = dynamic_cast<RZKernel*>(GetKernel());
    return kernel ? dynamic_cast<RZXAImageScanGeneric*>(kernel->GetAdapter()) : nullptr;
}

void RZDPImageScanGeneric::ResetImagePart() {
    // A run is working on these buffers, so a reset in the middle of it does nothing. Code that
    // must reset after a failed run has to clear busy_ first.
    if (busy_) {
        return;
    }
    levelRange_ = 0.0f;
    depthCut_ = 0.0f;
    depthCutShown_ = false;
    knowledgeMinDepth_ = 0.0f;
    firstDepthIndex_ = 0;
    lastDepthIndex_ = kDepthTableSize - 1;
    // Clearing this flag is what makes the next run filter again; without it the gradients of the
    // former record would be painted.
    filtered_flag_ = false;
    stopped_ = false;
    thumbnailPresent_ = false;
    previewPresent_ = false;
    overlay_.fill(0);
    overlayValid_ = false;
    levelImage_.fill(0);
    for (auto& track : filtered_) {
        track.fill(0);
    }
    for (auto& track : gradient_) {
        track.fill(0);
    }
    for (auto& track : signedGradient_) {
        track.fill(0);
    }
    channelMin_.fill(0);
    channelMax_.fill(0);
    factors_.fill(0.0f);
    for (auto& row : thresholds_) {
        row.fill(0);
    }
    for (auto& row : depthTable_) {
        row.fill(0);
    }
    crossSection_.fill(0);
    depthMap_.fill(kNoDepth);
}

void RZDPImageScanGeneric::Connect() {
    if (!busy_) {
        ResetImagePart();
    }
    ConnectKind();
}

void RZDPImageScanGeneric::ConnectKind() { ReportKindError(); }

// A fallback for the bare shared layer: it reports the error, yet returns a usable row so that
// array indexing stays in range.
std::uint8_t RZDPImageScanGeneric::MapChannel(std::uint8_t, std::uint8_t channel, bool) {
    ReportKindError();
    return channel;
}

void RZDPImageScanGeneric::ComputeChannelFactors() { ReportKindError(); }

RZDPImageScanGeneric::LineGeometry RZDPImageScanGeneric::GetLineGeometry(std::uint8_t) {
    ReportKindError();
    return {};
}

bool RZDPImageScanGeneric::GetRangeScales(std::array<float, kChannels>& scales, bool& multiply) const {
    scales = factors_;
    multiply = true;
    // A zero scale would end up as a divisor in ComputeRangeThresholds. The factors are zero after
    // a reset, so this also refuses until ComputeChannelFactors has filled them.
    return std::none_of(scales.begin(), scales.end(), [](float s) { return s == 0.0f; });
}

bool RZDPImageScanGeneric::GetCrossSectionFactor(int, float& factor) const {
    factor = 25.0f;
    return true;
}

std::uint16_t RZDPImageScanGeneric::GetSample(int line, int channel, int index) const {
    if (!raw_) {
        return 0;
    }
    return VKF::RecordFields::Load<std::uint16_t>(
        raw_, fields_->samples +
                  ((static_cast<std::size_t>(line) * kChannels + channel) * kRawSamples + index) * 2);
}

float RZDPImageScanGeneric::GetSpacing() const {
    return raw_ ? VKF::RecordFields::Load<float>(raw_, fields_->spacing) : 0.0f;
}

float RZDPImageScanGeneric::GetDepthOffset() const {
    return raw_ ? VKF::RecordFields::Load<float>(raw_, fields_->depthOffset) : 0.0f;
}

std::uint16_t RZDPImageScanGeneric::GetLineSampleCount(int line) const {
    return raw_ ? VKF::RecordFields::Load<std::uint16_t>(raw_, fields_->lineCounts + 2 * line) : 0;
}

bool RZDPImageScanGeneric::IsLineReversed(int line) const {
    return raw_ && raw_[fields_->reversed + line] == 1;
}

RZDPImageScanGeneric::LineGeometry RZDPImageScanGeneric::MakeLineGeometry(int line, bool rightAligned) const {
    // Without a record there is no line and nothing to paint, not even a gap.
    if (!raw_) {
        return {};
    }
    // Limited before halving: the device halves the count as a byte.
    const int n = std::min<int>(GetLineSampleCount(line), kRawSamples) / 2;
    LineGeometry geometry;
    // Filtering halves the samples and the gradient looks two values ahead, hence n - 2. 400
    // samples give 200 values and 198 positions with no gap; 300 give 148 positions and a gap of
    // 50. Fewer than 6 samples leave the line empty and the gap covers all of it.
    geometry.count = static_cast<std::uint8_t>(n < 3 ? 0 : n - 2);
    geometry.gapLength = static_cast<std::uint8_t>(kSize - geometry.count);
    if (geometry.count != 0 && rightAligned) {
        // The gap start stays 0 here, so the gap lies before the positions: for 148 positions the
        // line starts at 50.
        geometry.start = static_cast<std::uint8_t>(kSize - geometry.count);
    } else {
        geometry.gapStart = geometry.count;
    }
    return geometry;
}

void RZDPImageScanGeneric::Start() {
    AKernel* kernel = GetKernel();
    // The worker thread starts only on a loaded document. Otherwise a failure event tells
    // listeners that no run will come; without a kernel there is nobody to tell.
    if (kernel && kernel->IsLoaded()) {
        StartThread();
    } else if (kernel) {
        kernel->PostEvent(EV_Failed);
    }
}

void RZDPImageScanGeneric::AfterRun() {
    // Written once per reset. If the write fails the flag stays false, so the next completed run
    // tries again.
    if (!stopped_ && !thumbnailPresent_) {
        thumbnailPresent_ = WriteThumbnail(levelImage_.data());
    }
}

// A window of up to 9 pair means, kept sorted; the ring remembers which
// value each slot put in, so that it leaves again 9 pairs later. Ranks past
// the values held read the list's upper sentinel, 65535.
void RZDPImageScanGeneric::FilterTrack(const std::uint16_t* samples, std::uint16_t* out) {
    std::array<std::uint16_t, kWindow> sorted{};
    int held = 0;
    std::array<std::uint16_t, kWindow> ring{};
    std::array<bool, kWindow> inList{};
    int count = 0;
    int written = 0;
    // The value must be in the list, or the copy would start past its end. Callers ensure this by
    // removing only what a slot marked in inList has put in.
    const auto remove = [&](std::uint16_t value) {
        const auto end = sorted.begin() + held;
        const auto at = std::find(sorted.begin(), end, value);
        std::copy(at + 1, end, at);
        --held;
    };
    const auto rank = [&](int r) -> int { return r <= held ? sorted[r - 1] : 65535; };
    for (int i = 0; written < kFiltered && i < kFilterSteps; ++i) {
        const int slot = i % kWindow;
        // A pair with a zero sample counts as missing. The index test comes first because the last
        // 8 steps have no samples left to read.
        const bool valid = i < kFiltered && samples[2 * i] != 0 && samples[2 * i + 1] != 0;
        if (valid) {
            const auto value = static_cast<std::uint16_t>((samples[2 * i] + samples[2 * i + 1]) / 2);
            // The old value of the slot leaves before the new one enters, which keeps the list at
            // 9 values or fewer and leaves room for the shift by one.
            if (inList[slot]) {
                remove(ring[slot]);
            }
            const auto end = sorted.begin() + held;
            const auto at = std::lower_bound(sorted.begin(), end, value);
            std::copy_backward(at, end, end + 1);
            *at = value;
            ++held;
            ring[slot] = value;
            inList[slot] = true;
            count = std::min(count + 1, kWindow);
        } else if (count > 0) {
            if (inList[slot]) {
                remove(ring[slot]);
                inList[slot] = false;
            }
            // Counts down for each missing pair, even when its slot was already empty, so count
            // can differ from the number of values held. It picks the formula below, while held
            // limits the ranks.
            --count;
        }
        // Counts of 1, 4, 6 and 8 write nothing, and this keeps the output centred. With no
        // missing pairs, the fill-up writes at counts 2, 3, 5 and 7, the full window writes 192
        // times, and the drain writes at 7, 5, 3 and 2: 4 + 192 + 4 = 200 values.
        switch (count) {
        case 0:
            out[written++] = 0;
            break;
        case 2:
            out[written++] = static_cast<std::uint16_t>((rank(1) + rank(2)) / 2);
            break;
        case 3:
            out[written++] = static_cast<std::uint16_t>(rank(2));
            break;
        case 5:
            out[written++] = static_cast<std::uint16_t>((rank(2) + rank(3) + rank(4)) / 3);
            break;
        case 7:
            out[written++] = static_cast<std::uint16_t>((rank(3) + rank(4) + rank(5)) / 3);
            break;
        case 9:
            out[written++] =
                static_cast<std::uint16_t>((rank(3) + rank(4) + rank(5) + rank(6) + rank(7)) / 5);
            break;
        default:
            break;
        }
    }
}

void RZDPImageScanGeneric::FilterAndDifferentiate() {
    for (int line = 0; line < kLines && !ReadStop(); ++line) {
        for (int c = 0; c < kChannels; ++c) {
            std::array<std::uint16_t, kRawSamples> samples{};
            for (int i = 0; i < kRawSamples; ++i) {
                samples[i] = GetSample(line, c, i);
            }
            FilterTrack(samples.data(), filtered_[line * kChannels + c].data());
        }
    }
    ComputeGradients();
    // After a stop the tracks may be incomplete, so the flag stays false and the next run starts
    // the filtering again.
    filtered_flag_ = !stopped_;
}

void RZDPImageScanGeneric::ComputeGradients() {
    ComputeChannelFactors();
    // Start values that the first gradient of a row replaces. A row that gets no positions keeps
    // 65535 and 0.
    channelMin_.fill(65535);
    channelMax_.fill(0);
    for (int line = 0; line < kLines && !ReadStop(); ++line) {
        const LineGeometry geometry = GetLineGeometry(static_cast<std::uint8_t>(line));
        const int n = geometry.count;
        for (int c = 0; c < kChannels; ++c) {
            const int track = line * kChannels + c;
            const std::uint16_t* f = filtered_[track].data();
            const int row = MapChannel(static_cast<std::uint8_t>(line), static_cast<std::uint8_t>(c), false);
            for (int k = 1; k <= n; ++k) {
                // The highest position is 197, so the look-ahead to p + 2 ends at 199, the last
                // filtered value.
                const int p = geometry.start + k - 1;
                int d = (f[p + 2] - f[p]) * 4;
                std::uint16_t positive = 0;
                std::int16_t signedValue = 0;
                // The long kernels need 13 values before p and 15 after it. These bounds keep both
                // inside the line's positions; nearer the ends only the short difference is used.
                if (k >= 14 && k < n - 14) {
                    // The two kernels are centred on p - 6 and p + 8, evenly around p + 1, which
                    // is also the centre of the short difference.
                    const int b = Slope(f + p - 13);
                    const int e = Slope(f + p + 1);
                    // When the signal falls on both sides, the peak sits on a sloping background
                    // that lowers d. Half of the gentler slope is given back: with d = 300, b =
                    // -100 and e = -60, m is -60 and d becomes 330.
                    if (d < 5000 && b < 0 && e < 0) {
                        const int m = std::abs(e) <= std::abs(b) ? e : b;
                        d -= m / 2;
                    }
                    const int mean = (b + e) / 2;
                    const bool flat = d >= -40 && d <= 40;
                    // Within 40 of zero the short difference gives way to the mean of the long
                    // slopes, capped at 40. With d = 10, b = 60 and e = 40 the mean is 50 and the
                    // result 40; a mean of -20 stays -20 in the signed track and becomes 0 in the
                    // other.
                    const int v = flat && mean >= 40 ? 40 : (flat ? mean : d);
                    positive = v <= 0 ? 0 : ToU16(v);
                    signedValue = ToI16(v);
                } else if (d > 40) {
                    positive = ToU16(d);
                    signedValue = ToI16(d);
                }
                gradient_[track][p] = positive;
                signedGradient_[track][p] = signedValue;
                channelMin_[row] = std::min(channelMin_[row], positive);
                channelMax_[row] = std::max(channelMax_[row], positive);
            }
        }
    }
}

void RZDPImageScanGeneric::ComputeRangeThresholds() {
    std::array<float, kChannels> scales{};
    bool multiply = true;
    if (!GetRangeScales(scales, multiply)) {
        return;
    }
    float low = 1e30f;
    float high = 0.0f;
    for (int r = 0; r < kChannels; ++r) {
        // Brings each row's extremes to one common scale, so that the range spans all rows and
        // equal levels mean the same in each of them.
        const float lo = multiply ? channelMin_[r] * scales[r] : channelMin_[r] / scales[r];
        const float hi = multiply ? channelMax_[r] * scales[r] : channelMax_[r] / scales[r];
        low = std::min(low, lo);
        high = std::max(high, hi);
    }
    levelRange_ = high - low;
    for (int r = 0; r < kChannels; ++r) {
        for (int k = 0; k < kLevels; ++k) {
            const float level = low + levelRange_ * kLevelFractions[k];
            // Takes the common level back into the row's own gradient units, the reverse of the
            // scaling above. With low 0, range 1000 and a multiplying scale of 2, the eighth level
            // is 104.21 and its threshold about 52.1.
            thresholds_[r][k] = ToSignalThreshold(multiply ? level / scales[r] : level * scales[r]);
        }
    }
}

std::uint8_t RZDPImageScanGeneric::GetDiameterIndex() const {
    AKernel* kernel = GetKernel();
    IActiveModel* model = kernel ? kernel->GetActiveModel() : nullptr;
    const int index = model ? model->GetEffectiveDiameterIndex() : 2;
    const int count = GetDiameterCount();
    // An index beyond the table falls back to its middle entry, for example 4 of 9. With no
    // diameters at all the result is 0.
    return static_cast<std::uint8_t>(index < count ? index : (count - 1) / 2);
}

void RZDPImageScanGeneric::ComputeDepthCutThresholds() {
    if (!knowledge_) {
        return;
    }
    const int diameter = GetDiameterIndex();
    const float cut = GetDepthOffset() + depthCut_;
    const int depths = GetDepthCount();
    int i = 0;
    while (i < depths && !(GetKnowledgeDepth(i) > cut)) {
        ++i;
    }
    // Interpolation needs a knowledge depth on each side of the cut. Outside the table the
    // thresholds keep their former values.
    if (i == 0 || i == depths) {
        return;
    }
    const float e = GetKnowledgeDepth(i - 1);
    const float f = GetKnowledgeDepth(i);
    const float spacing = GetSpacing();
    for (int r = 0; r < kChannels; ++r) {
        const float a0 = GetResponse(r, diameter, i - 1);
        const float a1 = GetResponse(r, diameter, i);
        // The search above ensures e <= cut < f, so the divisor is positive. For depths 20 and 30,
        // responses 100 and 60 and a cut of 24, the value is 100 - 40 x 0.4 = 84.
        const float value = a0 + (a1 - a0) * (cut - e) / (f - e);
        // A filtered value spans two raw samples, and gradients carry a factor of 8, hence 2 x 8 x
        // spacing. All levels of the row get the same threshold, so LevelOf returns only 15 or 0
        // and the image shows two tones.
        thresholds_[r].fill(ToSignalThreshold(value * 2.0f * 8.0f * spacing * GetRowScale(r) + 0.5f));
    }
}

void RZDPImageScanGeneric::FillDotPattern(std::uint8_t* image, int rowBegin, int rowEnd, int columnBegin,
                                          int columnEnd) {
    for (int y = rowBegin; y < rowEnd; ++y) {
        for (int x = columnBegin; x < columnEnd; ++x) {
            // Two dots in each 4 x 4 cell. The pattern follows image coordinates rather than the
            // gap's own, so neighbouring gaps continue it without a seam.
            const bool dot = (y % 4 == 0 && x % 4 == 0) || (y % 4 == 2 && x % 4 == 2);
            image[y * kSize + x] = dot ? 0 : 15;
        }
    }
}

void RZDPImageScanGeneric::PaintLevelImage() {
    std::array<LineGeometry, kLines> geometry{};
    for (int line = 0; line < kLines; ++line) {
        geometry[line] = GetLineGeometry(static_cast<std::uint8_t>(line));
        const bool rows = line < 4;
        const int band = line % 4;
        for (int c = 0; c < kChannels; ++c) {
            const int track = line * kChannels + c;
            const std::uint16_t* thresholds =
                thresholds_[MapChannel(static_cast<std::uint8_t>(line), static_cast<std::uint8_t>(c), true)]
                    .data();
            const int first = kBandStart[band] + c * kChannelWidth;
            const int last = c == kChannels - 1 ? kBandStart[band] + kBandSize[band] : first + kChannelWidth;
            const int end = std::min(geometry[line].start + geometry[line].count, kSize);
            for (int p = geometry[line].start; p < end; ++p) {
                const std::uint8_t level = LevelOf(gradient_[track][p], thresholds);
                for (int w = first; w < last; ++w) {
                    std::uint8_t& pixel = rows ? levelImage_[w * kSize + p] : levelImage_[p * kSize + w];
                    // Row lines overwrite and column lines, painted after them, keep the lower
                    // level. A strong gradient in either direction thus stays visible; painting
                    // columns first would lose them.
                    pixel = rows ? level : std::min(pixel, level);
                }
            }
        }
    }
    // Gaps last, row bands first, so that the dots lie over every line.
    for (int line = 0; line < kLines; ++line) {
        const LineGeometry& g = geometry[line];
        if (g.gapLength == 0) {
            continue;
        }
        const int bandBegin = kBandStart[line % 4];
        const int bandEnd = bandBegin + kBandSize[line % 4];
        const int gapEnd = std::min(g.gapStart + g.gapLength, kSize);
        if (line < 4) {
            FillDotPattern(levelImage_.data(), bandBegin, bandEnd, g.gapStart, gapEnd);
        } else {
            FillDotPattern(levelImage_.data(), g.gapStart, gapEnd, bandBegin, bandEnd);
        }
    }
}

bool RZDPImageScanGeneric::RunImage() {
    if (!IsKind()) {
        ReportKindError();
        return false;
    }
    if (!raw_ || !knowledge_) {
        // The qualified call bypasses an override of Connect, but the reset and ConnectKind inside
        // it still go to the kind.
        RZDPImageScanGeneric::Connect();
    }
    busy_ = true;
    try {
        if (!ReadStop() && !filtered_flag_ && raw_) {
            FilterAndDifferentiate();
        }
        if (!ReadStop()) {
            // A cut at or below the least knowledge depth, including the cleared value 0, gives
            // the normal range image even when showing is switched on.
            if (depthCutShown_ && depthCut_ > knowledgeMinDepth_) {
                ComputeDepthCutThresholds();
            } else {
                ComputeRangeThresholds();
            }
            PaintLevelImage();
        }
        if (!ReadStop()) {
            UpdateOverlay(false);
        }
    } catch (const std::exception& e) {
        // The worker has no caller to pass the failure to.
        Log::Write(Log::error, "RZDPImageScanGeneric",
                   std::string("Painting the level image failed: ") + e.what());
        // Must come before the reset, which does nothing while the flag is set.
        busy_ = false;
        ResetImagePart();
    } catch (...) {
        Log::Write(Log::error, "RZDPImageScanGeneric", "Painting the level image failed");
        busy_ = false;
        ResetImagePart();
    }
    busy_ = false;
    return !stopped_;
}

int RZDPImageScanGeneric::CrossSectionTrack(std::int32_t position, bool vertical) {
    const std::int64_t track = std::clamp<std::int64_t>(static_cast<std::int64_t>(position) * 7 / 150, 0, 27);
    return static_cast<int>(track) + (vertical ? 28 : 0);
}

// Fills the buffer that GetCrossSectionData hands out and returns the level range as its scale, at
// least 1 so that it can serve as a divisor. If the kind gives no factor, the former line stays.
float RZDPImageScanGeneric::GetCrossSection(std::int32_t position, bool vertical) {
    if (!IsKind()) {
        ReportKindError();
        return 1.0f;
    }
    const int track = CrossSectionTrack(position, vertical);
    float factor = 0.0f;
    if (!raw_) {
        crossSection_.fill(0);
    } else if (GetCrossSectionFactor(track % kChannels, factor)) {
        for (int p = 0; p < kSize; ++p) {
            crossSection_[p] = ToU16(factor * gradient_[track][p]);
        }
    }
    return std::max(levelRange_, 1.0f);
}

void RZDPImageScanGeneric::FillSignedCrossSection(std::int32_t position, bool vertical) {
    if (!IsKind()) {
        ReportKindError();
        return;
    }
    const int track = CrossSectionTrack(position, vertical);
    float factor = 0.0f;
    if (!raw_) {
        crossSection_.fill(0);
    } else if (GetCrossSectionFactor(track % kChannels, factor)) {
        for (int p = 0; p < kSize; ++p) {
            // Negative values keep their bit pattern in the unsigned buffer, so -40 is stored as
            // 65496 and the reader must cast back to a signed 16-bit value. The buffer is shared
            // with GetCrossSection, so the later call wins.
            crossSection_[p] = static_cast<std::uint16_t>(ToI16(factor * signedGradient_[track][p]));
        }
    }
}

void RZDPImageScanGeneric::SetDepthCut(float depth, bool show) {
    // Zero, negative and NaN depths all fail this test and become a hidden cut of 0.
    const bool positive = depth > 0.0f;
    depthCut_ = positive ? depth : 0.0f;
    depthCutShown_ = positive && show;
}

void RZDPImageScanGeneric::BuildDepthTable() {
    for (auto& row : depthTable_) {
        row.fill(0);
    }
    if (!knowledge_) {
        return;
    }
    const int diameter = GetDiameterIndex();
    const int depths = GetDepthCount();
    const float spacing = GetSpacing();
    const float offset = GetDepthOffset();
    const auto wholeMillimetre = [](float depth) {
        return depth >= 0.0f && depth < kDepthTableSize ? static_cast<int>(depth) : 0;
    };
    for (int i = 1; i < depths; ++i) {
        const float e = GetKnowledgeDepth(i - 1);
        const float f = GetKnowledgeDepth(i);
        float g = f - e;
        // Two equal neighbouring depths would divide by zero; a gap of 1 keeps the interpolation
        // finite.
        if (g < 1e-10f) {
            g = 1.0f;
        }
        const int h = wholeMillimetre(e);
        const int l = wholeMillimetre(f);
        for (int v = h; v <= l; ++v) {
            // The table is indexed by depth less the record's offset: with an offset of 5, the
            // response at 30 mm goes to entry 25. Depths that fall outside the table are skipped.
            const int index = ToInt(static_cast<float>(v) - offset);
            if (index < 0 || index >= kDepthTableSize) {
                continue;
            }
            for (int r = 0; r < kChannels; ++r) {
                const float a0 = GetResponse(r, diameter, i - 1);
                const float a1 = GetResponse(r, diameter, i);
                const float value = a0 + (static_cast<float>(v) - e) * (a1 - a0) / g;
                depthTable_[r][index] =
                    ToSignalThreshold(value * 2.0f * 8.0f * spacing * GetRowScale(r) + 0.5f);
            }
        }
    }
    const int first = depths > 0 ? wholeMillimetre(GetKnowledgeDepth(0)) : 0;
    const int last = depths > 0 ? wholeMillimetre(GetKnowledgeDepth(depths - 1)) : 0;
    firstDepthIndex_ = static_cast<std::uint8_t>(first);
    lastDepthIndex_ = kDepthTableSize - 1;
    for (auto& row : depthTable_) {
        // Entries outside the knowledge depths take the nearest end value. wholeMillimetre limits
        // first and last to 0-199, which keeps both fills inside the row.
        std::fill(row.begin(), row.begin() + first, row[first]);
        std::fill(row.begin() + last + 1, row.end(), row[last]);
        for (int i = 1; i < kDepthTableSize; ++i) {
            // Going upwards lets a whole run of holes inherit the last value before it, so the
            // search meets no false zero in the middle.
            if (row[i] == 0) {
                row[i] = row[i - 1];
            }
        }
    }
}

// Finds the first depth whose expected signal is below the gradient, and relies on signals that
// fall with depth. For entries 50, 40, 30, 20, 10 and a gradient of 30 the answer is index 3.
void RZDPImageScanGeneric::SearchDepths() {
    for (int line = 0; line < kLines; ++line) {
        const LineGeometry geometry = GetLineGeometry(static_cast<std::uint8_t>(line));
        const int end = std::min(geometry.start + geometry.count, kSize);
        for (int c = 0; c < kChannels; ++c) {
            const int track = line * kChannels + c;
            const std::uint16_t* table =
                depthTable_[MapChannel(static_cast<std::uint8_t>(line), static_cast<std::uint8_t>(c), true)]
                    .data();
            for (int p = geometry.start; p < end; ++p) {
                const std::uint16_t u = gradient_[track][p];
                int low = firstDepthIndex_ % kDepthTableSize;
                int high = lastDepthIndex_ % kDepthTableSize;
                // Five halvings cut 200 entries to about six, and the scan below does the rest. On
                // an equal entry neither bound moves, so the step limit is also what ends the
                // loop.
                for (int step = 0; step < 5 && low < high; ++step) {
                    const int m = (low + high) / 2;
                    if (u < table[m]) {
                        low = m + 1;
                    } else if (table[m] < u) {
                        high = m - 1;
                    }
                }
                // Steps over equal entries too, so a plateau gives the depth just after it.
                while (low <= high && table[low] >= u) {
                    ++low;
                }
                // Reaching 200 means no entry is below the gradient, and the position keeps
                // kNoDepth. A zero gradient always ends here, since no unsigned entry is below
                // zero.
                if (low < kDepthTableSize) {
                    depthMap_[track * kSize + p] = static_cast<std::uint8_t>(low);
                }
            }
        }
    }
}

bool RZDPImageScanGeneric::ComputeDepthMap() {
    // Done before any check, so a failed or stopped call leaves no depths from an earlier one.
    depthMap_.fill(kNoDepth);
    if (!IsKind()) {
        ReportKindError();
        return false;
    }
    if (!raw_ || !knowledge_) {
        RZDPImageScanGeneric::Connect();
    }
    busy_ = true;
    if (!ReadStop() && !filtered_flag_ && raw_) {
        FilterAndDifferentiate();
    }
    if (!ReadStop()) {
        BuildDepthTable();
    }
    if (!ReadStop()) {
        SearchDepths();
    }
    busy_ = false;
    return !stopped_;
}

void RZDPImageScanGeneric::UpdateOverlay(bool force) {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    // Without force, incomplete results clear the overlay; with force, the results present so far
    // are drawn.
    if (!adapter || (!force && !adapter->AreResultsComplete())) {
        overlay_.fill(0);
        overlayValid_ = false;
        return;
    }
    // A finished overlay is kept until it is forced, cleared or reset, so results that change
    // later need a forced update.
    if (overlayValid_ && !force) {
        return;
    }
    overlay_.fill(0);
    overlayValid_ = false;
    VKF::ERDResult_Area* results = adapter->GetAreaResultRecord();
    if (!results) {
        return;
    }
    for (const VKF::ResultEntry& bar : results->GetResults()) {
        const int px = ToInt(bar.x * 0.33f);
        const int py = ToInt(bar.y * 0.33f);
        // Bars along x are drawn 6 pixels wide and 4 high, others 4 wide and 6 high. A bar wholly
        // outside the image gets an empty range and draws nothing.
        const bool alongX = bar.direction == 1;
        // Clipped to the last pixel, 197: the overlay has 198 columns and rows.
        const int x0 = std::max(px - (alongX ? 3 : 2), 0);
        const int x1 = std::min(px + (alongX ? 2 : 1), kSize - 1);
        const int y0 = std::max(py - (alongX ? 2 : 3), 0);
        const int y1 = std::min(py + (alongX ? 1 : 2), kSize - 1);
        // Each direction has its own two bits, so crossing bars can share a pixel. An x bar of
        // analysis 2 gives 3 << 2 = 12, any other y bar gives 1.
        const auto mark = static_cast<std::uint8_t>((bar.analysis == 2 ? 3 : 1) << (alongX ? 2 : 0));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Two pixels share a byte, the even column in the low half. A mark of 12 at an odd
                // column becomes 192, and OR keeps the marks already there.
                overlay_[y * kOverlayStride + x / 2] |=
                    static_cast<std::uint8_t>(x % 2 == 0 ? mark : mark << 4);
            }
        }
    }
    overlayValid_ = true;
}

bool RZDPImageScanGeneric::WriteThumbnail(const std::uint8_t* image) {
    RZXAImageScanGeneric* adapter = GetImageAdapter();
    if (!adapter || !adapter->CreateThumbnail()) {
        return false;
    }
    auto* record = dynamic_cast<VKF::ERDThumbnail_IS*>(
        RZXAGeneric::FindSlotRecord(adapter->GetRootDirectory(), RZXAGeneric::kThumbnailSlot));
    if (!record) {
        return false;
    }
    // Mean of a 6 x 6 block, rounded down. Levels are 0-15, so the mean fits the four bits it gets
    // below.
    const auto blockMean = [image](int t, int column) {
        int sum = 0;
        for (int y = 6 * t; y < 6 * t + 6; ++y) {
            for (int x = column; x < column + 6; ++x) {
                sum += image[y * kSize + x];
            }
        }
        return sum / 36;
    };
    std::uint8_t* data = record->GetBlock();
    for (int t = 0; t < kThumbnailSize; ++t) {
        for (int k = 0; k < 16; ++k) {
            // Here the left block takes the high half of the byte, the opposite of the overlay's
            // order.
            data[t * kThumbnailStride + k] =
                static_cast<std::uint8_t>(blockMean(t, 12 * k) * 16 + blockMean(t, 12 * k + 6));
        }
        // The 33rd block, columns 192-197, has no partner, so the low half of the last byte is 0.
        data[t * kThumbnailStride + 16] = static_cast<std::uint8_t>(blockMean(t, 192) * 16);
    }
    // Comes after the last byte is written, so that whoever reacts finds the whole thumbnail.
    adapter->NotifyChanged();
    return true;
}

} // namespace MIREL
