/*
 * Turns numeric ids into new tag nodes and raw-data records. Tables of function pointers make the
 * choice: one indexed by tag id, one by scan kind, and one by extended kind and then sub-index.
 * CreateTag and CreateRawData check the range, pick a creator and call it, or return null when
 * there is none. CreateRawData does not fall back to RDOpaque by itself; that takes a separate
 * call to CreateOpaqueRawData. The tables do not change once built.
 */
#include "rebar/factory/VKF_Library.h"

#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/ERDSoundHolder.h"
#include "rebar/records/KnowledgeRecords.h"
#include "rebar/records/MarkerRecords.h"
#include "rebar/records/ObjectRecords.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/records/RDOpaque.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_Flag.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_POINTSPERMILLIMETER.h"
#include "rebar/tags/XT_QS_TRIGGER.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace VKF {

namespace {

using TagCreator = std::unique_ptr<VKF_Node> (*)();
using RecordCreator = std::unique_ptr<ARAWDATA> (*)();

// Gives each tag class a function of one common signature, so that its address fits the table. The
// node comes back as its base class and belongs to the caller.
template <typename Tag> std::unique_ptr<VKF_Node> MakeTag() { return std::make_unique<Tag>(); }
template <typename Record> std::unique_ptr<ARAWDATA> MakeRecord() { return std::make_unique<Record>(); }

// Indexed by tag id - 254; an empty entry is an id without a node class.
constexpr std::size_t kTagCount = VKF_Library::kLastTagId - VKF_Library::kFirstTagId + 1;
// The table has 54 slots, for ids 254 to 307. It is built on the first call and shared afterwards;
// if several threads arrive at once, the language lets one build it while the others wait.
const std::array<TagCreator, kTagCount>& TagCreators() {
    static const std::array<TagCreator, kTagCount> creators = [] {
        // The braces set all slots to null, and CreateTag relies on null for an id that the list
        // leaves out.
        std::array<TagCreator, kTagCount> table{};
        // Ids 271 and 305 have no class.
        for (const auto& [id, create] : std::initializer_list<std::pair<std::uint16_t, TagCreator>>{
                 {XT_SCANTYPE::kTagId, MakeTag<XT_SCANTYPE>},
                 {XT_SUBFILETYPE::kTagId, MakeTag<XT_SUBFILETYPE>},
                 {XT_SCANNERMODEL::kTagId, MakeTag<XT_SCANNERMODEL>},
                 {XT_DEVICE_SERIALNUM::kTagId, MakeTag<XT_DEVICE_SERIALNUM>},
                 {XT_SCANLENGTH::kTagId, MakeTag<XT_SCANLENGTH>},
                 {XT_SCANHEIGHT::kTagId, MakeTag<XT_SCANHEIGHT>},
                 {XT_POINTSPERMILLIMETER::kTagId, MakeTag<XT_POINTSPERMILLIMETER>},
                 {XT_COVERAGERANGE::kTagId, MakeTag<XT_COVERAGERANGE>},
                 {XT_XPOSITION::kTagId, MakeTag<XT_XPOSITION>},
                 {XT_YPOSITION::kTagId, MakeTag<XT_YPOSITION>},
                 {XT_SCANDIRECTION::kTagId, MakeTag<XT_SCANDIRECTION>},
                 {XT_SCANORIGIN::kTagId, MakeTag<XT_SCANORIGIN>},
                 {XT_BLOCK_ROW_COUNT::kTagId, MakeTag<XT_BLOCK_ROW_COUNT>},
                 {XT_BLOCK_COLUMN_COUNT::kTagId, MakeTag<XT_BLOCK_COLUMN_COUNT>},
                 {XT_BLOCK_ROW::kTagId, MakeTag<XT_BLOCK_ROW>},
                 {XT_BLOCK_COLUMN::kTagId, MakeTag<XT_BLOCK_COLUMN>},
                 {XT_SCANNUMBER::kTagId, MakeTag<XT_SCANNUMBER>},
                 {XT_CHARSET::kTagId, MakeTag<XT_CHARSET>},
                 {XT_DOCUMENTNAME::kTagId, MakeTag<XT_DOCUMENTNAME>},
                 {XT_DESCRIPTION::kTagId, MakeTag<XT_DESCRIPTION>},
                 {XT_SOFTWARE::kTagId, MakeTag<XT_SOFTWARE>},
                 {XT_VERSION::kTagId, MakeTag<XT_VERSION>},
                 {XT_AUTHOR::kTagId, MakeTag<XT_AUTHOR>},
                 {XT_COPYRIGHT::kTagId, MakeTag<XT_COPYRIGHT>},
                 {XT_DATETIME::kTagId, MakeTag<XT_DATETIME>},
                 {XT_OPERATOR::kTagId, MakeTag<XT_OPERATOR>},
                 {XT_CUSTOMER::kTagId, MakeTag<XT_CUSTOMER>},
                 {XT_LOCATION::kTagId, MakeTag<XT_LOCATION>},
                 {XT_COMMENT::kTagId, MakeTag<XT_COMMENT>},
                 {XT_PROJECT::kTagId, MakeTag<XT_PROJECT>},
                 {XT_PROJECTFOLDER::kTagId, MakeTag<XT_PROJECTFOLDER>},
                 {XT_RESOLUTIONUNIT::kTagId, MakeTag<XT_RESOLUTIONUNIT>},
                 {XT_RAWDATA::kTagId, MakeTag<XT_RAWDATA>},
                 {XT_DIAMETERINDEX::kTagId, MakeTag<XT_DIAMETERINDEX>},
                 {XT_DIAMETERINDEX_USE::kTagId, MakeTag<XT_DIAMETERINDEX_USE>},
                 {XT_PHOTOMETRIC::kTagId, MakeTag<XT_PHOTOMETRIC>},
                 {XT_THRESHOLDING::kTagId, MakeTag<XT_THRESHOLDING>},
                 {XT_FILLORDER::kTagId, MakeTag<XT_FILLORDER>},
                 {XT_PLANARCONFIG::kTagId, MakeTag<XT_PLANARCONFIG>},
                 {XT_THUMBNAILTYPE::kTagId, MakeTag<XT_THUMBNAILTYPE>},
                 {XT_PREVIEWTYPE::kTagId, MakeTag<XT_PREVIEWTYPE>},
                 {XT_SOUNDTYPE::kTagId, MakeTag<XT_SOUNDTYPE>},
                 {XT_IRESULT_TYPES::kTagId, MakeTag<XT_IRESULT_TYPES>},
                 {XT_IRESULT_WORK_DONE::kTagId, MakeTag<XT_IRESULT_WORK_DONE>},
                 {XT_OVERLAY::kTagId, MakeTag<XT_OVERLAY>},
                 {XT_CALIBRATION_TYPES::kTagId, MakeTag<XT_CALIBRATION_TYPES>},
                 {XT_CALIBRATION_USE::kTagId, MakeTag<XT_CALIBRATION_USE>},
                 {XT_KNOWLEDGEBASE_TYPES::kTagId, MakeTag<XT_KNOWLEDGEBASE_TYPES>},
                 {XT_KNOWLEDGEBASE_USE::kTagId, MakeTag<XT_KNOWLEDGEBASE_USE>},
                 {XT_MARKER_TYPES::kTagId, MakeTag<XT_MARKER_TYPES>},
                 {XT_QS_TRIGGER::kTagId, MakeTag<XT_QS_TRIGGER>},
                 {XT_QS_CUTOFF::kTagId, MakeTag<XT_QS_CUTOFF>},
             }) {
            // Placing each entry by its class's own kTagId makes the order of the list irrelevant.
            // The index is not checked here, so a new class needs an id from 254 to 307, and of
            // two equal ids the later entry would win.
            table[id - VKF_Library::kFirstTagId] = create;
        }
        return table;
    }();
    return creators;
}

// The scan records, kinds 1 to 7, whatever their sub-index.
constexpr std::uint32_t kScanKindCount = 7;
// The index is the kind minus 1, so the order matters: kind 5 takes the fifth entry, RDQuickScan.
// A new scan kind needs kScanKindCount raised as well.
const std::array<RecordCreator, kScanKindCount> kScanRecordCreators{
    MakeRecord<RDImageScanClassic>, MakeRecord<RDQuickScanClassic>, MakeRecord<RDQSXClassic>,
    MakeRecord<RDImageScan>,        MakeRecord<RDQuickScan>,        MakeRecord<RDBlockScan>,
    MakeRecord<RDBlockScanTest>,
};

// The extended records, kinds 1024 to 1035, by sub-index within a range.
struct ExtendedRecordRow {
    // Both bounds are inclusive, and creators[0] belongs to firstSubIndex, not to sub-index 0.
    std::uint16_t firstSubIndex;
    std::uint16_t lastSubIndex;
    // A range can span at most three sub-indices, the size of this array; entries not given are
    // null.
    std::array<RecordCreator, 3> creators;
};
constexpr std::uint32_t kFirstExtendedKind = 1024;
// The row number is the kind minus 1024, so the rows without a record must stay as placeholders or
// the later kinds would shift. Such a row lets sub-index 0 through, but its creator is null and so
// is the result.
const std::array<ExtendedRecordRow, 12> kExtendedRecordRows{{
    {0, 0, {}}, // 1024: none
    {1, 1, {MakeRecord<ERDSoundHolder>}},
    {1, 2, {MakeRecord<ERDThumbnail_IS>, MakeRecord<ERDThumbnail_QS>}},
    {1, 2, {MakeRecord<ERDPreview_IS>, MakeRecord<ERDPreview_QS>}},
    {1, 2, {MakeRecord<ERDResult_Area>, MakeRecord<ERDResult_Line>}},
    {1, 2, {MakeRecord<ERDCalibration_MT40>, MakeRecord<ERDCalibration_MR50>}},
    {1, 2, {MakeRecord<ERDKnowledge_MT40>, MakeRecord<ERDKnowledge_MR50>}},
    {0, 0, {}}, // 1031: none
    {1, 3, {MakeRecord<ERDMarker_Generic>, MakeRecord<ERDMarker_Line>, MakeRecord<ERDMarker_Area>}},
    {0, 0, {MakeRecord<ERDObject>}},
    {1, 1, {MakeRecord<ERDRecording_Area>}},
    {0, 0, {MakeRecord<ERDUndefined>}},
}};

} // namespace

// Null stands both for an id outside the table and for one inside it without a class, so the
// caller has to test the result.
std::unique_ptr<VKF_Node> VKF_Library::CreateTag(std::uint32_t tagId) {
    // Checked before the subtraction: tagId is unsigned, and 253 - 254 would wrap to a huge index.
    if (tagId < kFirstTagId || tagId > kLastTagId) {
        return nullptr;
    }
    const TagCreator create = TagCreators()[tagId - kFirstTagId];
    return create ? create() : nullptr;
}

// The creator stays null until a table supplies one, so an unknown kind, such as 8 to 1023, and a
// sub-index outside its row end in the same null return.
std::unique_ptr<ARAWDATA> VKF_Library::CreateRawData(std::uint32_t kind, std::uint32_t subIndex) {
    RecordCreator create = nullptr;
    // Kind 0 must be kept out because kind - 1 would wrap. The sub-index is ignored for these
    // kinds.
    if (kind >= 1 && kind <= kScanKindCount) {
        create = kScanRecordCreators[kind - 1];
    } else if (kind >= kFirstExtendedKind && kind < kFirstExtendedKind + kExtendedRecordRows.size()) {
        const ExtendedRecordRow& row = kExtendedRecordRows[kind - kFirstExtendedKind];
        // Kind 1028 with sub-index 2 takes row 4 and creators[2 - 1], an ERDResult_Line; sub-index
        // 3 leaves the creator null.
        if (subIndex >= row.firstSubIndex && subIndex <= row.lastSubIndex) {
            create = row.creators[subIndex - row.firstSubIndex];
        }
    }
    return create ? create() : nullptr;
}

// Takes any kind, even one that CreateRawData has a class for, and does not return null. Only the
// low 16 bits of both numbers are passed on, so 65537 arrives as 1.
std::unique_ptr<ARAWDATA> VKF_Library::CreateOpaqueRawData(std::uint32_t kind, std::uint32_t subIndex) {
    return std::make_unique<RDOpaque>(static_cast<std::uint16_t>(kind), static_cast<std::uint16_t>(subIndex));
}

} // namespace VKF
