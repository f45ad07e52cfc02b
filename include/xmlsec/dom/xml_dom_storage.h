// Where a document keeps its nodes, texts and names: aligned arena blocks,
// stored texts and a pool of interned names and namespace URIs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xmlsec/dom/xml_arena_region.h"
#include "xmlsec/dom/xml_name.h"
#include "xmlsec/dom/xml_name_pool.h"

namespace quelvo {

class TElXMLDOMDocument;

// A text kept in the document's arena: one pointer, null for the empty text.
// Copies share the bytes; a node that changes its text stores a new one.
//
// The bytes are UTF-8 as the parser's window holds it: well-formed, except
// that a surrogate without its pair (a document read from UTF-16, or a
// reference such as "&#xD800;") stands alone in its three-byte form, so the
// UTF-16 given back is exactly the units the text was made of.
class TElXMLStoredText {
 public:
  TElXMLStoredText() = default;

  std::string_view Utf8() const {
    return rep_ ? std::string_view(reinterpret_cast<const char*>(rep_ + 1), *rep_ & kLengthMask)
                : std::string_view();
  }
  // No byte from 0x80 up: each byte is one UTF-16 unit.
  bool Ascii() const { return !rep_ || !(*rep_ & kNotAscii); }
  bool Empty() const { return rep_ == nullptr; }

  // The UTF-16 form, made on demand.
  std::u16string Str() const;
  void AppendTo(std::u16string& out) const;
  std::size_t Utf16Length() const;

 private:
  friend class TElXMLArena;
  static constexpr std::uint32_t kNotAscii = 0x80000000u;
  static constexpr std::uint32_t kLengthMask = 0x7FFFFFFFu;
  explicit TElXMLStoredText(const std::uint32_t* rep) : rep_(rep) {}
  const std::uint32_t* rep_ = nullptr;  // byte length and kNotAscii, then the bytes
};

// Hash and equality for maps keyed by text that are looked up by views.
struct TElXMLTextHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
};
struct TElXMLTextEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};


// Memory of one document. Nodes live in 1 MiB blocks aligned to their size
// (taken from TElXMLArenaRegion, so nodes link to each other in 32 bits),
// whose first word points back to the document, so a node finds its owner
// without storing it. Nothing here is freed before the document.
class TElXMLArena {
 public:
  static constexpr std::size_t kBlockSize = TElXMLArenaRegion::kBlockSize;
  // Blocks a document takes before it asks for ones on huge pages.
  static constexpr std::size_t kPlainBlocks = 2;

  explicit TElXMLArena(TElXMLDOMDocument* owner) : owner_(owner) {}
  ~TElXMLArena();
  TElXMLArena(const TElXMLArena&) = delete;
  TElXMLArena& operator=(const TElXMLArena&) = delete;

  // Moves the arena, with everything in it, to another document.
  void SetOwner(TElXMLDOMDocument* owner);

  // The document whose arena holds `node` (any address returned by Allocate).
  static TElXMLDOMDocument* OwnerOf(const void* node) {
    auto block = reinterpret_cast<std::uintptr_t>(node) & ~(std::uintptr_t{kBlockSize} - 1);
    return *reinterpret_cast<TElXMLDOMDocument* const*>(block);
  }

  // Raw memory for a node (size below a block, alignment at most 16).
  // Nodes are aligned at least to the unit of the links between them.
  void* Allocate(std::size_t size, std::size_t alignment);
  // Constructs a node in the arena. Node kinds that are not trivially
  // destructible get their destructor run when the arena goes.
  template <class T, class... Args>
  T* New(Args&&... args) {
    constexpr std::size_t alignment = alignof(T) > TElXMLArenaRegion::kUnit ? alignof(T) : TElXMLArenaRegion::kUnit;
    T* object = new (Allocate(sizeof(T), alignment)) T(std::forward<Args>(args)...);
    if constexpr (!std::is_trivially_destructible_v<T>)
      destructors_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
    return object;
  }

  // `utf8` in the stored form (see TElXMLStoredText); `ascii` says it has
  // no byte from 0x80 up.
  TElXMLStoredText Store(std::string_view utf8, bool ascii);
  // A text made by program, in UTF-16.
  TElXMLStoredText Store(std::u16string_view text);
  // Whitespace-only runs (ASCII) repeat a lot in indented documents; short
  // ones are shared.
  TElXMLStoredText StoreShared(std::string_view blank);
  // A short ASCII text that is often the same as one stored just before (the
  // value of a character reference) is shared with it; others are stored.
  TElXMLStoredText StoreRecent(std::string_view utf8, bool ascii);

  const TElXMLName* Name(std::u16string_view qualified);  // split at the first ":"
  const TElXMLName* Name(std::u16string_view prefix, std::u16string_view local);
  const std::u16string* Uri(std::u16string_view uri);  // interned; empty text included
  // The interned copy of `uri`, or null; interns nothing, so writers of a
  // document that others may be reading can use it.
  const std::u16string* FindUri(std::u16string_view uri) const;

  // Bytes used by this arena (block space handed out, large texts, pools),
  // for measurements.
  std::size_t BytesReserved() const {
    return bytes_reserved_ + names_.BytesReserved() + (cursor_ ? kBlockSize - static_cast<std::size_t>(limit_ - cursor_) : 0);
  }

 private:
  struct Destructor {
    void* object;
    void (*destroy)(void*);
  };
  // A document uses few distinct names and indentation runs, each many
  // times: a small direct-mapped memory of the last ones found spares most
  // lookups the hashing of the maps below.
  static constexpr std::size_t kRecentSlots = 64;
  template <class Text>
  static std::size_t RecentSlot(Text text) {
    return (text.size() * 31 + static_cast<std::size_t>(text.front()) * 7 + static_cast<std::size_t>(text.back())) %
           kRecentSlots;
  }
  void* AllocateBlock();
  void* AllocateText(std::size_t bytes);

  TElXMLDOMDocument* owner_;
  std::vector<void*> blocks_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  std::vector<std::unique_ptr<std::uint32_t[]>> large_texts_;
  std::vector<Destructor> destructors_;
  TElXMLNamePool names_;
  std::unordered_set<std::u16string, TElXMLTextHash, TElXMLTextEqual> uris_;
  std::unordered_map<std::string, TElXMLStoredText> shared_texts_;
  std::array<const TElXMLName*, kRecentSlots> recent_names_{};
  std::array<TElXMLStoredText, kRecentSlots> recent_texts_{};
  std::size_t bytes_reserved_ = 0;
};

}  // namespace quelvo
