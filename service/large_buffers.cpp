// Large buffers on transparent huge pages. A big request fills several
// buffers of its own size (the body, the document's text, the answer), each
// written once from start to end; on 4 KiB pages every one of them costs a
// page fault per page, which was a good part of a large signing's time. The
// program's allocations keep going through malloc, and the aligned inside of
// one of 2 MiB or more is marked for huge pages, where the kernel offers
// them on request. Small documents allocate nothing that large, so their
// memory stays as it was.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = 2u << 20;

void* AllocateOrThrow(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  if (size >= kHugePage) {
    auto start = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(std::uintptr_t{kHugePage} - 1);
    // Advice only: where huge pages are off or refused, nothing changes.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
#endif
  return p;
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
