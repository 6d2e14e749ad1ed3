#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tavrin {

// A 24-bit picture: three bytes per pixel in the order blue, green, red, row 0 at the top, each
// row padded to a multiple of four bytes. Pixel code goes through Row() and never assumes that
// one row follows another.
//
// The pixels come zeroed from calloc, which takes large blocks straight from the system's zero
// pages: a picture the game never draws on costs no memory and no time to clear.
class Surface {
  public:
    Surface() = default;
    Surface(int width, int height) { Resize(width, height); }
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    // A moved-from picture is empty.
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept;

    static constexpr size_t StrideFor(int width) {
        return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    }

    void Resize(int width, int height);
    void Clear() { Resize(0, 0); }
    void Fill(uint8_t blue, uint8_t green, uint8_t red);

    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Stride() const { return stride_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    uint8_t* Row(int y) { return pixels_.get() + static_cast<size_t>(y) * stride_; }
    const uint8_t* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * stride_; }

    bool operator==(const Surface& other) const;

  private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    size_t Bytes() const { return stride_ * static_cast<size_t>(height_); }
    // A block of `bytes` (zeroed when asked) unless the one held has that size already; true
    // when a new block was taken.
    bool Reallocate(size_t bytes, bool zeroed);

    int width_ = 0;
    int height_ = 0;
    size_t stride_ = 0;
    std::unique_ptr<uint8_t[], Free> pixels_;
};

}  // namespace tavrin
