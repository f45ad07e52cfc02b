#include "xmlsec/dom/xml_arena_region.h"

#include <sys/mman.h>

#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace quelvo {

// The reservation and the blocks handed back, behind one lock.
class TElXMLArenaRegionState {
 public:
  static TElXMLArenaRegionState& Instance() {
    static TElXMLArenaRegionState* instance = new TElXMLArenaRegionState;  // documents may outlive statics
    return *instance;
  }

  void* Take(bool large) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_.empty()) return Pop(kept_);
    if (large) return TakeHuge();
    if (!released_.empty()) return Pop(released_);
    return Commit(1);
  }

  // A program that makes many small documents one after the other (one per
  // CFE of an envelope, on every core) would otherwise fault in every page
  // of a fresh block each time. What a large document frees beyond the few
  // kept goes back to the system.
  void Give(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() < kKept) {
      kept_.push_back(block);
      return;
    }
    madvise(block, kBlock, MADV_DONTNEED);
    released_.push_back(block);
  }

 private:
  static constexpr std::size_t kBlock = TElXMLArenaRegion::kBlockSize;
  static constexpr std::size_t kKept = 8;
  static constexpr std::size_t kHugePage = 2 * kBlock;
  // 32-bit links in 8-byte units reach 32 GiB. A process limited in its
  // address space (ulimit -v) gets the largest range it may have.
  static constexpr std::size_t kLargest = (std::size_t{1} << 32) * TElXMLArenaRegion::kUnit;
  static constexpr std::size_t kSmallest = 64 * kBlock;

  // Blocks for a document that has grown large come in pairs that make one
  // 2 MiB page where the kernel offers transparent huge pages: one fault
  // instead of 512, which on some machines is most of the time a large
  // document takes to build. Small documents never get here, so they never
  // pay for a huge page.
  void* TakeHuge() {
    if (huge_spare_) return std::exchange(huge_spare_, nullptr);
    Reserve();
    if ((reinterpret_cast<std::uintptr_t>(TElXMLArenaRegion::base_) + used_) % kHugePage != 0) {
      if (void* odd = TryCommit(1)) released_.push_back(odd);  // a plain block for a later small document
    }
    char* pair = static_cast<char*>(Commit(2));
#if defined(MADV_HUGEPAGE)
    madvise(pair, kHugePage, MADV_HUGEPAGE);  // advice only: without huge pages nothing changes
#endif
    huge_spare_ = pair + kBlock;
    return pair;
  }

  // `count` fresh blocks made usable, or null when the range is full.
  void* TryCommit(std::size_t count) {
    Reserve();
    const std::size_t bytes = count * kBlock;
    if (used_ + bytes > TElXMLArenaRegion::size_) return nullptr;
    char* block = TElXMLArenaRegion::base_ + used_;
    if (mprotect(block, bytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
    used_ += bytes;
    // Handing a block back must not fail for want of memory.
    released_.reserve(used_ / kBlock);
    return block;
  }

  void* Commit(std::size_t count) {
    void* block = TryCommit(count);
    if (!block) throw std::bad_alloc();
    return block;
  }

  static void* Pop(std::vector<void*>& blocks) {
    void* block = blocks.back();
    blocks.pop_back();
    return block;
  }

  void Reserve() {
    if (TElXMLArenaRegion::base_) return;
    for (std::size_t size = kLargest; size >= kSmallest; size /= 2) {
      void* mapped = mmap(nullptr, size + kBlock, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (mapped == MAP_FAILED) continue;
      auto start = reinterpret_cast<std::uintptr_t>(mapped);
      auto aligned = (start + kBlock - 1) & ~(std::uintptr_t{kBlock} - 1);
      TElXMLArenaRegion::base_ = reinterpret_cast<char*>(aligned);
      TElXMLArenaRegion::size_ = size;
      return;
    }
    throw std::bad_alloc();
  }

  TElXMLArenaRegionState() { kept_.reserve(kKept); }

  std::mutex mutex_;
  std::size_t used_ = 0;
  std::vector<void*> kept_;      // in memory, ready for the next document
  std::vector<void*> released_;  // returned to the system, address kept
  void* huge_spare_ = nullptr;   // the second half of the last huge pair
};

void* TElXMLArenaRegion::TakeBlock(bool large) { return TElXMLArenaRegionState::Instance().Take(large); }

void TElXMLArenaRegion::GiveBlock(void* block) { TElXMLArenaRegionState::Instance().Give(block); }

}  // namespace quelvo
