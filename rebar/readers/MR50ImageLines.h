#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace MIREL {

class LineReader;

// What the rows of an exported sample line say about their index.
enum class RowIndex {
    InOrder,      // the expected one
    FirstSkipped, // the first row of a line carries the next index: one row less
    Repeated,     // 65535 after the first row: the row repeats the one before
    Broken,
};
// expected: the index the row should carry; row counts from 0 in its line.
RowIndex CheckRowIndex(std::int64_t index, std::int64_t expected, std::size_t row);

// The samples of an MR50 image scan as the text exports list them: 8 lines
// of up to 400 positions of 7 channels, with each line's count and
// direction.
class MR50ImageLines {
public:
    static constexpr std::size_t kLines = 8;
    static constexpr std::size_t kChannels = 7;
    static constexpr std::size_t kPositions = 400;

    enum class Layout { IndexLast, IndexFirst };

    MR50ImageLines() : samples_(kLines * kChannels * kPositions, 0) {}

    std::uint16_t& Sample(std::size_t line, std::size_t channel, std::size_t position) {
        return samples_[(line * kChannels + channel) * kPositions + position];
    }
    std::uint16_t Sample(std::size_t line, std::size_t channel, std::size_t position) const {
        return samples_[(line * kChannels + channel) * kPositions + position];
    }

    // Reads the rows of a line: seven channel values and an index, in the
    // layout's order. The line's count shrinks when its first row skips an
    // index. False on a short or out-of-order row.
    bool ReadRows(LineReader& reader, std::size_t line, Layout layout);

    // How the values of a copied line change: the device counted some lines
    // downwards (65535 - v); a 0 marks a position it never reached.
    enum class Invert { None, All, KeepZero };

    // Copies a whole line (all 400 positions) into an MR50 image record's
    // block at its destination line.
    void CopyLine(std::uint8_t* data, std::size_t source, std::size_t destination, bool reverseChannels,
                  bool reverseSamples, Invert invert) const;

    std::array<std::uint16_t, kLines> counts{};
    std::array<bool, kLines> backwards{};

private:
    std::vector<std::uint16_t> samples_;
};

} // namespace MIREL
