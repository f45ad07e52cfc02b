// Writes nodes of the engine's tree as text in one writing mode: the plain
// form, Canonical XML (inclusive) or Exclusive Canonical XML.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_namespace_fixup.h"
#include "xmlsec/dom/xml_namespace_scope.h"
#include "xmlsec/writer/xml_escape.h"
#include "xmlsec/writer/xml_inherited_attributes.h"

namespace quelvo {

// A growing text buffer (UTF-8, see TElXMLOutputText) that, with a codec, is
// encoded and written out in large blocks as it fills.
class TElXMLOutput {
 public:
  explicit TElXMLOutput(TElXMLCodec* codec = nullptr) : codec_(codec), spills_(codec != nullptr) {}
  virtual ~TElXMLOutput() = default;
  TElXMLOutput(const TElXMLOutput&) = delete;
  TElXMLOutput& operator=(const TElXMLOutput&) = delete;

  TElXMLOutputText& Text() { return text_; }
  void MaybeSpill() {
    if (spills_ && text_.size() >= kSpillBytes) Spill();
  }
  // Hands what is buffered to the codec, which writes in blocks.
  virtual void Spill();
  // Spills and flushes the codec: the end of the output.
  virtual void Finish();
  // Whether U+FEFF and U+FFFE reach the destination; a byte codec leaves
  // them out, so the writer gives a character reference for them instead.
  virtual bool CarriesFEFFAndFFFE() const { return !codec_ || codec_->WritesFEFFAndFFFE(); }

 protected:
  // An output that takes the buffered text itself in Spill.
  struct SpillsItself {};
  explicit TElXMLOutput(SpillsItself) : codec_(nullptr), spills_(true) {}

 private:
  static constexpr std::size_t kSpillBytes = 1 << 16;
  TElXMLCodec* codec_;
  bool spills_;
  TElXMLOutputText text_;
};

// Output gathered as text lines: CR LF, a lone CR and a lone LF all become
// CR LF, and characters are kept as a byte codec writes them (a surrogate
// without its pair as "?", U+FEFF and U+FFFE left out), in UTF-8. This is
// the text a document written to bytes and read back as lines would give.
class TElXMLLinesOutput : public TElXMLOutput {
 public:
  TElXMLLinesOutput() : TElXMLOutput(SpillsItself{}) {}

  void Spill() override;
  void Finish() override;
  bool CarriesFEFFAndFFFE() const override { return false; }
  std::string& Lines() { return lines_; }

 private:
  void AppendUnit(char16_t unit);

  std::string lines_;
  char16_t pendingHigh_ = 0;
  bool pendingCR_ = false;
};

bool IsPlainMethod(TElXMLCanonicalizationMethod method);
bool IsCommentMethod(TElXMLCanonicalizationMethod method);
bool IsExclusiveMethod(TElXMLCanonicalizationMethod method);

// Writes without changing the tree: declarations that elements made by
// program need but do not carry are worked out on the side (see
// TElXMLNamespaceFixup) and written as if they were there.
class TElXMLNodeWriter {
 public:
  TElXMLNodeWriter(TElXMLOutput& out, TElXMLCanonicalizationMethod method,
                   const TElXMLDOMDocument* document);

  // Exclusive canonical form; `prefixList` is an InclusiveNamespaces
  // PrefixList ("#default" for the default namespace).
  void SetExclusive(std::u16string_view prefixList);
  // What the subtree's top element inherits from above it: the nearest
  // declaration of each prefix in `above` (copied) and the xml: attributes
  // it takes over (name, value; see InheritedXmlAttributes).
  void SetInherited(const TElXMLNamespaceScope& above, std::vector<TElXMLInheritedAttribute> xmlAttributes);

  // `text` with its character and entity references resolved (attribute
  // defaults are declared that way).
  std::u16string Resolve(std::u16string_view text) const;

  // `node` and everything below it.
  void WriteTree(const TElXMLDOMNode* node);
  // Leaves `node` and its subtree out of what is written (the enveloped
  // signature's own Signature element); the tree is not touched.
  void Exclude(const TElXMLDOMNode* node) { excluded_ = node; }
  // A comment or instruction at the document level, with its line feed.
  void WriteDocumentLevel(const TElXMLDOMNode* node, bool afterDocumentElement);
  // The children of the document in the writer's mode (no declaration).
  void WriteDocumentChildren(const TElXMLDOMDocument* document);

 private:
  // A namespace declaration as views: one the subtree's top inherits, or
  // one the exclusive form renders.
  struct Declaration {
    std::u16string_view prefix, value;  // prefix "" for the default namespace
  };

  // An attribute made for the writing: a declared default, a declaration
  // the fix-up adds or gives a new value, an inherited xml: attribute.
  struct Made {
    std::u16string_view name, prefix, local, uri, text;
  };
  // An attribute to write, 16 bytes however long the list: a node of the
  // tree, whose name and value are read from it, or an index into what
  // holds the rest.
  struct Entry {
    enum Kind : std::uint8_t { kTree, kInherited, kRendered, kMade };
    const TElXMLDOMAttr* attr;  // kTree
    std::uint32_t index;        // kInherited, kRendered, kMade
    Kind kind;
    bool declaration;
  };

  void Open(const TElXMLDOMElement* element, bool empty);
  // `empty`: nothing was written inside (the plain form closed the start tag).
  void Close(const TElXMLDOMElement* element, bool empty);
  void Leaf(const TElXMLDOMNode* node);

  void OpenPlain(const TElXMLDOMElement* element, bool empty);
  // Puts order_ in the canonical order of entries_.
  void SortEntries();
  void CollectCanonical(const TElXMLDOMElement* element);
  void CollectDefaults(const TElXMLDOMElement* element);
  void CollectInherited();
  void CollectExclusiveDeclarations(const TElXMLDOMElement* element);
  // `value` stays valid while the element's frame is open.
  void AddDeclarationEntry(std::u16string_view prefix, std::u16string_view value);
  void AddMade(const Made& made, bool declaration);
  // The local name (for a declaration: the prefix it declares) and the
  // namespace the canonical order sorts `entry` by.
  std::u16string_view LocalOf(const Entry& entry) const;
  std::u16string_view UriOf(const Entry& entry) const;
  std::u16string_view PrefixOf(const Entry& entry) const;
  void AppendName(TElXMLOutputText& text, const Entry& entry);
  // Appends `name`, a view of a name of the tree or of the fix-up (both
  // live as long as the writer), from its UTF-8 kept on the side.
  void AppendNameText(TElXMLOutputText& text, std::u16string_view name);
  const std::u16string& Keep(std::u16string text);
  // A prefix kept for as long as the writer (scopes hold it). Names of the
  // tree and of the fix-up, and the inherited prefixes, live as long as the
  // writer and are bound as they are.
  std::u16string_view Intern(std::u16string_view prefix);

  void WriteAttributeValue(const TElXMLDOMAttr* attr, const TElXMLEscapeMode& mode);
  void WriteReference(const TElXMLDOMEntityReference& ref, const TElXMLEscapeMode& mode);
  void WriteReplacementText(std::u16string_view text, const TElXMLEscapeMode& mode);

  TElXMLOutput& out_;
  TElXMLCanonicalizationMethod method_;
  const TElXMLDOMDocumentType* doctype_;
  bool plain_;
  bool comments_;
  bool exclusive_ = false;
  std::vector<std::u16string> inclusivePrefixes_;  // "" for "#default"

  const TElXMLDOMNode* root_ = nullptr;
  const TElXMLDOMNode* excluded_ = nullptr;
  std::vector<Declaration> inheritedDeclarations_;  // views of inheritedText_
  std::u16string inheritedText_;
  std::vector<TElXMLInheritedAttribute> inheritedXml_;

  // The names as the namespace fix-up leaves them, and the declarations in
  // scope in the tree.
  TElXMLNamespaceFixup fixup_;
  // Canonical form: the declarations in scope in the output (inclusive: the
  // output ancestors' and what the top inherits; exclusive: the tree's) and,
  // for the exclusive form, those rendered by output ancestors.
  TElXMLNamespaceScope output_;
  TElXMLNamespaceScope rendered_;
  std::unordered_set<std::u16string> prefixes_;

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> order_;  // of entries_, as written
  std::vector<Declaration> renderedDeclarations_;  // per element
  std::vector<Made> made_;                          // per element
  std::deque<std::u16string> kept_;                 // texts of made entries, per element

  // The UTF-8 of the names written lately, by the address of their text.
  struct NameBytes {
    const char16_t* name = nullptr;
    std::size_t size = 0;
    std::string utf8;
  };
  std::array<NameBytes, 256> nameBytes_;
};

}  // namespace quelvo
