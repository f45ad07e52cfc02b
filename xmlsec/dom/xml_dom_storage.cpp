#include "xmlsec/dom/xml_dom_storage.h"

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
  for (void* block : blocks_) TElXMLArenaRegion::GiveBlock(block);
}

void TElXMLArena::SetOwner(TElXMLDOMDocument* owner) {
  owner_ = owner;
  for (void* block : blocks_) *static_cast<TElXMLDOMDocument**>(block) = owner;
}

void* TElXMLArena::AllocateBlock() {
  void* block = TElXMLArenaRegion::TakeBlock(blocks_.size() >= kPlainBlocks);
  if (cursor_) bytes_reserved_ += kBlockSize - static_cast<std::size_t>(limit_ - cursor_);
  blocks_.push_back(block);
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
  TElXMLStoredText& recent = recent_texts_[RecentSlot(text)];
  if (recent.View() == text) return recent;
  auto it = shared_texts_.find(text);
  if (it == shared_texts_.end()) it = shared_texts_.emplace(std::u16string(text), Store(text)).first;
  recent = it->second;
  return recent;
}

TElXMLStoredText TElXMLArena::StoreRecent(std::u16string_view text) {
  if (text.empty() || text.size() > kSharedTextMax) return Store(text);
  TElXMLStoredText& recent = recent_texts_[RecentSlot(text)];
  if (recent.View() != text) recent = Store(text);
  return recent;
}

const TElXMLName* TElXMLArena::Name(std::u16string_view qualified) {
  const TElXMLName** recent = qualified.empty() ? nullptr : &recent_names_[RecentSlot(qualified)];
  if (recent && *recent && (*recent)->Qualified() == qualified) return *recent;
  const TElXMLName* found = names_.Intern(qualified);
  if (recent) *recent = found;
  return found;
}

const TElXMLName* TElXMLArena::Name(std::u16string_view prefix, std::u16string_view local) {
  return names_.Intern(prefix, local);
}

const std::u16string* TElXMLArena::Uri(std::u16string_view uri) {
  auto it = uris_.find(uri);
  if (it != uris_.end()) return &*it;
  bytes_reserved_ += uri.size() * sizeof(char16_t) + 64;
  return &*uris_.emplace(uri).first;
}

}  // namespace quelvo
