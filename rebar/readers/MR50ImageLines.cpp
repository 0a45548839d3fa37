/*
 * Reads the rows of an exported image scan into the sample array and copies whole lines from there
 * into a record block. ReadRows parses each row and lets CheckRowIndex decide whether it is kept,
 * replaced by its predecessor or ends the read. CopyLine then mirrors and inverts as asked,
 * leaving the stored samples unchanged.
 */
#include "rebar/readers/MR50ImageLines.h"

#include "rebar/readers/TextScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <string>

namespace MIREL {

namespace {
// A row the device repeated because the line stalled.
constexpr std::int64_t kRepeatIndex = 65535;
} // namespace

RowIndex CheckRowIndex(std::int64_t index, std::int64_t expected, std::size_t row) {
    if (index == expected) {
        return RowIndex::InOrder;
    }
    // Tested before the repeat mark, since the first row has no predecessor to copy.
    if (row == 0) {
        return RowIndex::FirstSkipped;
    }
    return index == kRepeatIndex ? RowIndex::Repeated : RowIndex::Broken;
}

bool MR50ImageLines::ReadRows(LineReader& reader, std::size_t line, Layout layout) {
    std::string text;
    std::int64_t offset = 1;
    // The count is read again on each pass, so the loop ends one row sooner once FirstSkipped
    // lowers it.
    for (std::size_t row = 0; row < counts[line] && row < kPositions; ++row) {
        std::array<std::uint16_t, kChannels> values{};
        std::int32_t index = 0;
        auto& v = values;
        const int read = !reader.Next(text) ? 0
                         : layout == Layout::IndexLast
                             ? ScanLine(text, "%hu\t%hu\t%hu\t%hu\t%hu\t%hu\t%hu\t%d",
                                        {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &index})
                             : ScanLine(text, "%d\t%hu\t%hu\t%hu\t%hu\t%hu\t%hu\t%hu",
                                        {&index, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
        if (read < 8) {
            return false;
        }
        for (std::size_t c = 0; c < kChannels; ++c) {
            Sample(line, c, row) = values[c];
        }
        const std::int64_t expected = static_cast<std::int64_t>(kPositions * line + row) + offset;
        switch (CheckRowIndex(index, expected, row)) {
        case RowIndex::InOrder:
            break;
        case RowIndex::FirstSkipped:
            counts[line] = static_cast<std::uint16_t>(counts[line] - 1);
            offset = 2;
            break;
        case RowIndex::Repeated:
            for (std::size_t c = 0; c < kChannels; ++c) {
                // Overwrites the values just stored from this row. The expected index still
                // advances, so the row after a repeat is checked by its own position.
                Sample(line, c, row) = Sample(line, c, row - 1);
            }
            break;
        case RowIndex::Broken:
            return false;
        }
    }
    return true;
}

void MR50ImageLines::CopyLine(std::uint8_t* data, std::size_t source, std::size_t destination,
                              bool reverseChannels, bool reverseSamples, Invert invert) const {
    for (std::size_t c = 0; c < kChannels; ++c) {
        for (std::size_t s = 0; s < kPositions; ++s) {
            std::uint16_t value = Sample(source, c, s);
            // With All a 0 becomes 65535; with KeepZero it stays 0, while 100 becomes 65435 in
            // both.
            if (invert == Invert::All || (invert == Invert::KeepZero && value != 0)) {
                value = static_cast<std::uint16_t>(65535 - value);
            }
            const std::size_t channel = reverseChannels ? kChannels - 1 - c : c;
            const std::size_t position = reverseSamples ? kPositions - 1 - s : s;
            VKF::RecordFields::Store(data, VKF::ImageScanLayout::SampleOffset(destination, channel, position),
                                     value);
        }
    }
}

} // namespace MIREL
