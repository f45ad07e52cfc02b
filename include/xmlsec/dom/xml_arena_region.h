// One address range for every document's arena blocks in the process, so
// that a link between two nodes fits in 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quelvo {

// The range is reserved without access when the first block is needed and
// made usable block by block as arenas grow, so untouched pages cost nothing
// and the overcommit policy sees only what is in use. Blocks of documents
// that are gone come back here: a few stay in memory for the next
// documents (a FastCGI worker reuses them request after request), the rest
// are returned to the system and their addresses reused.
class TElXMLArenaRegion {
 public:
  // Links count in units of this many bytes; everything linked is aligned to it.
  static constexpr std::size_t kUnit = 8;
  static constexpr std::size_t kBlockSize = 1024 * 1024;

  // A block of kBlockSize bytes aligned to its size (std::bad_alloc when the
  // range is full); its contents are not cleared. `large` asks for a block
  // of a document that has grown past a few blocks: it may lie on a huge page.
  static void* TakeBlock(bool large = false);
  static void GiveBlock(void* block);

  // Offsets 0 (null) and 1 never name a block's contents: the range starts
  // with a block whose first unit is its header.
  static std::uint32_t OffsetOf(const void* p) {
    return p ? static_cast<std::uint32_t>((Address(p) - Address(base_)) / kUnit) : 0;
  }
  static void* AtOffset(std::uint32_t offset) {
    return offset ? base_ + std::size_t{offset} * kUnit : nullptr;
  }
  static bool Contains(const void* p) {
    return Address(p) - Address(base_) < size_;
  }

 private:
  static std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

  friend class TElXMLArenaRegionState;
  static inline char* base_ = nullptr;
  static inline std::size_t size_ = 0;
};

// A 32-bit link to an object in an arena block.
template <class T>
class TElXMLArenaRef {
 public:
  TElXMLArenaRef() = default;
  TElXMLArenaRef(T* p) : offset_(TElXMLArenaRegion::OffsetOf(p)) {}  // NOLINT: stands in for a pointer

  T* get() const { return static_cast<T*>(TElXMLArenaRegion::AtOffset(offset_)); }
  operator T*() const { return get(); }  // NOLINT
  T* operator->() const { return get(); }

 private:
  std::uint32_t offset_ = 0;
};

}  // namespace quelvo
