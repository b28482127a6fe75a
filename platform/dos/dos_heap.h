// The program's heap: real host memory per block, accounted like the Pascal heap in a DOS
// memory budget, so that MaxAvail and MemAvail (and with them every "enough memory?" decision
// of the programs) behave as on the original machine, fragmentation included.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace dos {

class Heap {
  public:
    static constexpr uint32_t kDefaultBudget = 600 * 1024;
    static constexpr uint32_t kGranule = 8;  // block sizes are rounded up to this

    explicit Heap(uint32_t budget = kDefaultBudget);
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // A block of `size` bytes (zeroed), placed first-fit in address order like the Pascal heap.
    // allocate ends the program with run-time error 203 (heap overflow) when no free block is
    // large enough; tryAllocate returns nullptr instead. A size of 0 gives nullptr.
    void* allocate(uint32_t size);
    void* tryAllocate(uint32_t size);
    // Gives a block back. `size` must be the size it was allocated with; a pointer that is not
    // a live block or a size that differs is a programming error: it is described on standard
    // error and ends the program with run-time error 204 (invalid pointer operation).
    void release(void* block, uint32_t size);

    uint32_t maxAvail() const;  // the largest free block
    uint32_t memAvail() const;  // all free bytes
    uint32_t budget() const { return budget_; }
    size_t blockCount() const { return blocks_.size(); }

  private:
    struct Block {
        std::unique_ptr<uint8_t[]> memory;
        uint32_t offset;  // place in the accounted address space
        uint32_t size;    // as requested
    };
    static uint32_t rounded(uint32_t size);

    uint32_t budget_;
    std::map<uint32_t, uint32_t> free_;  // offset -> length, coalesced
    std::map<const void*, Block> blocks_;
};

}  // namespace dos
