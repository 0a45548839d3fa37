/*
 * Builds two knowledge-base blocks in memory from compiled-in tables and hands out raw pointers to
 * them and to a calibration record. MakeBase lays out texts, counts, axes and two value tables at
 * the offsets given by KB, with StoreTable writing the cells. Each block is built once, on first
 * request, and lasts until the program ends, so callers must not free it.
 */
#include "rebar/kbase/BuiltInKnowledgeBase.h"

#include "rebar/kbase/SyntheticKnowledgeTables.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"

#include <array>
#include <cstring>

namespace MIREL {

namespace {

namespace KB = VKF::KnowledgeMR50;
namespace Tables = SyntheticKnowledgeTables;
using Block = std::array<std::uint8_t, KB::kSize>;
using Table = float[Tables::kChannels][Tables::kDiameters][Tables::kDepths];

constexpr const char* kName = "MR50:DIN-488";
constexpr float kDiameters[Tables::kDiameters] = {6, 8, 10, 12, 14, 16, 20, 25, 28, 30, 36};
constexpr const char* kDiameterNames[Tables::kDiameters] = {"6mm",  "8mm",  "10mm", "12mm", "14mm", "16mm",
                                                            "20mm", "25mm", "28mm", "30mm", "36mm"};
constexpr float kDepths[Tables::kDepths] = {5,  10, 15, 20, 25,  30,  35,  40,  45, 50,
                                            60, 70, 80, 90, 100, 115, 130, 150, 170};

// The cell address comes from CellOffset alone, with table choosing between the two value tables
// of the block.
void StoreTable(Block& block, std::size_t table, const Table& values) {
    for (std::size_t c = 0; c < Tables::kChannels; ++c)
        for (std::size_t j = 0; j < Tables::kDiameters; ++j)
            for (std::size_t k = 0; k < Tables::kDepths; ++k)
                VKF::RecordFields::Store(block.data(), KB::CellOffset(table, c, j, k), values[c][j][k]);
}

Block MakeBase(const char* label, const Table& a, const Table& b) {
    // Zeroed first, because the texts are copied without their terminators and the bytes not
    // written must have a fixed value.
    Block block{};
    std::memcpy(block.data() + KB::kName, kName, std::strlen(kName));
    std::memcpy(block.data() + KB::kLabel, label, std::strlen(label));
    block[KB::kDiameterCount] = Tables::kDiameters;
    block[KB::kDepthCount] = Tables::kDepths;
    std::memcpy(block.data() + KB::kTypeTag, "NONE", 4);
    for (std::size_t j = 0; j < Tables::kDiameters; ++j) {
        std::memcpy(block.data() + KB::kDiameterNames + KB::kDiameterNameSize * j, kDiameterNames[j],
                    std::strlen(kDiameterNames[j]));
        // Values lie 4 bytes apart: j = 2 stores 10 at kDiameters + 8. The name with the same
        // index must describe the same diameter.
        VKF::RecordFields::Store(block.data(), KB::kDiameters + 4 * j, kDiameters[j]);
    }
    for (std::size_t k = 0; k < Tables::kDepths; ++k)
        VKF::RecordFields::Store(block.data(), KB::kDepths + 4 * k, kDepths[k]);
    StoreTable(block, KB::kTableA, a);
    StoreTable(block, KB::kTableB, b);
    return block;
}

} // namespace

const std::uint8_t* BuiltInKnowledgeBase::Default() {
    static const Block block = MakeBase("2004-07-27 HW", Tables::kDefaultA, Tables::kDefaultB);
    return block.data();
}

const std::uint8_t* BuiltInKnowledgeBase::Older() {
    static const Block block = MakeBase("2004-03-31 HW", Tables::kOlderA, Tables::kOlderB);
    return block.data();
}

const std::uint8_t* DefaultCalibrationRecord() {
    // Static, so that the record outlives the call that hands out its pointer.
    static const VKF::ERDCalibration_MR50 record; // constructed in its reset state
    return record.Get();
}

} // namespace MIREL
