/*
 * Implements the per-document arena. Node memory is carved from fixed-size blocks whose first
 * bytes record the owning document; long texts get memory of their own. On destruction the arena
 * runs registered destructors and then returns its blocks. Texts are stored as UTF-8 after a
 * 32-bit header word holding the byte length and a not-ASCII flag, and short runs can be shared
 * through slot caches and a map. Qualified names and namespace URIs are interned, so equal values
 * share one object.
 */
#include "xmlsec/dom/xml_dom_storage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "xmlsec/dom/xml_utf8_scan.h"

namespace quelvo {
namespace {

constexpr std::size_t kHeader = 16;  // the owner pointer, padded for alignment
// Texts longer than this get memory of their own rather than block space.
constexpr std::size_t kLargeText = 8 * 1024;
// Whitespace runs up to this length are shared between text nodes.
constexpr std::size_t kSharedTextMax = 64;

}  // namespace

std::u16string TElXMLStoredText::Str() const {
  std::u16string out;
  AppendTo(out);
  return out;
}

void TElXMLStoredText::AppendTo(std::u16string& out) const {
  AppendWindowTextAsUtf16(out, Utf8());
}

std::size_t TElXMLStoredText::Utf16Length() const {
  const std::string_view bytes = Utf8();
  // ASCII bytes map one to one onto UTF-16 units, so the byte count is the answer without a scan.
  if (Ascii()) return bytes.size();
  return WindowTextUtf16Length(bytes);
}

TElXMLArena::~TElXMLArena() {
  // Destructors run in reverse order of registration before any block is returned, so objects are
  // torn down while their memory is still held.
  for (auto it = destructors_.rbegin(); it != destructors_.rend(); ++it) it->destroy(it->object);
  for (void* block : blocks_) TElXMLArenaRegion::GiveBlock(block);
}

void TElXMLArena::SetOwner(TElXMLDOMDocument* owner) {
  owner_ = owner;
  // Rewrites the owner pointer at the start of every block already held, so nodes in earlier
  // blocks report the new owner.
  for (void* block : blocks_) *static_cast<TElXMLDOMDocument**>(block) = owner;
}

void* TElXMLArena::AllocateBlock() {
  void* block = TElXMLArenaRegion::TakeBlock(blocks_.size() >= kPlainBlocks);
  // Counts the used bytes of the block being left, header included; the first block adds nothing
  // because no cursor exists yet.
  if (cursor_) bytes_reserved_ += kBlockSize - static_cast<std::size_t>(limit_ - cursor_);
  blocks_.push_back(block);
  *static_cast<TElXMLDOMDocument**>(block) = owner_;
  // Allocation starts after the header, so the owner pointer is never overwritten.
  cursor_ = static_cast<char*>(block) + kHeader;
  limit_ = static_cast<char*>(block) + kBlockSize;
  return block;
}

void* TElXMLArena::Allocate(std::size_t size, std::size_t alignment) {
  auto align_up = [alignment](char* p) {
    auto v = reinterpret_cast<std::uintptr_t>(p);
    // Rounds up to a multiple of alignment, which must be a power of two: address 0x1005 with
    // alignment 8 becomes 0x1008.
    return reinterpret_cast<char*>((v + alignment - 1) & ~(alignment - 1));
  };
  char* p = cursor_ ? align_up(cursor_) : nullptr;
  // When the aligned request does not fit, the rest of the current block is abandoned and a new
  // block is started.
  if (!p || p + size > limit_) {
    AllocateBlock();
    p = align_up(cursor_);
  }
  cursor_ = p + size;
  return p;
}

void* TElXMLArena::AllocateText(std::size_t bytes) {
  if (bytes > kLargeText) {
    // Rounded up to whole 32-bit words: 8197 bytes take 2050 words, or 8200 bytes.
    large_texts_.emplace_back(new std::uint32_t[(bytes + 3) / 4]);
    bytes_reserved_ += bytes;
    return large_texts_.back().get();
  }
  return Allocate(bytes, alignof(std::uint32_t));
}

TElXMLStoredText TElXMLArena::Store(std::string_view utf8, bool ascii) {
  // Empty text is a default-constructed text with no allocation.
  if (utf8.empty()) return TElXMLStoredText();
  if (utf8.size() > TElXMLStoredText::kLengthMask) throw std::length_error("text too long to store");
  auto* rep = static_cast<std::uint32_t*>(AllocateText(sizeof(std::uint32_t) + utf8.size()));
  *rep = static_cast<std::uint32_t>(utf8.size()) | (ascii ? 0 : TElXMLStoredText::kNotAscii);
  std::memcpy(rep + 1, utf8.data(), utf8.size());
  return TElXMLStoredText(rep);
}

TElXMLStoredText TElXMLArena::Store(std::u16string_view text) {
  std::string utf8;
  const bool ascii = AppendUtf16AsWindowUtf8(utf8, text);
  return Store(utf8, ascii);
}

TElXMLStoredText TElXMLArena::StoreShared(std::string_view blank) {
  // Empty or long runs are stored normally, without sharing.
  if (blank.empty() || blank.size() > kSharedTextMax) return Store(blank, true);
  TElXMLStoredText& recent = recent_texts_[RecentSlot(blank)];
  // A hit in this run's recent slot returns the same stored text without a map lookup.
  if (recent.Utf8() == blank) return recent;
  auto it = shared_texts_.find(std::string(blank));
  // Each distinct run is stored once and kept in the map, so later nodes share it.
  if (it == shared_texts_.end()) it = shared_texts_.emplace(std::string(blank), Store(blank, true)).first;
  recent = it->second;
  return recent;
}

TElXMLStoredText TElXMLArena::StoreRecent(std::string_view utf8, bool ascii) {
  if (utf8.empty() || utf8.size() > kSharedTextMax) return Store(utf8, ascii);
  TElXMLStoredText& recent = recent_texts_[RecentSlot(utf8)];
  // Only the one slot is checked; a mismatch stores a new copy and takes over the slot, so repeats
  // share storage only while they keep hitting it.
  if (recent.Utf8() != utf8) recent = Store(utf8, ascii);
  return recent;
}

const TElXMLName* TElXMLArena::Name(std::u16string_view qualified) {
  // Empty names skip the recent cache; otherwise a slot hit avoids interning again.
  const TElXMLName** recent = qualified.empty() ? nullptr : &recent_names_[RecentSlot(qualified)];
  if (recent && *recent && (*recent)->Qualified() == qualified) return *recent;
  const TElXMLName* found = names_.Intern(qualified);
  if (recent) *recent = found;
  return found;
}

const TElXMLName* TElXMLArena::Name(std::u16string_view prefix, std::u16string_view local) {
  return names_.Intern(prefix, local);
}

const std::u16string* TElXMLArena::FindUri(std::u16string_view uri) const {
  auto it = uris_.find(uri);
  return it != uris_.end() ? &*it : nullptr;
}

const std::u16string* TElXMLArena::Uri(std::u16string_view uri) {
  // Equal URIs map to one interned string, so the pointers can be compared and shared.
  if (const std::u16string* interned = FindUri(uri)) return interned;
  // The reserved count grows by an estimate of two bytes per code unit plus a fixed 64.
  bytes_reserved_ += uri.size() * sizeof(char16_t) + 64;
  return &*uris_.emplace(uri).first;
}

}  // namespace quelvo
