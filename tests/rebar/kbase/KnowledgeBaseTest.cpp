#include "rebar/records/KnowledgeBase.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kbase/MR50_KB_Converter.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/RecordFields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace MR50 = VKF::KnowledgeMR50;
namespace MT40 = VKF::KnowledgeMT40;
using VKF::RecordFields::Load;

std::vector<std::uint8_t> SourceWithCounts(std::uint8_t diameters, std::uint8_t depths) {
    std::vector<std::uint8_t> source(MT40::kSize, 0);
    std::memcpy(source.data(), "MT40:TEST", 9);
    std::memcpy(source.data() + MT40::kLabel, "2003-01-01 AB", 13);
    source[MT40::kDiameterCount] = diameters;
    source[MT40::kDepthCount] = depths;
    return source;
}

const std::array<float, MIREL::MR50_KB_Converter::kFactorCount> kUnitFactors = [] {
    std::array<float, MIREL::MR50_KB_Converter::kFactorCount> factors{};
    factors.fill(1.0f);
    return factors;
}();

TEST(MR50KBConverterTest, CountsAreHeldToTheRoomOfBothLayouts) {
    struct Case {
        std::uint8_t diameters, depths;
        std::uint8_t wantDiameters, wantDepths;
        bool converted;
    };
    const Case cases[] = {
        {14, 20, 12, 16, true}, {11, 15, 11, 15, true}, {0, 10, 0, 10, false}, {5, 0, 5, 0, false}};
    for (const Case& c : cases) {
        const auto source = SourceWithCounts(c.diameters, c.depths);
        std::vector<std::uint8_t> out(MR50::kSize, 0xAB);
        EXPECT_EQ(MIREL::MR50_KB_Converter().Convert(out.data(), source.data(), kUnitFactors.data()),
                  c.converted);
        EXPECT_EQ(out[MR50::kDiameterCount], c.wantDiameters);
        EXPECT_EQ(out[MR50::kDepthCount], c.wantDepths);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), 9), "MT40:TEST");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + MR50::kLabel)), "2003-01-01 AB");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + MR50::kTypeTag), 4), "MT40");
        EXPECT_EQ(out[MR50::kConvertedMark], 99);
        EXPECT_EQ(out[MR50::kSize - 1], 0) << "every byte of the destination is rewritten";
    }
}

TEST(MR50KBConverterTest, NamesKeepSevenCharacters) {
    auto source = SourceWithCounts(1, 1);
    std::memcpy(source.data() + MT40::kDiameterNames, "12345678", 8);
    std::vector<std::uint8_t> out(MR50::kSize);
    MIREL::MR50_KB_Converter().Convert(out.data(), source.data(), kUnitFactors.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + MR50::kDiameterNames)), "1234567");
}

TEST(BuiltInKnowledgeBaseTest, TheTwelfthDiameterAndTwentiethDepthAreEmpty) {
    for (const std::uint8_t* base :
         {MIREL::BuiltInKnowledgeBase::Default(), MIREL::BuiltInKnowledgeBase::Older()}) {
        EXPECT_EQ(base[MR50::kDiameterCount], 11);
        EXPECT_EQ(base[MR50::kDepthCount], 19);
        EXPECT_EQ(Load<float>(base, MR50::kDiameters + 4 * 11), 0.0f);
        EXPECT_EQ(Load<float>(base, MR50::kDepths + 4 * 19), 0.0f);
        EXPECT_EQ(Load<float>(base, MR50::CellOffset(MR50::kTableA, 6, 11, 0)), 0.0f);
        EXPECT_EQ(Load<float>(base, MR50::CellOffset(MR50::kTableB, 0, 0, 19)), 0.0f);
    }
}

TEST(DefaultCalibrationTest, IsTheResetRecord) {
    const std::uint8_t* record = MIREL::DefaultCalibrationRecord();
    EXPECT_EQ(record[VKF::ERDCalibration_MR50::kCalibrated], 0);
    EXPECT_EQ(record[VKF::ERDCalibration_MR50::kDiameterCode], 254);
    EXPECT_EQ(record[VKF::ERDCalibration_MR50::kDirection], 0);
    EXPECT_EQ(Load<float>(record, VKF::ERDCalibration_MR50::kCover), 0.0f);
    for (std::size_t c = 0; c < VKF::ERDCalibration_MR50::kChannels; ++c) {
        const std::size_t at = VKF::ERDCalibration_MR50::kChannelGains + 16 * c;
        EXPECT_EQ(Load<float>(record, at), 1.0f);
        EXPECT_EQ(Load<float>(record, at + 4), 0.0f);
        EXPECT_EQ(Load<float>(record, at + 8), 1.0f);
        EXPECT_EQ(Load<float>(record, at + 12), 0.0f);
    }
}

} // namespace
