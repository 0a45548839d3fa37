#include "base/zscan/HeapText.h"

#include "base/scan/ScanFileLimits.h"
#include "base/zscan/StoredFile.h"

#include <H5Cpp.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

namespace HDF {
namespace {

constexpr char StoredReferenceTag[] = "KD700PCSW stored heap reference";

// HDF5 converts a variable-length string only by reading its heap object.
// This conversion to an opaque type of the stored size leaves the stored
// bytes (length and heap reference) as they are, so they can be checked
// before that read.
herr_t KeepStoredBytes(hid_t source, hid_t target, H5T_cdata_t* data, std::size_t, std::size_t, std::size_t,
                       void*, void*, hid_t) {
    switch (data->command) {
    case H5T_CONV_INIT: {
        if (H5Tis_variable_str(source) <= 0 || H5Tget_class(target) != H5T_OPAQUE)
            return -1;
        char* tag = H5Tget_tag(target);
        const bool ours = tag != nullptr && std::strcmp(tag, StoredReferenceTag) == 0;
        H5free_memory(tag);
        data->need_bkg = H5T_BKG_NO;
        return ours ? 0 : -1;
    }
    case H5T_CONV_CONV:
        return H5Tget_size(source) == H5Tget_size(target) ? 0 : -1;
    default:
        return 0;
    }
}

void RegisterStoredReferenceConversion() {
    static std::once_flag once;
    std::call_once(once, [] {
        H5::StrType text(H5::PredType::C_S1, H5T_VARIABLE);
        H5::DataType stored(H5T_OPAQUE, 1);
        stored.setTag(StoredReferenceTag);
        H5Tregister(H5T_PERS_SOFT, StoredReferenceTag, text.getId(), stored.getId(), KeepStoredBytes);
    });
}

// An identifier of the C interface, closed with it.
template <herr_t (*Close)(hid_t)> struct Handle {
    explicit Handle(hid_t value) : id(value) {}
    ~Handle() {
        if (id >= 0)
            Close(id);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    hid_t id;
};

// Walks the collection's objects as HDF5 does and reports whether the walk
// ends within the collection, every step moves on, and object `index` is
// there with exactly `length` bytes.
bool HoldsObject(std::span<const std::uint8_t> collection, std::size_t headerBytes, std::size_t lengthBytes,
                 std::uint64_t index, std::uint64_t length) {
    const std::size_t objectHeaderBytes = 8 + lengthBytes; // index, references, reserved, size
    bool found = false;
    std::uint64_t at = headerBytes;
    while (at < collection.size()) {
        const std::uint64_t left = collection.size() - at;
        if (left < objectHeaderBytes)
            break; // too small for an object: free space, as HDF5 reads it
        const std::uint64_t objectIndex = LittleEndian(collection.subspan(at, 2));
        const std::uint64_t size = LittleEndian(collection.subspan(at + 8, lengthBytes));
        if (size > left)
            return false;
        // Index 0 is the free space, whose size counts its own header.
        const std::uint64_t step = objectIndex == 0 ? size : objectHeaderBytes + (size + 7) / 8 * 8;
        if (step == 0 || step > left)
            return false;
        if (objectIndex == index) {
            if (found || size != length || objectHeaderBytes + size > left)
                return false;
            found = true;
        }
        at += step;
    }
    return found;
}

[[noreturn]] void Damaged(const std::string& what) {
    throw H5::DataTypeIException("CheckHeapText", what + " refers to a damaged global heap");
}

} // namespace

void CheckHeapText(hid_t object, const std::string& what,
                   const std::function<void(const H5::DataType& type, void* buffer)>& readStored) {
    RegisterStoredReferenceConversion();
    const Handle<H5Fclose> file(H5Iget_file_id(object));
    if (file.id < 0)
        throw H5::DataTypeIException("CheckHeapText", "cannot reach the file of " + what);
    const StoredFile layout(file.id, what);

    // The stored form: the text's length, the collection's address, the
    // object's index in the collection.
    std::vector<std::uint8_t> stored(4 + layout.AddressBytes() + 4);
    H5::DataType storedType(H5T_OPAQUE, stored.size());
    storedType.setTag(StoredReferenceTag);
    readStored(storedType, stored.data());
    const std::span<const std::uint8_t> bytes(stored);
    const std::uint64_t length = LittleEndian(bytes.first(4));
    const std::uint64_t address = LittleEndian(bytes.subspan(4, layout.AddressBytes()));
    const std::uint64_t index = LittleEndian(bytes.last(4));
    if (address == 0)
        return; // no heap object: HDF5 reads the null text without the heap
    if (index == 0)
        Damaged(what); // index 0 is the collection's free space
    if (length > Limits::TextBytes)
        throw H5::DataTypeIException("CheckHeapText", what + " declares a text of " + std::to_string(length) +
                                                          " bytes, more than " +
                                                          std::to_string(Limits::TextBytes));

    // Collection header: "GCOL", version 1, three reserved bytes, its size.
    const std::size_t headerBytes = 8 + layout.LengthBytes();
    if (address > layout.Size() || layout.Base() > layout.Size() - address ||
        headerBytes > layout.Size() - layout.Base() - address)
        Damaged(what);
    const std::uint64_t position = layout.Base() + address;
    const std::vector<std::uint8_t> header = layout.ReadAt(position, headerBytes);
    if (header.size() != headerBytes || std::memcmp(header.data(), "GCOL\1", 5) != 0)
        Damaged(what);
    const std::uint64_t collectionBytes = LittleEndian(std::span(header).subspan(8, layout.LengthBytes()));
    if (collectionBytes < headerBytes || collectionBytes > Limits::HeapCollectionBytes ||
        collectionBytes > layout.Size() - position)
        Damaged(what);
    const std::vector<std::uint8_t> collection = layout.ReadAt(position, collectionBytes);
    if (collection.size() != collectionBytes ||
        !HoldsObject(collection, headerBytes, layout.LengthBytes(), index, length))
        Damaged(what);
}

} // namespace HDF
