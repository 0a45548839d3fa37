#pragma once

#include <cstdint>
#include <vector>

class wxImage;

// Largest width or height of a stored preview, in pixels: the whole picture a
// user stores is a view of the screen, the thumbnails are far smaller.
constexpr int MaxPreviewEdge = 4096;

// A scan's stored preview picture: a BMP file (as the program stores them) or
// a PNG file (as the device stores them), told apart by their signatures. Any
// other bytes, a picture wider or higher than MaxPreviewEdge or one whose
// declared pixels the bytes cannot hold give an invalid image; the bytes are
// never handed to a decoder before those checks.
wxImage DecodePreviewImage(const std::vector<std::uint8_t>& bytes);
