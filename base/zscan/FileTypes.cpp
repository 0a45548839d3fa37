#include "base/zscan/FileTypes.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/ScanFileLimits.h"
#include "base/scan/SensorRecords.h"
#include "base/scan/StoredData.h"

#include <H5Cpp.h>

#include <array>
#include <cstdint>

namespace HDF {
namespace {
// Byte offsets of the oldest format's "Properties" records.
constexpr std::size_t ScanPropertiesSize = 44;
constexpr std::size_t ScanDateTimeBytes = 32;
constexpr std::size_t ScanNumberOffset = 32;
constexpr std::size_t StartPointOffset = 36;
constexpr std::size_t SweepPropertiesSize = 36;
constexpr std::size_t StartTimeOffset = 16;
constexpr std::size_t DurationOffset = 32;

H5::StrType CString(std::size_t bytes) { return H5::StrType(H5::PredType::C_S1, bytes); }

// Closes a datatype id on every path.
class TypeId {
public:
    explicit TypeId(hid_t id) : id_(id) {}
    ~TypeId() {
        if (id_ >= 0)
            H5Tclose(id_);
    }
    TypeId(const TypeId&) = delete;
    TypeId& operator=(const TypeId&) = delete;
    hid_t Get() const { return id_; }

private:
    hid_t id_;
};

// Whether every member of the compound type lies inside its record, nested
// compounds included. HDF5 converts by these offsets without checking them.
bool MembersInside(hid_t type) {
    const std::uint64_t size = H5Tget_size(type);
    const int members = H5Tget_nmembers(type);
    if (size == 0 || members < 0)
        return false;
    for (int i = 0; i < members; ++i) {
        const TypeId member(H5Tget_member_type(type, static_cast<unsigned>(i)));
        if (member.Get() < 0)
            return false;
        const std::uint64_t offset = H5Tget_member_offset(type, static_cast<unsigned>(i));
        const std::uint64_t memberSize = H5Tget_size(member.Get());
        if (memberSize == 0 || offset > size || memberSize > size - offset)
            return false;
        if (H5Tget_class(member.Get()) == H5T_COMPOUND && !MembersInside(member.Get()))
            return false;
    }
    return true;
}
} // namespace

std::string SweepGroupName(std::size_t index) { return std::to_string(index + 1); }

H5::CompType CreateSensorTempType() {
    H5::CompType type(sizeof(SensorTemp));
    type.insertMember("Temp_Delay", HOFFSET(SensorTemp, Temp_Delay), H5::PredType::NATIVE_FLOAT);
    type.insertMember("Temp_Board", HOFFSET(SensorTemp, Temp_Board), H5::PredType::NATIVE_FLOAT);
    type.insertMember("SampleTimeActual", HOFFSET(SensorTemp, SampleTimeActual), H5::PredType::NATIVE_FLOAT);
    return type;
}

H5::CompType CreateSensorEMType() {
    H5::CompType type(sizeof(SensorEM));
    type.insertMember("Status", HOFFSET(SensorEM, Status), H5::PredType::NATIVE_UINT32);
    // The twenty signed values follow Status without gaps, in this order.
    static const std::array<const char*, 20> names = {"S1_X_re", "S1_X_im", "S1_Z_re", "S1_Z_im", "S2_X_re",
                                                      "S2_X_im", "S2_Z_re", "S2_Z_im", "S3_X_re", "S3_X_im",
                                                      "S3_Z_re", "S3_Z_im", "S4_X_re", "S4_X_im", "T_X1Z1",
                                                      "T_Z1X2",  "T_X2Z2",  "T_Z2X3",  "T_X3Z3",  "T_Z3X4"};
    static_assert(offsetof(SensorEM, T_Z3X4) == offsetof(SensorEM, S1_X_re) + 19 * sizeof(std::int32_t));
    for (std::size_t i = 0; i < names.size(); ++i)
        type.insertMember(names[i], offsetof(SensorEM, S1_X_re) + i * sizeof(std::int32_t),
                          H5::PredType::NATIVE_INT32);
    return type;
}

H5::CompType CreateScanPropertiesType() {
    H5::EnumType corner(H5::PredType::NATIVE_INT32);
    static const std::array<const char*, 4> corners = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(corners.size()); ++value)
        corner.insert(corners[value], &value);
    H5::CompType type(ScanPropertiesSize);
    type.insertMember("DateTime", 0, CString(ScanDateTimeBytes));
    type.insertMember("ScanNumber", ScanNumberOffset, H5::PredType::NATIVE_UINT32);
    type.insertMember("StartPoint", StartPointOffset, corner);
    type.insertMember("Permittivity", ScanPermittivityOffset, H5::PredType::NATIVE_FLOAT);
    return type;
}

H5::CompType CreateSweepPropertiesType() {
    H5::CompType type(SweepPropertiesSize);
    type.insertMember("ScanDirection", 0, CString(SweepDirectionBytes));
    type.insertMember("StartTime", StartTimeOffset, CString(SweepDirectionBytes));
    type.insertMember("Duration", DurationOffset, H5::PredType::NATIVE_UINT32);
    return type;
}

void CheckRecordType(const H5::DataSet& dataset, std::size_t recordSize) {
    const TypeId type(H5Dget_type(dataset.getId()));
    if (type.Get() < 0 || H5Tget_class(type.Get()) != H5T_COMPOUND || H5Tget_size(type.Get()) != recordSize ||
        !MembersInside(type.Get()))
        throw InvalidHdfFileException("Records of dataset \"" + dataset.getObjName() + "\" are not " +
                                      std::to_string(recordSize) + "-byte records of the scan file layout");
}

void ReadFirstRecord(const H5::DataSet& dataset, const H5::CompType& type, void* record) {
    CheckRecordType(dataset, type.getSize());
    Limits::CheckStorage(dataset);
    H5::DataSpace file = dataset.getSpace();
    if (file.getSimpleExtentNdims() != 1 || file.getSimpleExtentNpoints() < 1)
        throw H5::DataSetIException("ReadFirstRecord", "no record in a one-dimensional dataset");
    const hsize_t one = 1;
    const hsize_t start = 0;
    file.selectHyperslab(H5S_SELECT_SET, &one, &start);
    ReadStoredData(dataset, type, record, file);
}

} // namespace HDF
