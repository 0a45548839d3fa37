#pragma once

#include "ipp/Array.h"

#include <cstdint>
#include <type_traits>

namespace IPP {

namespace Detail {
// to, width columns by height rows, becomes the transpose of from, height
// columns by width rows: the blocked loop of Array2D::Transpose with 4 x 4
// blocks turned in SIMD registers.
void TransposeFloats(const float* from, float* to, std::int64_t width, std::int64_t height);
} // namespace Detail

// A two-dimensional buffer of width columns (the fast index) by height rows:
// element (x, y) lies at x + y * width. Owned or a view, as IPP::Array.
template <typename T, typename I = int> class Array2D {
public:
    Array2D(I width, I height)
        : buffer_(CountOf(width, height)), size_(width * height), width_(width), height_(height) {}
    Array2D(T* data, I width, I height)
        : buffer_(data, false), size_(static_cast<I>(CountOf(width, height))), width_(width),
          height_(height) {}

    // A moved-from array is empty.
    Array2D(Array2D&& other) noexcept
        : buffer_(std::move(other.buffer_)), size_(std::exchange(other.size_, 0)),
          width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)) {}
    Array2D& operator=(Array2D&& other) noexcept {
        buffer_ = std::move(other.buffer_);
        size_ = std::exchange(other.size_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        return *this;
    }

    T& operator()(I x, I y) { return buffer_.Data()[Checked(x, y)]; }
    const T& operator()(I x, I y) const { return buffer_.Data()[Checked(x, y)]; }

    // Row y as a view.
    Array<T, I> Row(I y) {
        Checked(0, y);
        return Array<T, I>(buffer_.Data() + static_cast<std::int64_t>(y) * width_, width_);
    }

    // 1: width, 2: height, anything else 0.
    I GetSize(int dimension) const { return dimension == 1 ? width_ : dimension == 2 ? height_ : 0; }
    I GetLength() const { return size_; }
    T* GetData() { return buffer_.Data(); }
    const T* GetData() const { return buffer_.Data(); }
    bool OwnsData() const { return buffer_.Owns(); }

    // Element (x, y) becomes source element (y, x).
    void Transpose(const Array2D& source) {
        if (width_ != source.height_ || height_ != source.width_) {
            throw Exception(ippStsErr, "IPP::Array2D::Transpose - dimensions are not compatible");
        }
        if constexpr (std::is_same_v<T, float>) {
            Detail::TransposeFloats(source.GetData(), GetData(), width_, height_);
        } else {
            // Blocks of a few cache lines, so that both sides stay in cache.
            constexpr I kBlock = 32;
            const T* from = source.GetData();
            T* to = GetData();
            for (I y0 = 0; y0 < height_; y0 += kBlock) {
                for (I x0 = 0; x0 < width_; x0 += kBlock) {
                    const I yEnd = std::min<I>(height_, y0 + kBlock);
                    const I xEnd = std::min<I>(width_, x0 + kBlock);
                    for (I y = y0; y < yEnd; ++y) {
                        for (I x = x0; x < xEnd; ++x) {
                            to[static_cast<std::int64_t>(y) * width_ + x] =
                                from[static_cast<std::int64_t>(x) * source.width_ + y];
                        }
                    }
                }
            }
        }
    }

private:
    static std::int64_t CountOf(I width, I height) {
        if (width < 0 || height < 0) {
            throw std::bad_alloc();
        }
        return static_cast<std::int64_t>(width) * height;
    }

    std::int64_t Checked(I x, I y) const {
        if (x < 0 || x >= width_ || y < 0 || y >= height_) {
            throw Exception(ippStsErr, "Index exceeds IPP::Array2D bounds");
        }
        return static_cast<std::int64_t>(y) * width_ + x;
    }

    Detail::Buffer<T> buffer_;
    I size_;
    I width_;
    I height_;
};

} // namespace IPP
