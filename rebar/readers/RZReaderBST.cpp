/*
 * Reads a bundle in one forward pass over the stream: the header is checked as a whole, the root
 * skeleton is built, then each member gets its own skeleton directory that is filled and handed to
 * the data holder. ReadHeader passes the count and the grid positions to Read through
 * BundleHeader. Member i of the stream belongs to positions[i], so the two orders must stay in
 * step.
 */
#include "rebar/readers/RZReaderBST.h"

#include "rebar/readers/MirelBase.h"
#include "rebar/readers/MirelFill.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"

#include <array>
#include <cstring>
#include <fstream>

namespace MIREL {

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kMemberCount = 4;
constexpr std::size_t kPositions = 6; // 9 x u16, little-endian
constexpr std::size_t kMaker = 24;
constexpr std::size_t kMaxMembers = 9;
constexpr std::uint32_t kFirstMemberSlot = 10; // + grid position 1 to 9

struct BundleHeader {
    std::size_t count = 0;
    std::array<std::uint16_t, kMaxMembers> positions{};
};

// Joins two bytes low byte first whatever the host's order, so 0x05 0x00 gives 5.
std::uint16_t LittleWord(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Valid when the magic and the maker match, and the members' positions are
// distinct grid places 1 to 9 with no further position given.
bool ReadHeader(std::istream& stream, BundleHeader& header) {
    std::array<std::uint8_t, kHeaderSize> bytes{};
    stream.read(reinterpret_cast<char*>(bytes.data()), kHeaderSize);
    if (static_cast<std::size_t>(stream.gcount()) != kHeaderSize ||
        std::memcmp(bytes.data(), "BST1", 4) != 0 || std::memcmp(bytes.data() + kMaker, "TALVO AG", 8) != 0) {
        return false;
    }
    header.count = LittleWord(bytes.data() + kMemberCount);
    if (header.count < 1 || header.count > kMaxMembers) {
        return false;
    }
    std::array<bool, kMaxMembers + 1> taken{};
    std::size_t inRange = 0;
    for (std::size_t i = 0; i < kMaxMembers; ++i) {
        const std::uint16_t position = LittleWord(bytes.data() + kPositions + 2 * i);
        header.positions[i] = position;
        const bool valid = position >= 1 && position <= kMaxMembers;
        inRange += valid ? 1 : 0;
        // The range test must come first, because position can be as large as 65535 and taken has
        // ten entries.
        if (i < header.count && (!valid || taken[position])) {
            return false;
        }
        if (valid) {
            taken[position] = true;
        }
    }
    // Entries past the count must lie off the grid: with count 2, positions 3, 7, 0, ... pass,
    // while 3, 7, 5, 0, ... give three in range and fail.
    return inRange == header.count;
}

} // namespace

bool RZReaderBST::BuildImageScanDirectory(VKF::VKF_Dir* directory) {
    if (!directory || !GetLibrary()) {
        return false;
    }
    return RZDirBuilderClassicImagescan(directory, GetLibrary()).Build();
}

bool RZReaderBST::Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                       bool) {
    if (!BeginRead(dataHolder, library)) {
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    BundleHeader header;
    const bool valid = stream && ReadHeader(stream, header);
    bool ok = valid && RZDirBuilderClassicBlockScanTest(Root(), GetLibrary()).Build();
    if (ok) {
        SetTagText<VKF::XT_DOCUMENTNAME>(Root(), path);
    }
    for (std::size_t i = 0; ok && i < header.count; ++i) {
        VKF::VKF_DirChain member = VKF::MakeDirChain();
        if (!BuildImageScanDirectory(member.get())) {
            ok = false;
            break;
        }
        MirelBase image;
        image.Parse(stream);
        // A member that did not parse leaves ok unchanged, but one that parses and is no image
        // scan fails the whole bundle.
        if (image.IsOK()) {
            ok = image.IsImageScan() && FillClassicImageScan(member.get(), image);
        }
        // Position 3 goes to slot 13. The directory is handed over here, so member must not be
        // used afterwards.
        ok = ok && GetDataHolder()->SetSubFile(kFirstMemberSlot + header.positions[i], std::move(member));
    }
    EndRead();
    return ok;
}

} // namespace MIREL
