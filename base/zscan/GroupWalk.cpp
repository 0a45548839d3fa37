#include "base/zscan/GroupWalk.h"

#include "base/zscan/StoredFile.h"

#include <H5Cpp.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace HDF {
namespace {
// A scan file holds a few hundred objects in some kilobytes of structure; a
// walk past either ceiling is a damaged file.
constexpr std::uint64_t MaxObjects = 1 << 16;
constexpr std::uint64_t MaxBytes = std::uint64_t{64} << 20;
// Local heap of a group's names: a few hundred bytes in a scan file.
constexpr std::uint64_t MaxHeapBytes = std::uint64_t{16} << 20;
// Groups inside groups: a scan file nests five deep; the walk recurses.
constexpr int MaxDepth = 64;

// Version 1 object header: version, reserved byte, message count, reference
// count, header size, padding to 8 bytes; then the messages, each with type,
// data size, flags and three reserved bytes before its data.
constexpr std::size_t HeaderPrefixBytes = 16;
constexpr std::size_t MessageHeaderBytes = 8;
constexpr std::uint64_t ContinuationMessage = 0x10;
constexpr std::uint64_t SymbolTableMessage = 0x11;
// The cache type of a symbol table entry that is a soft link.
constexpr std::uint64_t SoftLinkEntry = 2;
// The offset that ends a local heap's free list.
constexpr std::uint64_t FreeListEnd = 1;

[[noreturn]] void Damaged(const std::string& group, const std::string& what) {
    throw H5::FileIException("CheckGroupStructure",
                             "Group \"" + group + "\" of the scan file has a damaged " + what);
}

struct SymbolTable {
    std::uint64_t tree = 0;
    std::uint64_t heap = 0;
};

class GroupWalk {
public:
    explicit GroupWalk(const StoredFile& file) : file_(file) {}

    void Group(std::uint64_t header, const std::string& path, int depth) {
        if (!visited_.insert(header).second)
            return; // a group linked twice, or a link back up the tree
        if (depth > MaxDepth)
            throw H5::FileIException("CheckGroupStructure", "Group \"" + path +
                                                                "\" of the scan file lies more than " +
                                                                std::to_string(MaxDepth) + " groups deep");
        SymbolTable table;
        if (!FindSymbolTable(header, path, table))
            return;
        const std::vector<std::uint8_t> names = Heap(table.heap, path);
        Tree(table.tree, names, path, -1, depth);
    }

private:
    // The bytes at an address, counted against the ceilings; empty when they
    // are not in the file.
    std::vector<std::uint8_t> Read(std::uint64_t address, std::uint64_t bytes, const std::string& path) {
        if (++objects_ > MaxObjects)
            throw H5::FileIException("CheckGroupStructure", "The groups of the scan file hold more than " +
                                                                std::to_string(MaxObjects) + " objects");
        if (bytes > MaxBytes - std::min(bytesRead_, MaxBytes))
            throw H5::FileIException("CheckGroupStructure", "The groups of the scan file take more than " +
                                                                std::to_string(MaxBytes) + " bytes");
        bytesRead_ += bytes;
        if (address > file_.Size() - std::min(file_.Base(), file_.Size()))
            Damaged(path, "address");
        return file_.ReadAt(file_.Base() + address, bytes);
    }

    std::uint64_t Number(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) const {
        return LittleEndian(std::span(bytes).subspan(at, size));
    }

    // Looks through the header's messages, continuation blocks included, for
    // the symbol table. False for a header of another form: that object is
    // no group of the older format, or HDF5 refuses it itself.
    bool FindSymbolTable(std::uint64_t header, const std::string& path, SymbolTable& table) {
        const std::vector<std::uint8_t> prefix = Read(header, HeaderPrefixBytes, path);
        if (prefix.size() != HeaderPrefixBytes || prefix[0] != 1)
            return false;
        std::uint64_t messages = Number(prefix, 2, 2);
        struct Block {
            std::uint64_t address, bytes;
        };
        std::vector<Block> blocks{{header + HeaderPrefixBytes, Number(prefix, 8, 4)}};
        const std::size_t O = file_.AddressBytes();
        const std::size_t L = file_.LengthBytes();
        while (!blocks.empty() && messages > 0) {
            const Block block = blocks.back();
            blocks.pop_back();
            const std::vector<std::uint8_t> bytes = Read(block.address, block.bytes, path);
            if (bytes.size() != block.bytes)
                Damaged(path, "object header");
            for (std::size_t at = 0; at + MessageHeaderBytes <= bytes.size() && messages > 0; --messages) {
                const std::uint64_t type = Number(bytes, at, 2);
                const std::uint64_t size = Number(bytes, at + 2, 2);
                const std::size_t data = at + MessageHeaderBytes;
                if (size > bytes.size() - data)
                    Damaged(path, "object header");
                if (type == SymbolTableMessage && size >= 2 * O) {
                    table = {Number(bytes, data, O), Number(bytes, data + O, O)};
                    return true;
                }
                if (type == ContinuationMessage && size >= O + L)
                    blocks.push_back({Number(bytes, data, O), Number(bytes, data + O, L)});
                at = data + size;
            }
        }
        return false;
    }

    // The heap's data segment, once its free list is known to end: each free
    // block lies inside the segment and holds the offset of the next block
    // and its own size, so an intact list has at most one block per 2L bytes.
    std::vector<std::uint8_t> Heap(std::uint64_t address, const std::string& path) {
        const std::size_t O = file_.AddressBytes();
        const std::size_t L = file_.LengthBytes();
        const std::size_t headerBytes = 8 + 2 * L + O;
        const std::vector<std::uint8_t> header = Read(address, headerBytes, path);
        if (header.size() != headerBytes || std::memcmp(header.data(), "HEAP", 4) != 0 || header[4] != 0)
            Damaged(path, "local heap");
        const std::uint64_t size = Number(header, 8, L);
        std::uint64_t free = Number(header, 8 + L, L);
        if (size > MaxHeapBytes)
            Damaged(path, "local heap of " + std::to_string(size) + " bytes");
        const std::vector<std::uint8_t> data = Read(Number(header, 8 + 2 * L, O), size, path);
        if (data.size() != size)
            Damaged(path, "local heap");
        for (std::uint64_t blocks = 0; free != FreeListEnd; ++blocks) {
            if (blocks > size / (2 * L) || free > size || 2 * L > size - free)
                Damaged(path, "local heap free list");
            const std::uint64_t next = Number(data, free, L);
            if (Number(data, free + L, L) > size - free)
                Damaged(path, "local heap free list");
            free = next;
        }
        return data;
    }

    std::string Name(const std::vector<std::uint8_t>& names, std::uint64_t offset, const std::string& path) {
        if (offset >= names.size())
            Damaged(path, "name");
        const auto begin = names.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto end = std::find(begin, names.end(), std::uint8_t{0});
        if (end == names.end())
            Damaged(path, "name");
        return std::string(begin, end);
    }

    // A B-tree node of the group's names (version 1, type 0): signature "TREE",
    // type, level, entries used, both siblings, then keys and children
    // alternating, one key more than children. Children of level 0 are
    // symbol table nodes, those of a higher level nodes one level lower.
    void Tree(std::uint64_t address, const std::vector<std::uint8_t>& names, const std::string& path,
              int level, int depth) {
        if (!visited_.insert(address).second)
            Damaged(path, "name tree");
        const std::size_t O = file_.AddressBytes();
        const std::size_t L = file_.LengthBytes();
        const std::size_t prefixBytes = 8 + 2 * O;
        const std::vector<std::uint8_t> prefix = Read(address, prefixBytes, path);
        if (prefix.size() != prefixBytes || std::memcmp(prefix.data(), "TREE", 4) != 0 || prefix[4] != 0)
            Damaged(path, "name tree");
        const int nodeLevel = prefix[5];
        if (level >= 0 && nodeLevel != level)
            Damaged(path, "name tree");
        const std::uint64_t entries = Number(prefix, 6, 2);
        const std::uint64_t bytes = prefixBytes + (entries + 1) * L + entries * O;
        const std::vector<std::uint8_t> node = Read(address, bytes, path);
        if (node.size() != bytes)
            Damaged(path, "name tree");
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t child = Number(node, prefixBytes + (i + 1) * L + i * O, O);
            if (nodeLevel > 0)
                Tree(child, names, path, nodeLevel - 1, depth);
            else
                SymbolNode(child, names, path, depth);
        }
    }

    // A symbol table node: "SNOD", version 1, a reserved byte, the number of
    // entries, then the entries: name offset, object header address, cache
    // type, a reserved word and 16 bytes of scratch pad.
    void SymbolNode(std::uint64_t address, const std::vector<std::uint8_t>& names, const std::string& path,
                    int depth) {
        if (!visited_.insert(address).second)
            Damaged(path, "name tree");
        const std::size_t O = file_.AddressBytes();
        const std::vector<std::uint8_t> prefix = Read(address, 8, path);
        if (prefix.size() != 8 || std::memcmp(prefix.data(), "SNOD", 4) != 0 || prefix[4] != 1)
            Damaged(path, "symbol table node");
        const std::uint64_t entries = Number(prefix, 6, 2);
        const std::size_t entryBytes = 2 * O + 24;
        const std::vector<std::uint8_t> node = Read(address + 8, entries * entryBytes, path);
        if (node.size() != entries * entryBytes)
            Damaged(path, "symbol table node");
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::size_t at = i * entryBytes;
            const std::string name = Name(names, Number(node, at, O), path);
            // A soft link names its target by path and has no object header;
            // the target is walked where it is stored.
            if (Number(node, at + 2 * O, 4) == SoftLinkEntry)
                continue;
            Group(Number(node, at + O, O), (path == "/" ? "/" : path + "/") + name, depth + 1);
        }
    }

    const StoredFile& file_;
    std::set<std::uint64_t> visited_;
    std::uint64_t objects_ = 0;
    std::uint64_t bytesRead_ = 0;
};
} // namespace

void CheckGroupStructure(const H5::H5File& file) {
    H5O_info_t root{};
    if (H5Oget_info2(file.getId(), &root, H5O_INFO_BASIC) < 0)
        throw H5::FileIException("CheckGroupStructure", "cannot reach the root group of the scan file");
    const StoredFile stored(file.getId(), "the scan file");
    GroupWalk(stored).Group(root.addr, "/", 0);
}

} // namespace HDF
