#include "base/zscan/GroupWalk.h"

#include "base/zscan/StoredFile.h"

#include <H5Cpp.h>

#include <algorithm>
#include <cstring>
#include <deque>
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
// count, size of the first chunk, padding to 8 bytes; each message has type
// (2 bytes), data size (2), flags and three reserved bytes before its data,
// and sizes are multiples of 8.
constexpr std::size_t OldPrefixBytes = 16;
constexpr std::size_t OldMessageBytes = 8;
// Version 2: "OHDR", version, flags, then the optional times and attribute
// limits, the size of the first chunk in 1, 2, 4 or 8 bytes; each message
// has type (1 byte), size (2), flags and, when the header tracks attribute
// order, a 2-byte index. A chunk ends in a 4-byte checksum; a continuation
// chunk begins with "OCHK".
constexpr std::uint8_t TimesStored = 0x20;
constexpr std::uint8_t AttributeLimitsStored = 0x10;
constexpr std::uint8_t AttributeOrderTracked = 0x04;
constexpr std::size_t ChecksumBytes = 4;

constexpr std::uint64_t LinkInfoMessage = 0x02;
constexpr std::uint64_t LinkMessage = 0x06;
constexpr std::uint64_t ContinuationMessage = 0x10;
constexpr std::uint64_t SymbolTableMessage = 0x11;
constexpr std::uint64_t AttributeInfoMessage = 0x15;
// The cache type of a symbol table entry that is a soft link.
constexpr std::uint64_t SoftLinkEntry = 2;
// The offset that ends a local heap's free list.
constexpr std::uint64_t FreeListEnd = 1;
// Link message flags: size of the name's length, creation order stored,
// link type stored, character set stored. Type 0 is a hard link.
constexpr std::uint8_t LinkOrderStored = 0x04;
constexpr std::uint8_t LinkTypeStored = 0x08;
constexpr std::uint8_t LinkCharsetStored = 0x10;
// Link and attribute info: creation order index stored after the B-tree.
constexpr std::uint8_t MaxIndexStored = 0x01;

[[noreturn]] void Damaged(const std::string& group, const std::string& what) {
    throw H5::FileIException("CheckGroupStructure",
                             "Group \"" + group + "\" of the scan file has a damaged " + what);
}

struct SymbolTable {
    std::uint64_t tree = 0;
    std::uint64_t heap = 0;
};

struct Link {
    std::string name;
    std::uint64_t header = 0;
};

// What an object header tells the walk: the first symbol table message, as
// HDF5 reads the first message of a type; whether link info makes the object
// a group of the newer format, which HDF5 prefers to a symbol table; its hard
// links.
struct HeaderContent {
    bool symbolTable = false;
    SymbolTable table;
    bool linkInfo = false;
    std::vector<Link> links;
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
        const HeaderContent content = Header(header, path);
        if (content.linkInfo) {
            for (const Link& link : content.links)
                Group(link.header, Child(path, link.name), depth + 1);
            return;
        }
        if (!content.symbolTable)
            return;
        const std::vector<std::uint8_t> names = Heap(content.table.heap, path);
        Tree(content.table.tree, names, path, -1, depth);
    }

private:
    static std::string Child(const std::string& path, const std::string& name) {
        return (path == "/" ? "/" : path + "/") + name;
    }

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

    bool Undefined(std::uint64_t address) const {
        const std::size_t O = file_.AddressBytes();
        return address == (O == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * O)) - 1);
    }

    // Decodes every message of the header's chunks, the continuation chunks
    // in the order they are named, as HDF5 1.10 loads a header. A header of
    // an unknown version is left to HDF5, which refuses it.
    HeaderContent Header(std::uint64_t header, const std::string& path) {
        HeaderContent content;
        const std::vector<std::uint8_t> start = Read(header, 4, path);
        if (start.size() != 4)
            Damaged(path, "object header");
        const bool newer = std::memcmp(start.data(), "OHDR", 4) == 0;
        if (!newer && start[0] != 1)
            return content;
        struct Chunk {
            std::uint64_t address, bytes;
        };
        std::deque<Chunk> chunks;
        bool orderTracked = false;
        if (newer) {
            const std::vector<std::uint8_t> fixed = Read(header, 6, path);
            if (fixed.size() != 6 || fixed[4] != 2)
                return content;
            const std::uint8_t flags = fixed[5];
            orderTracked = (flags & AttributeOrderTracked) != 0;
            const std::size_t sizeAt =
                6 + ((flags & TimesStored) != 0 ? 16 : 0) + ((flags & AttributeLimitsStored) != 0 ? 4 : 0);
            const std::size_t sizeBytes = std::size_t{1} << (flags & 3);
            const std::vector<std::uint8_t> prefix = Read(header, sizeAt + sizeBytes, path);
            if (prefix.size() != sizeAt + sizeBytes)
                Damaged(path, "object header");
            chunks.push_back({header + sizeAt + sizeBytes, Number(prefix, sizeAt, sizeBytes)});
        } else {
            const std::vector<std::uint8_t> prefix = Read(header, OldPrefixBytes, path);
            if (prefix.size() != OldPrefixBytes)
                Damaged(path, "object header");
            chunks.push_back({header + OldPrefixBytes, Number(prefix, 8, 4)});
        }
        const std::size_t O = file_.AddressBytes();
        const std::size_t L = file_.LengthBytes();
        const std::size_t messageBytes = newer ? 4 + (orderTracked ? 2 : 0) : OldMessageBytes;
        std::set<std::uint64_t> named{chunks.front().address};
        for (bool first = true; !chunks.empty(); first = false) {
            const Chunk chunk = chunks.front();
            chunks.pop_front();
            // A newer continuation chunk is named with its signature and
            // checksum; the first chunk's size leaves the checksum out.
            const std::uint64_t bytes = newer ? chunk.bytes + (first ? ChecksumBytes : 0) : chunk.bytes;
            const std::vector<std::uint8_t> data = Read(chunk.address, bytes, path);
            if (data.size() != bytes || (newer && bytes < ChecksumBytes + (first ? 0 : 4)) ||
                (newer && !first && std::memcmp(data.data(), "OCHK", 4) != 0))
                Damaged(path, "object header");
            const std::size_t end = newer ? data.size() - ChecksumBytes : data.size();
            for (std::size_t at = newer && !first ? 4 : 0; at < end;) {
                if (end - at < messageBytes) {
                    if (!newer)
                        Damaged(path, "object header");
                    break; // a gap, which the newer format allows
                }
                const std::uint64_t type = newer ? data[at] : Number(data, at, 2);
                const std::uint64_t size = Number(data, at + (newer ? 1 : 2), 2);
                const std::size_t body = at + messageBytes;
                if (size > end - body || (!newer && size % 8 != 0))
                    Damaged(path, "object header");
                const std::vector<std::uint8_t> message(data.begin() + static_cast<std::ptrdiff_t>(body),
                                                        data.begin() +
                                                            static_cast<std::ptrdiff_t>(body + size));
                if (type == SymbolTableMessage && !content.symbolTable) {
                    if (size < 2 * O)
                        Damaged(path, "symbol table");
                    content.symbolTable = true;
                    content.table = {Number(message, 0, O), Number(message, O, O)};
                } else if (type == ContinuationMessage) {
                    if (size < O + L)
                        Damaged(path, "object header");
                    const Chunk next{Number(message, 0, O), Number(message, O, L)};
                    if (!named.insert(next.address).second)
                        Damaged(path, "object header");
                    chunks.push_back(next);
                } else if (type == LinkInfoMessage) {
                    content.linkInfo = true;
                    if (Dense(message, path))
                        Refuse(path, "keeps its links in a fractal heap");
                } else if (type == AttributeInfoMessage) {
                    if (Dense(message, path))
                        Refuse(path, "keeps attributes in a fractal heap");
                } else if (type == LinkMessage) {
                    ReadLink(message, path, content.links);
                }
                at = body + size;
            }
        }
        return content;
    }

    [[noreturn]] static void Refuse(const std::string& path, const std::string& why) {
        throw H5::FileIException("CheckGroupStructure", "Object \"" + path + "\" of the scan file " + why +
                                                            ", which scan files never do");
    }

    // Link or attribute info: version 0, flags, the largest creation index
    // when stored, then the fractal heap's address, undefined unless the
    // links or attributes are kept there.
    bool Dense(const std::vector<std::uint8_t>& message, const std::string& path) const {
        const std::size_t O = file_.AddressBytes();
        if (message.size() < 2)
            Damaged(path, "object header");
        const std::size_t heapAt = 2 + ((message[1] & MaxIndexStored) != 0 ? 8 : 0);
        if (message.size() < heapAt + O)
            Damaged(path, "object header");
        return !Undefined(Number(message, heapAt, O));
    }

    // A link: version 1, flags, then the stored type, creation order and
    // character set as the flags say, the name's length and the name, and
    // for a hard link the target's object header.
    void ReadLink(const std::vector<std::uint8_t>& message, const std::string& path,
                  std::vector<Link>& links) const {
        if (message.size() < 2 || message[0] != 1)
            Damaged(path, "link");
        const std::uint8_t flags = message[1];
        std::size_t at = 2;
        std::uint8_t type = 0;
        if ((flags & LinkTypeStored) != 0) {
            if (message.size() < at + 1)
                Damaged(path, "link");
            type = message[at++];
        }
        at += ((flags & LinkOrderStored) != 0 ? 8 : 0) + ((flags & LinkCharsetStored) != 0 ? 1 : 0);
        const std::size_t lengthBytes = std::size_t{1} << (flags & 3);
        if (message.size() < at + lengthBytes)
            Damaged(path, "link");
        const std::uint64_t length = Number(message, at, lengthBytes);
        at += lengthBytes;
        if (length == 0 || length > message.size() - at)
            Damaged(path, "link");
        std::string name(message.begin() + static_cast<std::ptrdiff_t>(at),
                         message.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        if (type != 0)
            return; // soft and external links name their target by path
        const std::size_t O = file_.AddressBytes();
        if (message.size() < at + O)
            Damaged(path, "link");
        links.push_back({std::move(name), Number(message, at, O)});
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

    std::string Name(const std::vector<std::uint8_t>& names, std::uint64_t offset, const std::string& path,
                     const char* what) const {
        if (offset >= names.size())
            Damaged(path, what);
        const auto begin = names.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto end = std::find(begin, names.end(), std::uint8_t{0});
        if (end == names.end())
            Damaged(path, what);
        return std::string(begin, end);
    }

    // A B-tree node of the group's names (version 1, type 0): signature "TREE",
    // type, level, entries used, both siblings, then keys and children
    // alternating, one key more than children. Each key is the offset of a
    // name in the heap, which HDF5 compares as a C string. Children of level
    // 0 are symbol table nodes, those of a higher level nodes one level lower.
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
        if (entries > file_.TreeNodeEntries())
            Damaged(path, "name tree");
        const std::uint64_t bytes = prefixBytes + (entries + 1) * L + entries * O;
        const std::vector<std::uint8_t> node = Read(address, bytes, path);
        if (node.size() != bytes)
            Damaged(path, "name tree");
        for (std::uint64_t i = 0; i <= entries; ++i)
            Name(names, Number(node, prefixBytes + i * (L + O), L), path, "name tree key");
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
    // type, a reserved word and 16 bytes of scratch pad. HDF5 decodes the
    // entries into a node of the file's size without comparing the number.
    void SymbolNode(std::uint64_t address, const std::vector<std::uint8_t>& names, const std::string& path,
                    int depth) {
        if (!visited_.insert(address).second)
            Damaged(path, "name tree");
        const std::size_t O = file_.AddressBytes();
        const std::vector<std::uint8_t> prefix = Read(address, 8, path);
        if (prefix.size() != 8 || std::memcmp(prefix.data(), "SNOD", 4) != 0 || prefix[4] != 1)
            Damaged(path, "symbol table node");
        const std::uint64_t entries = Number(prefix, 6, 2);
        if (entries > file_.SymbolNodeEntries())
            Damaged(path, "symbol table node");
        const std::size_t entryBytes = 2 * O + 24;
        const std::vector<std::uint8_t> node = Read(address + 8, entries * entryBytes, path);
        if (node.size() != entries * entryBytes)
            Damaged(path, "symbol table node");
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::size_t at = i * entryBytes;
            const std::string name = Name(names, Number(node, at, O), path, "name");
            // A soft link names its target by path and has no object header;
            // the target is walked where it is stored.
            if (Number(node, at + 2 * O, 4) == SoftLinkEntry)
                continue;
            Group(Number(node, at + O, O), Child(path, name), depth + 1);
        }
    }

    const StoredFile& file_;
    std::set<std::uint64_t> visited_;
    std::uint64_t objects_ = 0;
    std::uint64_t bytesRead_ = 0;
};
} // namespace

void CheckGroupStructure(int descriptor) {
    const StoredFile stored(descriptor, "the scan file");
    GroupWalk(stored).Group(stored.RootHeader(), "/", 0);
}

} // namespace HDF
