#include "base/preview/PreviewImage.h"

#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The first chunk of a PNG file is IHDR: length at 8, tag at 12, then the
// big-endian width at 16 and height at 20.
constexpr std::size_t PngHeaderEnd = 24;

// BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes) or one of its
// longer successors.
constexpr std::size_t BmpPixelOffsetAt = 10;
constexpr std::size_t BmpInfoSizeAt = 14;
constexpr std::size_t BmpWidthAt = 18;
constexpr std::size_t BmpHeightAt = 22;
constexpr std::size_t BmpBitsAt = 28;
constexpr std::size_t BmpCompressionAt = 30;
constexpr std::size_t BmpColoursUsedAt = 46;
constexpr std::size_t BmpHeadersEnd = 14 + 40;
constexpr std::uint32_t BmpUncompressed = 0;

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at + 3]} << 24 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
}

bool FitsEdge(std::int64_t edge) { return edge >= 1 && edge <= MaxPreviewEdge; }

bool IsPng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= PngHeaderEnd &&
           std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin()) &&
           std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR") && FitsEdge(BigEndian32(bytes, 16)) &&
           FitsEdge(BigEndian32(bytes, 20));
}

// Uncompressed BMP only, as the program writes it, with every pixel row and
// every palette entry an index can name inside the bytes.
bool IsBmp(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < BmpHeadersEnd || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const std::uint32_t infoSize = LittleEndian32(bytes, BmpInfoSizeAt);
    const std::int64_t width = static_cast<std::int32_t>(LittleEndian32(bytes, BmpWidthAt));
    // A negative height is a top-down picture.
    const std::int64_t height =
        std::abs(std::int64_t{static_cast<std::int32_t>(LittleEndian32(bytes, BmpHeightAt))});
    const unsigned bits = bytes[BmpBitsAt] | unsigned{bytes[BmpBitsAt + 1]} << 8;
    if (infoSize < 40 || infoSize > 124 || !FitsEdge(width) || !FitsEdge(height) ||
        LittleEndian32(bytes, BmpCompressionAt) != BmpUncompressed)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const std::uint64_t pixelOffset = LittleEndian32(bytes, BmpPixelOffsetAt);
    if (bits <= 8) {
        const std::uint32_t colours = LittleEndian32(bytes, BmpColoursUsedAt);
        if (colours != 0 && colours != (1u << bits))
            return false;
        if (14 + std::uint64_t{infoSize} + 4 * (std::uint64_t{1} << bits) > pixelOffset)
            return false;
    }
    // Rows are padded to four bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return pixelOffset >= 14 + std::uint64_t{infoSize} &&
           pixelOffset + rowBytes * static_cast<std::uint64_t>(height) <= bytes.size();
}
} // namespace

wxImage DecodePreviewImage(const std::vector<std::uint8_t>& bytes) {
    wxImage image;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    // A damaged picture is no error of whoever shows it; libpng's warnings
    // would reach the log even so.
    const wxLogNull quiet;
    // The handlers are used directly: the toolkit's handler list would let any
    // other format through.
    if (IsPng(bytes)) {
        wxPNGHandler handler;
        if (!handler.LoadFile(&image, stream, false))
            return wxImage();
    } else if (IsBmp(bytes)) {
        wxBMPHandler handler;
        if (!handler.LoadFile(&image, stream, false))
            return wxImage();
    }
    return image;
}
