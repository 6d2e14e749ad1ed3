#pragma once

// This test program replaces the global operator new so that a test can make every allocation
// above a size fail with std::bad_alloc, as it would on a machine without the memory.

#include <cstddef>
#include <limits>

namespace tavrin::testing {

// Allocations of more than bytes throw std::bad_alloc while the object lives.
class MemoryCeiling {
  public:
    explicit MemoryCeiling(size_t bytes);
    ~MemoryCeiling();
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

    // The largest allocation asked for while the ceiling held, refused ones included.
    static size_t LargestRequest();

  private:
    size_t previous_;
};

}  // namespace tavrin::testing
