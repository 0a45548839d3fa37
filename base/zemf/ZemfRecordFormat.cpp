#include "base/zemf/ZemfRecordFormat.h"

namespace HDF {

namespace {
constexpr ZemfRecordFormat Formats[] = {
    {RecordLayout::Bytes2464, 2464, false, 6, 100},  {RecordLayout::Bytes2468, 2468, true, 6, 200},
    {RecordLayout::Bytes4084, 4084, false, 10, 100}, {RecordLayout::Bytes4088, 4088, true, 10, 200},
    {RecordLayout::Bytes4096, 4096, false, 10, 100}, {RecordLayout::Bytes4100, 4100, true, 10, 200},
};
} // namespace

const ZemfRecordFormat& ZemfRecordFormat::Of(RecordLayout layout) {
    return Formats[static_cast<int>(layout)];
}

const ZemfRecordFormat& ZemfRecordFormat::Select(ZemfFileVersion version, HDF::ScanKind kind) {
    const bool quick = kind == HDF::QuickScan;
    switch (version) {
    case ZemfFileVersion::V0_1_0_2:
        return Of(quick ? RecordLayout::Bytes4084 : RecordLayout::Bytes4088);
    case ZemfFileVersion::V0_2_0_3:
        return Of(quick ? RecordLayout::Bytes2464 : RecordLayout::Bytes2468);
    default:
        return Of(quick ? RecordLayout::Bytes4096 : RecordLayout::Bytes4100);
    }
}

} // namespace HDF
