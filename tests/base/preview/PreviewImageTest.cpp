/*
 * Checks DecodePreviewImage from both sides of its limits: what it has to decode, and what it has
 * to answer with an image that is not Ok. Encoded makes one small picture as BMP or PNG bytes, and
 * many refusal cases copy those bytes and patch a header field with PutBig32 or PutLittle32, so
 * that they start from a readable file. MaxPreviewEdge joins the two sides: a picture of that
 * width is accepted, one pixel more is refused.
 */
#include "base/preview/PreviewImage.h"

#include <gtest/gtest.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

// The bytes of a literal, NULs included, without its final NUL.
template <std::size_t N> Bytes Literal(const char (&text)[N]) { return Bytes(text, text + N - 1); }

// A 96 x 64 picture, red on the left half and blue on the right, encoded by
// the toolkit's own handler.
Bytes Encoded(wxImageHandler&& handler) {
    wxImage image(96, 64);
    image.SetRGB(wxRect(0, 0, 48, 64), 255, 0, 0);
    image.SetRGB(wxRect(48, 0, 48, 64), 0, 0, 255);
    wxMemoryOutputStream stream;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // handler is called directly, so encoding needs none registered with wxImage.
    EXPECT_TRUE(handler.SaveFile(&image, stream, false));
    Bytes bytes(stream.GetSize());
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// PNG stores its numbers highest byte first: 100000 is 0x000186A0 and goes in as 00 01 86 A0. at()
// throws if the field lies outside the bytes.
void PutBig32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// BMP stores the lowest byte first: -96 becomes 0xFFFFFFA0 and goes in as A0 FF FF FF.
void PutLittle32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(PreviewImage, StoredFormatsDecode) {
    const struct {
        const char* format;
        Bytes bytes;
    } cases[] = {{"BMP", Encoded(wxBMPHandler())}, {"PNG", Encoded(wxPNGHandler())}};
    for (const auto& c : cases) {
        const wxImage image = DecodePreviewImage(c.bytes);
        ASSERT_TRUE(image.IsOk()) << c.format;
        EXPECT_EQ(image.GetWidth(), 96) << c.format;
        EXPECT_EQ(image.GetHeight(), 64) << c.format;
        // One pixel from each half: with red and blue swapped, both checks would find 0.
        EXPECT_EQ(image.GetRed(10, 10), 255) << c.format;
        EXPECT_EQ(image.GetBlue(90, 60), 255) << c.format;
    }
}

TEST(PreviewImage, DamagedOrForeignBytesAreNoPicture) {
    const Bytes png = Encoded(wxPNGHandler());
    const Bytes bmp = Encoded(wxBMPHandler());
    Bytes hugePng = png;
    // The PNG width is at byte 16, after the 8-byte signature and the chunk's length and type; the
    // height follows at 20.
    PutBig32(hugePng, 16, 100000);
    Bytes tooWidePng = png;
    PutBig32(tooWidePng, 16, MaxPreviewEdge + 1);
    Bytes zeroPng = png;
    PutBig32(zeroPng, 20, 0);
    Bytes hugeBmp = bmp;
    PutLittle32(hugeBmp, 18, 0x7FFFFFFF);
    Bytes negativeWidthBmp = bmp;
    PutLittle32(negativeWidthBmp, 18, static_cast<std::uint32_t>(-96));
    Bytes shortBmp(bmp.begin(), bmp.begin() + static_cast<long>(bmp.size() / 2));
    Bytes rleBmp = bmp;
    PutLittle32(rleBmp, 30, 1);
    Bytes farPixelsBmp = bmp;
    // The offset is 16 short of 2^32, so adding 16 or more in 32 bits wraps to a small number that
    // looks as if it lay inside the file.
    PutLittle32(farPixelsBmp, 10, 0xFFFFFFF0);
    // An 8-bit picture that names two palette entries: any other index would
    // read past the palette.
    Bytes paletteBmp = bmp;
    // The pixel bytes stay as they were, 0 and 255, so index 255 does meet the palette of two.
    paletteBmp.at(28) = 8;
    PutLittle32(paletteBmp, 46, 2);
    Bytes gif = Literal("GIF89a");
    // Width and height are both 65535, about 4.29 billion pixels, claimed by a file of 53 bytes.
    gif.insert(gif.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0});
    gif.resize(53, 0);
    const struct {
        const char* behaviour;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"18 bytes of PNM", Literal("P6\n0 0\n255\n\0\0\0\0\0\0\0")},
        {"a GIF asking for 4 GB", gif},
        {"an XPM", Literal("/* XPM */\nstatic char *p[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n")},
        {"a JPEG", Literal("\xFF\xD8\xFF\xE0\0\x10JFIF\0")},
        {"half a PNG", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"a PNG without its header chunk", Bytes(png.begin(), png.begin() + 20)},
        {"a PNG of 100000 x 64", hugePng},
        {"a PNG one pixel too wide", tooWidePng},
        {"a PNG of no height", zeroPng},
        {"a BMP of 2^31 - 1 x 64", hugeBmp},
        {"a BMP of negative width", negativeWidthBmp},
        {"half a BMP", shortBmp},
        {"a run-length BMP", rleBmp},
        {"a BMP whose pixels lie past its end", farPixelsBmp},
        {"an 8-bit BMP with a short palette", paletteBmp},
        {"a BMP signature alone", Literal("BM")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodePreviewImage(c.bytes).IsOk()) << c.behaviour;
}

TEST(PreviewImage, LargestAcceptedPictureDecodes) {
    wxImage image(MaxPreviewEdge, 8);
    image.SetRGB(wxRect(0, 0, MaxPreviewEdge, 8), 0, 200, 0);
    wxMemoryOutputStream stream;
    ASSERT_TRUE(wxPNGHandler().SaveFile(&image, stream, false));
    Bytes bytes(stream.GetSize());
    stream.CopyTo(bytes.data(), bytes.size());
    const wxImage decoded = DecodePreviewImage(bytes);
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(decoded.GetWidth(), MaxPreviewEdge);
    EXPECT_EQ(decoded.GetGreen(MaxPreviewEdge - 1, 7), 200);
}
} // namespace
