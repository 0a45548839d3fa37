#pragma once

#include "rebar/kernel/DisplayHandle.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace MIREL {

// One palette entry in the order of a BMP colour table.
struct PaletteEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t reserved;
};

// The 256 greys: entry i is (i, i, i), so a pixel value is its own grey level.
const std::array<PaletteEntry, 256>& GreyPalette();

// The 8-bit picture a display document draws: the layout of a device
// independent bitmap, rows bottom-up and padded to 4 bytes, over the grey
// palette. It is handed out as an opaque DisplayHandle; whoever receives the
// handle gets it back with FromHandle.
class GreyBitmap {
public:
    // All pixels 0. Sizes outside 1..4096 are refused with an exception.
    GreyBitmap(int width, int height);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Bytes per memory row, a multiple of 4.
    int GetStride() const { return stride_; }
    // Memory row 0 is the bottom row of the picture.
    const std::uint8_t* GetBits() const { return bits_.data(); }
    std::uint8_t* GetBits() { return bits_.data(); }
    // The memory row that shows picture row y counted from the top.
    std::uint8_t* TopRow(int y) { return bits_.data() + RowOffset(y); }
    const std::uint8_t* TopRow(int y) const { return bits_.data() + RowOffset(y); }
    std::uint8_t GetPixel(int x, int y) const { return TopRow(y)[x]; }

    DisplayHandle GetHandle() { return this; }
    static const GreyBitmap* FromHandle(DisplayHandle handle) {
        return static_cast<const GreyBitmap*>(handle);
    }

    // The picture as an uncompressed 8-bit BMP file with the grey palette,
    // written whole beside the target and renamed over it; false when
    // anything failed (the target is then unchanged).
    bool SaveBmp(const std::string& path) const;

private:
    std::size_t RowOffset(int y) const { return static_cast<std::size_t>(height_ - 1 - y) * stride_; }

    int width_;
    int height_;
    int stride_;
    std::vector<std::uint8_t> bits_;
};

} // namespace MIREL
