/*
 * Keeps a Pascal-style account of the heap beside real host allocations. Each block is its own
 * zeroed host array, while `free_` maps offsets to free lengths in an address space the size of
 * the budget and decides whether a request fits and where it lands. tryAllocate takes the
 * lowest-offset free run that is large enough and splits it. release checks the pointer and size
 * against `blocks_`, then gives the rounded run back and merges it with its neighbours, so
 * maxAvail and memAvail show fragmentation.
 */
#include "platform/dos/dos_heap.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/runtime.h"
#include "platform/dos/dos_errors.h"

namespace dos {

// The budget is cut down to whole granules: 1003 gives 1000. A budget under 8 leaves no free run
// at all.
Heap::Heap(uint32_t budget) : budget_(budget / kGranule * kGranule) {
    if (budget_ > 0) free_[0] = budget_;
}

Heap::~Heap() = default;  // every block still held is host memory owned here

uint32_t Heap::rounded(uint32_t size) {
    return static_cast<uint32_t>((uint64_t{size} + kGranule - 1) / kGranule * kGranule);
}

void* Heap::tryAllocate(uint32_t size) {
    if (size == 0) return nullptr;
    // `need` stays 64-bit so a request near the 32-bit limit cannot wrap to a small one. Because
    // `free_` is ordered by offset, find_if is first-fit. Example: size 13 needs 16; a free run of
    // 40 at offset 0 leaves 24 free at offset 16.
    uint64_t need = (uint64_t{size} + kGranule - 1) / kGranule * kGranule;
    auto it =
        std::find_if(free_.begin(), free_.end(), [&](const auto& f) { return f.second >= need; });
    if (it == free_.end()) return nullptr;
    uint32_t offset = it->first;
    uint32_t length = it->second;
    free_.erase(it);
    if (length > need)
        free_[offset + static_cast<uint32_t>(need)] = length - static_cast<uint32_t>(need);
    // The host array has the requested size while the account takes the rounded size; make_unique
    // of an array value-initialises, so the bytes start zeroed.
    Block b{std::make_unique<uint8_t[]>(size), offset, size};
    void* p = b.memory.get();
    blocks_.emplace(p, std::move(b));
    return p;
}

void* Heap::allocate(uint32_t size) {
    if (size == 0) return nullptr;
    void* p = tryAllocate(size);
    if (!p) platform::runError(kRtlHeapOverflow);
    return p;
}

void Heap::release(void* block, uint32_t size) {
    if (!block && size == 0) return;
    auto it = blocks_.find(block);
    if (it == blocks_.end() || it->second.size != size) {
        if (it == blocks_.end())
            std::fprintf(stderr, "dos heap: release of %p (%u bytes), which is no live block\n",
                         block, size);
        else
            std::fprintf(stderr, "dos heap: block %p of %u bytes released with the size %u bytes\n",
                         block, it->second.size, size);
        platform::runError(kRtlInvalidPointer);
    }
    uint32_t offset = it->second.offset;
    // The length is rounded again from `size`, which was checked to match, so exactly what
    // tryAllocate took comes back.
    uint32_t length = rounded(size);
    blocks_.erase(it);
    // Merge with the free neighbours on both sides.
    auto next = free_.lower_bound(offset);
    // A free run starting right after the block is absorbed first, and then the block may join the
    // run ending at its offset, so no two runs in `free_` touch.
    if (next != free_.end() && next->first == offset + length) {
        length += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += length;
            return;
        }
    }
    free_[offset] = length;
}

uint32_t Heap::maxAvail() const {
    uint32_t m = 0;
    for (const auto& [offset, length] : free_) m = std::max(m, length);
    return m;
}

uint32_t Heap::memAvail() const {
    uint32_t sum = 0;
    for (const auto& [offset, length] : free_) sum += length;
    return sum;
}

}  // namespace dos
