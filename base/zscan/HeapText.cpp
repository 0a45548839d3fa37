#include "base/zscan/HeapText.h"

#include "base/scan/ScanFileLimits.h"

#include <H5Cpp.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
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

// Where HDF5 finds a heap collection and how it sizes its fields.
struct FileLayout {
    int descriptor = -1;
    std::uint64_t fileBytes = 0;
    std::uint64_t base = 0; // addresses count from the superblock, behind the user block
    std::size_t addressBytes = 0;
    std::size_t lengthBytes = 0;
};

FileLayout LayoutOf(hid_t file, const std::string& what) {
    FileLayout layout;
    const Handle<H5Pclose> creation(H5Fget_create_plist(file));
    hsize_t base = 0;
    void* handle = nullptr;
    struct stat status {};
    if (creation.id < 0 || H5Pget_sizes(creation.id, &layout.addressBytes, &layout.lengthBytes) < 0 ||
        H5Pget_userblock(creation.id, &base) < 0 || H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 ||
        handle == nullptr || fstat(layout.descriptor = *static_cast<int*>(handle), &status) != 0)
        throw H5::DataTypeIException("CheckHeapText", "cannot reach the file of " + what);
    layout.base = base;
    layout.fileBytes = static_cast<std::uint64_t>(status.st_size);
    if (layout.addressBytes > 8 || layout.lengthBytes > 8)
        throw H5::DataTypeIException("CheckHeapText",
                                     "the file of " + what + " has unsupported address sizes");
    return layout;
}

std::vector<std::uint8_t> ReadAt(const FileLayout& layout, std::uint64_t position, std::uint64_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t read = pread(layout.descriptor, buffer.data() + done, buffer.size() - done,
                                   static_cast<off_t>(position + done));
        if (read <= 0)
            return {};
        done += static_cast<std::size_t>(read);
    }
    return buffer;
}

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
    const FileLayout layout = LayoutOf(file.id, what);

    // The stored form: the text's length, the collection's address, the
    // object's index in the collection.
    std::vector<std::uint8_t> stored(4 + layout.addressBytes + 4);
    H5::DataType storedType(H5T_OPAQUE, stored.size());
    storedType.setTag(StoredReferenceTag);
    readStored(storedType, stored.data());
    const std::span<const std::uint8_t> bytes(stored);
    const std::uint64_t length = LittleEndian(bytes.first(4));
    const std::uint64_t address = LittleEndian(bytes.subspan(4, layout.addressBytes));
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
    const std::size_t headerBytes = 8 + layout.lengthBytes;
    if (address > layout.fileBytes || layout.base > layout.fileBytes - address ||
        headerBytes > layout.fileBytes - layout.base - address)
        Damaged(what);
    const std::uint64_t position = layout.base + address;
    const std::vector<std::uint8_t> header = ReadAt(layout, position, headerBytes);
    if (header.size() != headerBytes || std::memcmp(header.data(), "GCOL\1", 5) != 0)
        Damaged(what);
    const std::uint64_t collectionBytes = LittleEndian(std::span(header).subspan(8, layout.lengthBytes));
    if (collectionBytes < headerBytes || collectionBytes > Limits::HeapCollectionBytes ||
        collectionBytes > layout.fileBytes - position)
        Damaged(what);
    const std::vector<std::uint8_t> collection = ReadAt(layout, position, collectionBytes);
    if (collection.size() != collectionBytes ||
        !HoldsObject(collection, headerBytes, layout.lengthBytes, index, length))
        Damaged(what);
}

} // namespace HDF
