#include "rebar/display/GreyBitmap.h"

#include "common/AtomicFile.h"

#include <stdexcept>

namespace MIREL {

namespace {

constexpr int kMaxSide = 4096;
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr std::uint32_t kPaletteSize = 256 * 4;

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

const std::array<PaletteEntry, 256>& GreyPalette() {
    static const std::array<PaletteEntry, 256> palette = [] {
        std::array<PaletteEntry, 256> entries{};
        for (int i = 0; i < 256; ++i) {
            const auto grey = static_cast<std::uint8_t>(i);
            entries[i] = {grey, grey, grey, 0};
        }
        return entries;
    }();
    return palette;
}

GreyBitmap::GreyBitmap(int width, int height) : width_(width), height_(height), stride_((width + 3) & ~3) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        throw std::invalid_argument("Bitmap size out of range");
    }
    bits_.assign(static_cast<std::size_t>(stride_) * height_, 0);
}

bool GreyBitmap::SaveBmp(const std::string& path) const {
    const auto pixelBytes = static_cast<std::uint32_t>(bits_.size());
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
    std::vector<std::uint8_t> out;
    out.reserve(offset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutLE(out, offset + pixelBytes, 4);
    PutLE(out, 0, 4);
    PutLE(out, offset, 4);
    PutLE(out, kInfoHeaderSize, 4);
    PutLE(out, static_cast<std::uint32_t>(width_), 4);
    // A positive height: the rows are stored bottom-up, as they are held.
    PutLE(out, static_cast<std::uint32_t>(height_), 4);
    PutLE(out, 1, 2); // planes
    PutLE(out, 8, 2); // bits per pixel
    PutLE(out, 0, 4); // uncompressed
    PutLE(out, pixelBytes, 4);
    PutLE(out, 2835, 4); // 72 dpi in pixels per metre
    PutLE(out, 2835, 4);
    PutLE(out, 256, 4); // colours used
    PutLE(out, 256, 4); // colours important
    for (const PaletteEntry& entry : GreyPalette()) {
        out.insert(out.end(), {entry.blue, entry.green, entry.red, entry.reserved});
    }
    out.insert(out.end(), bits_.begin(), bits_.end());

    AtomicFile file(path);
    if (!file.IsOpen() || std::fwrite(out.data(), 1, out.size(), file.Stream()) != out.size()) {
        return false;
    }
    return file.Commit();
}

} // namespace MIREL
