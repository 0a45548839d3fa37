/*
 * Checks the colours, sizes and value ranges of the lookup tables. The maps list builds a new
 * table on each call; every table is compared entry by entry with values a Python script writes to
 * files, and some again at entries worked out by hand. Two further tests move the range ends
 * through the contrast and percent setters on a scale of 0 to 65535, and the last one covers a
 * four-entry table with opacities of its own.
 */
#include "base/vis/LookupTable.h"
#include "ReferenceScript.h"

#include <vtkLookupTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// GetTableValue returns a pointer to a buffer that the table reuses, so the channel is read out at
// once. Channels 0 to 2 are red, green and blue, and 3 is opacity.
double Entry(const LookupTable& lut, int index, int channel) {
    return lut.table->GetTableValue(index)[channel];
}

// vtkLookupTable keeps each channel as a byte: a colour is exact to half a
// step of 1/255.
constexpr double ByteStep = 1.0 / 255.0;

// The byte vtkLookupTable stores for a channel value.
double Stored(double value) { return std::floor(value * 255.0 + 0.5) / 255.0; }

// Scheme numbers 0 .. 8 in order, named like the reference script's files.
const struct {
    const char* name;
    std::function<std::unique_ptr<LookupTable>()> make;
} maps[] = {
    {"Jet", [] { return std::make_unique<JetLUT>(); }},
    {"Grey", [] { return std::make_unique<GreyLUT>(); }},
    {"Copper", [] { return std::make_unique<CopperLUT>(); }},
    {"Gssi3", [] { return std::make_unique<Gssi3LUT>(); }},
    {"InvGrey", [] { return std::make_unique<InvGreyLUT>(); }},
    {"Hot", [] { return std::make_unique<HotLUT>(); }},
    {"Hsv", [] { return std::make_unique<HsvLUT>(); }},
    {"Pink", [] { return std::make_unique<PinkLUT>(); }},
    {"Bone", [] { return std::make_unique<BoneLUT>(); }},
};

// NumPy interpolates the control points in single precision; the table holds
// what VTK stores of each value.
TEST(LookupTable, EveryMapMatchesNumPyInterpolation) {
    // Holds the files the script writes, so it has to live until the last of them is read.
    const ScratchFolder scratch;
    ASSERT_TRUE(RunReference("lookup_tables_reference.py", scratch.Path()));
    for (const auto& map : maps) {
        const std::unique_ptr<LookupTable> lut = map.make();
        const std::vector<float> expected =
            ReadValues<float>(scratch.Path() / (std::string(map.name) + ".f32"));
        // Three floats per entry, 771 for a table of 257. A mismatch ends the test because the
        // loop below indexes the expected values by the table's own size.
        ASSERT_EQ(static_cast<std::size_t>(lut->table->GetNumberOfTableValues()) * 3, expected.size())
            << map.name;
        EXPECT_EQ(lut->table->GetTableRange()[0], 0.0) << map.name;
        EXPECT_EQ(lut->table->GetTableRange()[1], 65535.0) << map.name;
        // Both sides are whole bytes divided by 255, so the tolerance covers rounding alone: an
        // expected 0.5 becomes floor(128.0) / 255, about 0.50196.
        for (int i = 0; i < lut->table->GetNumberOfTableValues(); ++i) {
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(Entry(*lut, i, c), Stored(expected[i * 3 + c]), 1e-12)
                    << map.name << " entry " << i;
            ASSERT_EQ(Entry(*lut, i, 3), 1.0) << map.name << " entry " << i;
        }
    }
}

// The rows pick from maps by position, so reordering that list changes which table a row tests.
// Jet's blue rises from 0.5 at entry 0 to 1 at entry 32, which puts 0.75 at entry 16.
TEST(LookupTable, DesignedEntries) {
    const struct {
        const char* behaviour;
        std::function<std::unique_ptr<LookupTable>()> make;
        int entries;
        int index;
        double rgb[3];
    } cases[] = {
        {"Jet starts dark blue", maps[0].make, 257, 0, {0, 0, 0.5}},
        {"Jet halfway to its second point", maps[0].make, 257, 16, {0, 0, 0.75}},
        {"Jet's second point", maps[0].make, 257, 32, {0, 0, 1}},
        {"Jet ends dark red", maps[0].make, 257, 256, {0.5, 0, 0}},
        {"Hot's second point", maps[5].make, 256, 85, {1, 0, 0}},
        {"Hot ends white", maps[5].make, 256, 255, {1, 1, 1}},
        {"Grey's middle", maps[1].make, 257, 128, {0.5, 0.5, 0.5}},
        {"inverted grey starts white", maps[4].make, 257, 0, {1, 1, 1}},
        {"pink's first point", maps[7].make, 253, 0, {0.117851, 0, 0}},
        {"Hsv's size", maps[6].make, 253, 252, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<LookupTable> lut = c.make();
        EXPECT_EQ(lut->table->GetNumberOfTableValues(), c.entries) << c.behaviour;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(Entry(*lut, c.index, channel), c.rgb[channel], ByteStep / 2) << c.behaviour;
    }
}

// Contrast is the percentage of the full range kept around its middle, 32767.5. A contrast of 1
// leaves 327.675 on either side, so 32439.825 to 33095.175, and 0 puts both ends on the middle.
TEST(LookupTable, ContrastNarrowsAroundTheMiddle) {
    const struct {
        const char* behaviour;
        signed char contrast;
        double min, max;
        int readBack;
    } cases[] = {
        {"full scale", 100, 0.0, 65535.0, 100},
        {"narrowest useful", 1, 32439.825, 33095.175, 1},
        {"none", 0, 32767.5, 32767.5, 0},
    };
    for (const auto& c : cases) {
        JetLUT lut;
        lut.SetContrast(c.contrast);
        EXPECT_NEAR(lut.table->GetTableRange()[0], c.min, 1e-9) << c.behaviour;
        EXPECT_NEAR(lut.table->GetTableRange()[1], c.max, 1e-9) << c.behaviour;
        EXPECT_EQ(lut.GetContrast(), c.readBack) << c.behaviour;
    }
}

// Each setter moves its own end and leaves the other where it was: 50 percent of 65535 is 32767.5,
// and the later 20 percent puts the lower end at 13107.
TEST(LookupTable, RangePercentsMoveOneEnd) {
    GreyLUT lut;
    lut.SetContrast(100);
    lut.SetRangeMaxPercent(50);
    EXPECT_EQ(lut.table->GetTableRange()[0], 0.0);
    EXPECT_EQ(lut.table->GetTableRange()[1], 32767.5);
    EXPECT_EQ(lut.GetRangeMaxPercent(), 50);
    EXPECT_EQ(lut.GetRangeMinPercent(), 0);
    lut.SetRangeMinPercent(20);
    EXPECT_EQ(lut.table->GetTableRange()[0], 13107.0);
    EXPECT_EQ(lut.table->GetTableRange()[1], 32767.5);
    EXPECT_EQ(lut.GetRangeMinPercent(), 20);
}

TEST(LookupTable, ScanCoverageHasFourTranslucentGreys) {
    ScanCoverageLUT lut;
    ASSERT_EQ(lut.table->GetNumberOfTableValues(), 4);
    const double expected[4][4] = {
        {0, 0, 0, 0.5}, {0.33, 0.33, 0.33, 0.5}, {0.66, 0.66, 0.66, 0.5}, {1, 1, 1, 0}};
    // The fourth channel is included here because opacity differs between entries: the last one is
    // white with opacity 0, so it does not show at all.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(Entry(lut, i, c), expected[i][c], ByteStep / 2) << i << "," << c;
    EXPECT_EQ(lut.table->GetTableRange()[1], 65535.0);
}

} // namespace
