#include "xmlsec/dom/xml_dom_storage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quelvo {
namespace {

constexpr std::size_t kHeader = 16;  // the owner pointer, padded for alignment
// Texts longer than this get memory of their own rather than block space.
constexpr std::size_t kLargeText = 8 * 1024;
// Whitespace runs up to this length are shared between text nodes.
constexpr std::size_t kSharedTextMax = 64;

}  // namespace

TElXMLArena::~TElXMLArena() {
  for (auto it = destructors_.rbegin(); it != destructors_.rend(); ++it) it->destroy(it->object);
  for (void* block : blocks_) std::free(block);
}

// Blocks come from slabs that double up to 16 blocks: each allocation this
// large is a mapping of its own, and unmapping hundreds of them one by one
// costs more than building a large document.
void* TElXMLArena::AllocateBlock() {
  if (slab_next_ == slab_end_) {
    std::size_t blocks = std::min<std::size_t>(std::size_t{1} << std::min<std::size_t>(blocks_.size(), 4), 16);
    void* slab = std::aligned_alloc(kBlockSize, blocks * kBlockSize);
    if (!slab) throw std::bad_alloc();
    blocks_.push_back(slab);
    slab_next_ = static_cast<char*>(slab);
    slab_end_ = slab_next_ + blocks * kBlockSize;
  }
  void* block = slab_next_;
  slab_next_ += kBlockSize;
  bytes_reserved_ += kBlockSize;
  *static_cast<TElXMLDOMDocument**>(block) = owner_;
  cursor_ = static_cast<char*>(block) + kHeader;
  limit_ = static_cast<char*>(block) + kBlockSize;
  return block;
}

void* TElXMLArena::Allocate(std::size_t size, std::size_t alignment) {
  auto align_up = [alignment](char* p) {
    auto v = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((v + alignment - 1) & ~(alignment - 1));
  };
  char* p = cursor_ ? align_up(cursor_) : nullptr;
  if (!p || p + size > limit_) {
    AllocateBlock();
    p = align_up(cursor_);
  }
  cursor_ = p + size;
  return p;
}

void* TElXMLArena::AllocateText(std::size_t bytes) {
  if (bytes > kLargeText) {
    large_texts_.emplace_back(new std::uint32_t[(bytes + 3) / 4]);
    bytes_reserved_ += bytes;
    return large_texts_.back().get();
  }
  return Allocate(bytes, alignof(std::uint32_t));
}

TElXMLStoredText TElXMLArena::Store(std::u16string_view text) {
  if (text.empty()) return TElXMLStoredText();
  std::size_t bytes = sizeof(std::uint32_t) + text.size() * sizeof(char16_t);
  auto* rep = static_cast<std::uint32_t*>(AllocateText(bytes));
  *rep = static_cast<std::uint32_t>(text.size());
  std::memcpy(rep + 1, text.data(), text.size() * sizeof(char16_t));
  return TElXMLStoredText(rep);
}

TElXMLStoredText TElXMLArena::StoreShared(std::u16string_view text) {
  if (text.empty() || text.size() > kSharedTextMax) return Store(text);
  auto it = shared_texts_.find(text);
  if (it != shared_texts_.end()) return it->second;
  TElXMLStoredText stored = Store(text);
  shared_texts_.emplace(std::u16string(text), stored);
  return stored;
}

const TElXMLName* TElXMLArena::Name(std::u16string_view qualified) {
  auto it = names_.find(qualified);
  if (it != names_.end()) return &it->second;
  std::size_t colon = qualified.find(u':');
  TElXMLName name;
  name.qualified = std::u16string(qualified);
  if (colon != std::u16string_view::npos) {
    name.prefix = std::u16string(qualified.substr(0, colon));
    name.local = std::u16string(qualified.substr(colon + 1));
  } else {
    name.local = name.qualified;
  }
  bytes_reserved_ += 3 * qualified.size() * sizeof(char16_t) + 160;
  return &names_.emplace(name.qualified, std::move(name)).first->second;
}

const TElXMLName* TElXMLArena::Name(std::u16string_view prefix, std::u16string_view local) {
  if (prefix.empty()) {
    // A local name holding ":" must not be split again under its qualified form.
    if (local.find(u':') == std::u16string_view::npos) return Name(local);
  } else if (local.empty()) {
    return Name(std::u16string(prefix) + u":");
  }
  std::u16string qualified = prefix.empty() ? std::u16string(local)
                                            : std::u16string(prefix) + u":" + std::u16string(local);
  const TElXMLName* found = Name(qualified);
  if (found->prefix == prefix && found->local == local) return found;
  // Same qualified text, other split: keep it under a private key.
  std::u16string key = u"\uFFFF" + std::u16string(prefix) + u"\uFFFF" + std::u16string(local);
  auto it = names_.find(std::u16string_view(key));
  if (it != names_.end()) return &it->second;
  TElXMLName name{qualified, std::u16string(prefix), std::u16string(local)};
  return &names_.emplace(key, std::move(name)).first->second;
}

const std::u16string* TElXMLArena::Uri(std::u16string_view uri) {
  auto it = uris_.find(uri);
  if (it != uris_.end()) return &*it;
  bytes_reserved_ += uri.size() * sizeof(char16_t) + 64;
  return &*uris_.emplace(uri).first;
}

}  // namespace quelvo
