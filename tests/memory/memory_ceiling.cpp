/*
 * Every global new, plain, array and nothrow, goes through Allocate, which refuses a request above
 * the current ceiling with std::bad_alloc and, while any ceiling is set, records the largest size
 * asked for, refused or not. MemoryCeiling swaps its limit into the shared atomic and puts the
 * previous one back when destroyed, so ceilings nest as scopes; constructing one also zeroes the
 * record, so LargestRequest covers only what followed.
 */
#include "memory_ceiling.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tavrin::testing {
namespace {

std::atomic<size_t> ceiling{std::numeric_limits<size_t>::max()};
std::atomic<size_t> largest{0};

void* Allocate(size_t size) {
    if (size > ceiling.load(std::memory_order_relaxed)) {
        size_t seen = largest.load(std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen, so the loop ends once largest holds size
        // or something bigger.
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
        throw std::bad_alloc();
    }
    if (ceiling.load(std::memory_order_relaxed) != std::numeric_limits<size_t>::max()) {
        size_t seen = largest.load(std::memory_order_relaxed);
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null; asking for one byte keeps null meaning only failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

MemoryCeiling::MemoryCeiling(size_t bytes) : previous_(ceiling.exchange(bytes)) {
    largest = 0;
}

MemoryCeiling::~MemoryCeiling() {
    ceiling = previous_;
}

size_t MemoryCeiling::LargestRequest() {
    return largest.load();
}

}  // namespace tavrin::testing

// Every form of new and delete goes through malloc and free, so the sanitizers still see each
// allocation and never meet a mismatched pair.
void* operator new(size_t size) {
    return tavrin::testing::Allocate(size);
}
void* operator new[](size_t size) {
    return tavrin::testing::Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return tavrin::testing::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
