/*
 * Sizing, copying, comparing and filling of Surface pixels. Resize and the copy go through
 * Reallocate, which keeps the held block when its byte count already matches. Both set the sizes
 * only after it returns, because Bytes() reads the old ones.
 */
#include "core/graphics/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavrin {

void Surface::Resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        width = 0;
        height = 0;
    }
    const size_t bytes = StrideFor(width) * static_cast<size_t>(height);
    // A reused block still holds old pixels and is cleared here; a new one came from calloc, so
    // either way every byte ends zero. Width 5 and height 2 give stride 16 and 32 bytes.
    if (!Reallocate(bytes, true) && bytes > 0) std::memset(pixels_.get(), 0, bytes);
    width_ = width;
    height_ = height;
    stride_ = StrideFor(width);
}

bool Surface::Reallocate(size_t bytes, bool zeroed) {
    if (bytes == Bytes() && (pixels_ || bytes == 0)) return false;
    void* block = bytes == 0 ? nullptr : zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    // Out of memory, the picture keeps what it had.
    if (bytes > 0 && !block) throw std::bad_alloc();
    pixels_.reset(static_cast<uint8_t*>(block));
    return true;
}

// Members start empty, so Bytes() is 0 when the assignment runs.
Surface::Surface(const Surface& other) {
    *this = other;
}

Surface& Surface::operator=(const Surface& other) {
    if (this == &other) return *this;
    const size_t bytes = other.Bytes();
    // Not zeroed, since the memcpy below overwrites every byte, row padding included.
    Reallocate(bytes, false);
    if (bytes > 0) std::memcpy(pixels_.get(), other.pixels_.get(), bytes);
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    return *this;
}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this == &other) return *this;
    // Assigning the pointer frees the block this picture held; other is left with no block and
    // zero sizes.
    pixels_ = std::move(other.pixels_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    return *this;
}

bool Surface::operator==(const Surface& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    const size_t bytes = Bytes();
    // Equal sizes mean equal strides here, and the compared bytes include each row's padding.
    return bytes == 0 || std::memcmp(pixels_.get(), other.pixels_.get(), bytes) == 0;
}

void Surface::Fill(uint8_t blue, uint8_t green, uint8_t red) {
    if (width_ <= 0 || height_ <= 0) return;
    const size_t rowBytes = 3 * static_cast<size_t>(width_);
    // The first row pixel by pixel (a grey one at once), the others copied from it.
    uint8_t* first = Row(0);
    // A grey colour repeats one byte, so one memset fills the row.
    if (blue == green && green == red) {
        std::memset(first, blue, rowBytes);
    } else {
        for (int x = 0; x < width_; ++x) {
            first[3 * x] = blue;
            first[3 * x + 1] = green;
            first[3 * x + 2] = red;
        }
    }
    // Only rowBytes per row are copied, so each row's padding is left as it was.
    for (int y = 1; y < height_; ++y) std::memcpy(Row(y), first, rowBytes);
}

}  // namespace tavrin
