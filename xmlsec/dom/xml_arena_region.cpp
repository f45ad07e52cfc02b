#include "xmlsec/dom/xml_arena_region.h"

#include <sys/mman.h>

#include <mutex>
#include <new>
#include <vector>

namespace quelvo {

// The reservation and the blocks handed back, behind one lock.
class TElXMLArenaRegionState {
 public:
  static TElXMLArenaRegionState& Instance() {
    static TElXMLArenaRegionState* instance = new TElXMLArenaRegionState;  // documents may outlive statics
    return *instance;
  }

  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_.empty()) return Pop(kept_);
    if (!released_.empty()) return Pop(released_);
    Reserve();
    if (used_ + kBlock > TElXMLArenaRegion::size_) throw std::bad_alloc();
    char* block = TElXMLArenaRegion::base_ + used_;
    if (mprotect(block, kBlock, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
    used_ += kBlock;
    // Handing a block back must not fail for want of memory.
    released_.reserve(used_ / kBlock);
    return block;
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
  // 32-bit links in 8-byte units reach 32 GiB. A process limited in its
  // address space (ulimit -v) gets the largest range it may have.
  static constexpr std::size_t kLargest = (std::size_t{1} << 32) * TElXMLArenaRegion::kUnit;
  static constexpr std::size_t kSmallest = 64 * kBlock;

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
};

void* TElXMLArenaRegion::TakeBlock() { return TElXMLArenaRegionState::Instance().Take(); }

void TElXMLArenaRegion::GiveBlock(void* block) { TElXMLArenaRegionState::Instance().Give(block); }

}  // namespace quelvo
