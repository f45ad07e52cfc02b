#include "xmlsec/writer/xml_node_writer.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_attribute_values.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

// No flush here: a surrogate pair may be split between two spills.
void TElXMLOutput::Spill() {
  if (!codec_) return;
  codec_->WriteUtf8(text_.Bytes());
  text_.clear();
}

void TElXMLOutput::Finish() {
  Spill();
  if (codec_) codec_->Flush();
}

namespace {

// A byte that may start a character the lines treat on their own: a line
// break, a surrogate (0xED) or U+FEFF and U+FFFE (0xEF).
bool StartsSpecial(unsigned char b) { return b == '\n' || b == '\r' || b == 0xED || b == 0xEF; }

void AppendUtf8Unit(std::string& out, char32_t code) {
  char bytes[4];
  out.append(bytes, EncodeUtf8Unit(code, bytes));
}

}  // namespace

void TElXMLLinesOutput::AppendUnit(char16_t c) {
  if (pendingCR_) {
    pendingCR_ = false;
    if (c == u'\n') return;
  }
  if (pendingHigh_) {
    char16_t high = pendingHigh_;
    pendingHigh_ = 0;
    if (c >= 0xDC00 && c <= 0xDFFF) {
      AppendUtf8Unit(lines_, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (c - 0xDC00));
      return;
    }
    lines_.push_back('?');
  }
  if (c == u'\r') {
    lines_.append("\r\n");
    pendingCR_ = true;
  } else if (c == u'\n') {
    lines_.append("\r\n");
  } else if (c >= 0xD800 && c <= 0xDBFF) {
    pendingHigh_ = c;
  } else if (c >= 0xDC00 && c <= 0xDFFF) {
    lines_.push_back('?');
  } else if (c != 0xFEFF && c != 0xFFFE) {
    AppendUtf8Unit(lines_, c);
  }
}

void TElXMLLinesOutput::Spill() {
  const std::string& text = Text().Bytes();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ordinary characters are copied in one go.
    std::size_t run = i;
    if (!pendingHigh_ && !pendingCR_)
      while (run < n && !StartsSpecial(p[run])) ++run;
    if (run > i) {
      lines_.append(text, i, run - i);
      i = run;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(p[i]);
    char32_t code = DecodeUtf8Char(p + i, length);
    i += length;
    if (code > 0xFFFF) {
      code -= 0x10000;
      AppendUnit(static_cast<char16_t>(0xD800 + (code >> 10)));
      AppendUnit(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      AppendUnit(static_cast<char16_t>(code));
    }
  }
  Text().clear();
}

void TElXMLLinesOutput::Finish() {
  Spill();
  if (pendingHigh_) {
    pendingHigh_ = 0;
    lines_.push_back('?');
  }
}

bool IsPlainMethod(TElXMLCanonicalizationMethod method) {
  return method == xcmNone || method == xcmMinCanon;
}
bool IsCommentMethod(TElXMLCanonicalizationMethod method) {
  return method == xcmCanonComment || method == xcmExclCanonComment || method == xcmCanonComment_v1_1;
}
bool IsExclusiveMethod(TElXMLCanonicalizationMethod method) {
  return method == xcmExclCanon || method == xcmExclCanonComment;
}

namespace {

const std::u16string kXmlnsPrefix = u"xmlns";
const std::u16string kXmlPrefix = u"xml";

// An attribute's written name: prefix ":" local name when both are there,
// else whichever is (the default declaration's node name is "xmlns:").
std::u16string_view WrittenName(const TElXMLName& name) {
  if (name.Local().empty()) return name.Prefix();
  if (name.Prefix().empty()) return name.Local();
  return name.Qualified();
}

bool IsScalarValue(long code) { return code >= 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

}  // namespace

TElXMLNodeWriter::TElXMLNodeWriter(TElXMLOutput& out, TElXMLCanonicalizationMethod method,
                                   const TElXMLDOMDocument* document)
    : out_(out),
      method_(method),
      doctype_(document ? document->DocumentType() : nullptr),
      plain_(IsPlainMethod(method)),
      comments_(IsPlainMethod(method) || IsCommentMethod(method)) {}

void TElXMLNodeWriter::SetExclusive(std::u16string_view prefixList) {
  exclusive_ = true;
  inclusivePrefixes_.clear();
  std::size_t i = 0;
  while (i < prefixList.size()) {
    while (i < prefixList.size() && IsXmlBlank(prefixList[i])) ++i;
    std::size_t start = i;
    while (i < prefixList.size() && !IsXmlBlank(prefixList[i])) ++i;
    if (i == start) break;
    std::u16string_view token = prefixList.substr(start, i - start);
    inclusivePrefixes_.emplace_back(token == u"#default" ? std::u16string_view() : token);
  }
}

// One text holds every prefix and value, sized before it is filled so that
// the views into it stay put: an element may inherit many declarations.
void TElXMLNodeWriter::SetInherited(const TElXMLNamespaceScope& above,
                                    std::vector<TElXMLInheritedAttribute> xmlAttributes) {
  std::size_t size = 0, count = 0;
  above.ForEachBound([&](std::u16string_view prefix, const TElXMLNamespaceScope::Binding& binding) {
    size += prefix.size() + binding.uri.size();
    ++count;
  });
  inheritedText_.clear();
  inheritedText_.reserve(size);
  inheritedDeclarations_.clear();
  inheritedDeclarations_.reserve(count);
  auto keep = [this](std::u16string_view text) {
    std::size_t start = inheritedText_.size();
    inheritedText_.append(text);
    return std::u16string_view(inheritedText_).substr(start);
  };
  above.ForEachBound([&](std::u16string_view prefix, const TElXMLNamespaceScope::Binding& binding) {
    std::u16string_view keptPrefix = keep(prefix);
    inheritedDeclarations_.push_back({keptPrefix, keep(binding.uri)});
  });
  inheritedXml_ = std::move(xmlAttributes);
}

void TElXMLNodeWriter::WriteDocumentChildren(const TElXMLDOMDocument* document) {
  bool afterElement = false;
  for (const TElXMLDOMNode* child = document->FirstChild(); child; child = child->NextSibling()) {
    if (child == excluded_) continue;
    switch (child->NodeType()) {
      case ntElement:
        WriteTree(child);
        afterElement = true;
        break;
      case ntComment:
      case ntProcessingInstruction:
        WriteDocumentLevel(child, afterElement);
        break;
      default:
        // Text between top-level items and the document type belong to the
        // plain form only.
        if (method_ == xcmNone) Leaf(child);
    }
    out_.MaybeSpill();
  }
}

void TElXMLNodeWriter::WriteDocumentLevel(const TElXMLDOMNode* node, bool afterDocumentElement) {
  if (node->NodeType() == ntComment && !comments_) return;
  if (method_ == xcmNone) {
    Leaf(node);
    return;
  }
  if (afterDocumentElement) out_.Text().push_back(u'\n');
  Leaf(node);
  if (!afterDocumentElement) out_.Text().push_back(u'\n');
}

void TElXMLNodeWriter::WriteTree(const TElXMLDOMNode* root) {
  if (root->NodeType() == ntDocument) {
    WriteDocumentChildren(static_cast<const TElXMLDOMDocument*>(root));
    return;
  }
  if (root == excluded_) return;
  root_ = root;
  // The declarations above the subtree are in scope as the tree holds them.
  std::int32_t depth = fixup_.Scope().Depth();
  fixup_.EnterPath(root->ParentNode(), false);
  bool inherits = !plain_ && exclusive_ && root->NodeType() == ntElement;
  if (inherits) {
    // The exclusive form looks declarations up in the tree, the subtree's
    // ancestors included.
    output_.OpenFrame();
    for (const auto& [prefix, value] : inheritedDeclarations_) output_.Bind(prefix, value, 0);
  }
  auto firstWritten = [this](const TElXMLDOMNode* node) {
    while (node && node == excluded_) node = node->NextSibling();
    return node;
  };
  TElXMLDOMTree::Walk(
      root,
      [&](const TElXMLDOMNode* node) {
        if (node == excluded_) return false;
        if (auto* element = node->As<TElXMLDOMElement>()) {
          Open(element, firstWritten(element->FirstChild()) == nullptr);
          return true;
        }
        Leaf(node);
        out_.MaybeSpill();
        return false;
      },
      [&](const TElXMLDOMNode* node) {
        if (node == excluded_) return;
        if (auto* element = node->As<TElXMLDOMElement>()) {
          Close(element, firstWritten(element->FirstChild()) == nullptr);
          out_.MaybeSpill();
        }
      });
  if (inherits) output_.CloseFrame();
  while (fixup_.Scope().Depth() > depth) fixup_.Leave();
}

void TElXMLNodeWriter::Leaf(const TElXMLDOMNode* node) {
  TElXMLOutputText& text = out_.Text();
  switch (node->NodeType()) {
    case ntText:
      AppendEscaped(text, node->As<TElXMLDOMCharacterData>()->DataUtf8(), {false, !plain_});
      break;
    case ntCDATASection:
      if (plain_) {
        text.append(u"<![CDATA[");
        text.AppendUtf8(node->As<TElXMLDOMCharacterData>()->DataUtf8());
        text.append(u"]]>");
      } else {
        AppendEscaped(text, node->As<TElXMLDOMCharacterData>()->DataUtf8(), {false, true});
      }
      break;
    case ntEntityReference:
      WriteReference(*node->As<TElXMLDOMEntityReference>(), {false, !plain_});
      break;
    case ntComment:
      if (!comments_) break;
      text.append(u"<!--");
      text.AppendUtf8(node->As<TElXMLDOMCharacterData>()->DataUtf8());
      text.append(u"-->");
      break;
    case ntProcessingInstruction: {
      // Target, one space and the data: the blanks after the target only
      // separate, and verifiers rebuild the instruction that way.
      const std::u16string stored = node->As<TElXMLDOMCharacterData>()->Data();
      std::u16string_view target = node->NodeName();
      std::size_t data = std::min(target.size(), stored.size());
      while (data < stored.size() && IsXmlBlank(stored[data])) ++data;
      text.append(u"<?");
      text.append(target);
      if (data < stored.size()) text.push_back(u' ');
      text.append(std::u16string_view(stored).substr(data));
      text.append(u"?>");
      break;
    }
    case ntDocumentType: {
      auto* doctype = node->As<TElXMLDOMDocumentType>();
      text.append(u"<!DOCTYPE ");
      text.append(doctype->Name());
      if (!doctype->PublicID().empty()) {
        text.append(u" PUBLIC \"").append(doctype->PublicID()).append(u"\" \"");
        text.append(doctype->SystemID()).append(u"\"");
      } else if (!doctype->SystemID().empty()) {
        text.append(u" SYSTEM \"").append(doctype->SystemID()).append(u"\"");
      }
      if (doctype->HasInternalSubset()) text.append(u" [").append(doctype->InternalSubset()).append(u"]");
      text.push_back(u'>');
      break;
    }
    case ntDocument:
      WriteDocumentChildren(node->As<TElXMLDOMDocument>());
      break;
    case ntAttribute: {
      auto* attr = node->As<TElXMLDOMAttr>();
      char16_t quote = plain_ ? attr->Quote() : u'"';
      AppendNameText(text, WrittenName(attr->Name()));
      text.push_back(u'=');
      text.push_back(quote);
      WriteAttributeValue(attr, {true, !plain_, quote, attr->Specified()});
      out_.Text().push_back(quote);
      break;
    }
    default:
      break;
  }
}

// ---- Elements ----

void TElXMLNodeWriter::Open(const TElXMLDOMElement* element, bool empty) {
  fixup_.Enter(element);
  if (plain_) {
    OpenPlain(element, empty);
    return;
  }
  CollectCanonical(element);
  SortEntries();
  TElXMLOutputText& text = out_.Text();
  text.push_back(u'<');
  AppendNameText(text, fixup_.NameOf(element).Qualified());
  const TElXMLEscapeMode mode{true, true};
  for (std::uint32_t index : order_) {
    const Entry& entry = entries_[index];
    text.push_back(u' ');
    AppendName(text, entry);
    text.append(u"=\"");
    switch (entry.kind) {
      case Entry::kTree:
        WriteAttributeValue(entry.attr, mode);
        break;
      case Entry::kInherited:
        AppendEscaped(text, inheritedDeclarations_[entry.index].value, mode);
        break;
      case Entry::kRendered:
        AppendEscaped(text, renderedDeclarations_[entry.index].value, mode);
        break;
      case Entry::kMade:
        AppendEscaped(text, made_[entry.index].text, mode);
        break;
    }
    text.push_back(u'"');
    // A start tag may be as long as the document: it goes out as it comes.
    out_.MaybeSpill();
  }
  text.push_back(u'>');
}

std::u16string_view TElXMLNodeWriter::LocalOf(const Entry& entry) const {
  switch (entry.kind) {
    case Entry::kTree:
      return fixup_.NameOf(entry.attr).Local();
    case Entry::kInherited:
      return inheritedDeclarations_[entry.index].prefix;
    case Entry::kRendered:
      return renderedDeclarations_[entry.index].prefix;
    case Entry::kMade:
      break;
  }
  return made_[entry.index].local;
}

std::u16string_view TElXMLNodeWriter::PrefixOf(const Entry& entry) const {
  if (entry.kind == Entry::kTree) return fixup_.NameOf(entry.attr).Prefix();
  if (entry.kind == Entry::kMade) return made_[entry.index].prefix;
  return kXmlnsPrefix;
}

std::u16string_view TElXMLNodeWriter::UriOf(const Entry& entry) const {
  if (entry.declaration) return kXmlnsNamespaceURI;
  if (entry.kind == Entry::kTree) return fixup_.UriOf(entry.attr);
  return made_[entry.index].uri;
}

void TElXMLNodeWriter::AppendNameText(TElXMLOutputText& text, std::u16string_view name) {
  const auto address = reinterpret_cast<std::uintptr_t>(name.data());
  NameBytes& slot = nameBytes_[((address >> 3) ^ name.size()) % nameBytes_.size()];
  if (slot.name != name.data() || slot.size != name.size()) {
    slot.name = name.data();
    slot.size = name.size();
    slot.utf8.clear();
    AppendUtf16AsWindowUtf8(slot.utf8, name);
  }
  text.AppendUtf8(slot.utf8);
}

void TElXMLNodeWriter::AppendName(TElXMLOutputText& text, const Entry& entry) {
  switch (entry.kind) {
    case Entry::kTree:
      AppendNameText(text, WrittenName(fixup_.NameOf(entry.attr)));
      return;
    case Entry::kMade:
      text.append(made_[entry.index].name);
      return;
    case Entry::kInherited:
    case Entry::kRendered:
      break;
  }
  // The default namespace's declaration is "xmlns" alone.
  text.append(kXmlnsPrefix);
  std::u16string_view prefix = LocalOf(entry);
  if (!prefix.empty()) text.append(u":").append(prefix);
}

// Declarations first, by prefix, then attributes by namespace URI and local
// name; entries that compare equal keep their order.
void TElXMLNodeWriter::SortEntries() {
  order_.resize(entries_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  // The entries stay where they are: moving indices costs less than moving
  // entries on long lists.
  std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t left, std::uint32_t right) {
    const Entry& a = entries_[left];
    const Entry& b = entries_[right];
    if (a.declaration != b.declaration) return a.declaration;
    if (!a.declaration) {
      std::u16string_view uriA = UriOf(a), uriB = UriOf(b);
      if (uriA != uriB) return uriA < uriB;
    }
    return LocalOf(a) < LocalOf(b);
  });
}

void TElXMLNodeWriter::Close(const TElXMLDOMElement* element, bool empty) {
  TElXMLOutputText& text = out_.Text();
  if (!plain_ || !empty) {
    text.append(u"</");
    AppendNameText(text, fixup_.NameOf(element).Qualified());
    text.push_back(u'>');
  }
  fixup_.Leave();
  if (plain_) return;
  output_.CloseFrame();
  if (exclusive_) rendered_.CloseFrame();
}

void TElXMLNodeWriter::OpenPlain(const TElXMLDOMElement* element, bool empty) {
  TElXMLOutputText& text = out_.Text();
  text.push_back(u'<');
  AppendNameText(text, fixup_.NameOf(element).Qualified());
  for (const TElXMLDOMAttr* attr = element->FirstAttribute(); attr;
       attr = static_cast<const TElXMLDOMAttr*>(attr->NextSibling())) {
    char16_t quote = attr->Quote();
    text.push_back(u' ');
    AppendNameText(text, WrittenName(fixup_.NameOf(attr)));
    text.push_back(u'=');
    text.push_back(quote);
    if (const std::u16string* value = fixup_.NewValueOf(attr))
      AppendEscaped(text, *value, {true, false, quote, true});
    else
      WriteAttributeValue(attr, {true, false, quote, attr->Specified()});
    text.push_back(quote);
    out_.MaybeSpill();
  }
  // Declarations the fix-up adds: set by program, in double quotes.
  if (const auto* added = fixup_.AddedTo(element)) {
    for (const TElXMLNamespaceFixup::Added& declaration : *added) {
      text.push_back(u' ');
      AppendNameText(text, WrittenName(*declaration.name));
      text.append(u"=\"");
      AppendEscaped(text, *declaration.value, {true, false, u'"', true});
      text.push_back(u'"');
    }
  }
  text.append(empty ? u"/>" : u">");
}

const std::u16string& TElXMLNodeWriter::Keep(std::u16string text) { return kept_.emplace_back(std::move(text)); }

void TElXMLNodeWriter::AddMade(const Made& made, bool declaration) {
  entries_.push_back({nullptr, static_cast<std::uint32_t>(made_.size()), Entry::kMade, declaration});
  made_.push_back(made);
}

std::u16string_view TElXMLNodeWriter::Intern(std::u16string_view prefix) {
  return *prefixes_.emplace(prefix).first;
}

void TElXMLNodeWriter::CollectCanonical(const TElXMLDOMElement* element) {
  entries_.clear();
  made_.clear();
  renderedDeclarations_.clear();
  kept_.clear();
  if (const TElXMLDOMAttr* last = element->LastAttribute())
    entries_.reserve(static_cast<std::size_t>(last->RelativeIndex()) + 8);
  bool top = element == root_;
  output_.OpenFrame();
  if (exclusive_) rendered_.OpenFrame();

  // A declaration is superfluous when the nearest ancestor that declares
  // the same prefix gives the same value, or, with none, when it is empty.
  auto superfluous = [this](std::u16string_view prefix, std::u16string_view value) {
    const TElXMLNamespaceScope::Binding* nearest = output_.Outer(prefix);
    return nearest ? nearest->uri == value : value.empty();
  };
  // `attr` is a declaration of the tree, written as it stands; one made
  // (added by the fix-up, or given a new value by it) has its `value`.
  auto addDeclaration = [&](const TElXMLDOMAttr* attr, const TElXMLName& name, const std::u16string* value) {
    std::u16string_view bound = value ? std::u16string_view(*value) : output_.BindDeclaration(attr, 0);
    if (value) output_.Bind(name.Local(), bound, 0);
    if (superfluous(name.Local(), bound)) return;
    if (value) AddMade({WrittenName(name), name.Prefix(), name.Local(), kXmlnsNamespaceURI, *value}, true);
    else entries_.push_back({attr, 0, Entry::kTree, true});
  };
  const std::vector<TElXMLNamespaceFixup::Added>* added = fixup_.AddedTo(element);

  for (const TElXMLDOMAttr* attr = element->FirstAttribute(); attr;
       attr = static_cast<const TElXMLDOMAttr*>(attr->NextSibling())) {
    const TElXMLName& name = fixup_.NameOf(attr);
    const std::u16string* newValue = fixup_.NewValueOf(attr);
    if (!attr->IsNamespaceDeclaration()) {
      entries_.push_back({attr, 0, Entry::kTree, false});
    } else if (exclusive_) {
      if (newValue) output_.Bind(name.Local(), *newValue, 0);
      else output_.BindDeclaration(attr, 0);
    } else {
      addDeclaration(attr, name, newValue);
    }
  }
  if (added) {
    for (const TElXMLNamespaceFixup::Added& declaration : *added) {
      if (exclusive_) output_.Bind(declaration.name->Local(), *declaration.value, 0);
      else addDeclaration(nullptr, *declaration.name, declaration.value);
    }
  }
  if (top && !exclusive_ && !inheritedDeclarations_.empty()) {
    // What the element declares itself wins over what it inherits.
    std::unordered_set<std::u16string_view> own;
    for (const TElXMLDOMAttr* attr = element->FirstAttribute(); attr;
         attr = static_cast<const TElXMLDOMAttr*>(attr->NextSibling()))
      if (attr->IsNamespaceDeclaration()) own.insert(fixup_.NameOf(attr).Local());
    if (added)
      for (const TElXMLNamespaceFixup::Added& declaration : *added) own.insert(declaration.name->Local());
    for (std::size_t i = 0; i < inheritedDeclarations_.size(); ++i) {
      const auto& [prefix, value] = inheritedDeclarations_[i];
      if (own.count(prefix)) continue;
      bool drop = superfluous(prefix, value);
      output_.Bind(prefix, value, 0);
      if (!drop) entries_.push_back({nullptr, static_cast<std::uint32_t>(i), Entry::kInherited, true});
    }
  }
  CollectDefaults(element);
  if (top && !exclusive_) CollectInherited();
  if (exclusive_) CollectExclusiveDeclarations(element);
}

// Attribute defaults of the document type for this element's name that the
// element does not carry; the first declaration of an attribute binds.
void TElXMLNodeWriter::CollectDefaults(const TElXMLDOMElement* element) {
  const auto* defaults = doctype_ ? doctype_->DefaultAttributesFor(element->TagName()) : nullptr;
  if (!defaults) return;
  std::unordered_set<std::u16string_view> present;
  for (const TElXMLDOMAttr* attr = element->FirstAttribute(); attr;
       attr = static_cast<const TElXMLDOMAttr*>(attr->NextSibling()))
    present.insert(fixup_.NameOf(attr).Qualified());
  if (const auto* added = fixup_.AddedTo(element))
    for (const TElXMLNamespaceFixup::Added& declaration : *added) present.insert(declaration.name->Qualified());
  for (const TElXMLDefaultAttribute* binding : *defaults) {
    const TElXMLDefaultAttribute& def = *binding;
    if (present.count(def.attribute)) continue;
    std::u16string_view name = def.attribute;
    std::size_t colon = name.find(u':');
    Made made;
    made.name = name;
    made.prefix = colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
    made.local = colon == std::u16string_view::npos ? name : name.substr(colon + 1);
    bool declaration = made.prefix == kXmlnsPrefix || name == kXmlnsPrefix;
    // The scope holds the namespace while the element is open.
    if (!made.prefix.empty() && !declaration) made.uri = fixup_.Scope().Bound(made.prefix);
    made.text = Keep(Resolve(def.value));
    AddMade(made, declaration);
  }
}

// The xml: attributes in scope above the subtree, where the element has no
// such attribute (given or by default) of its own, or in its place.
void TElXMLNodeWriter::CollectInherited() {
  static const std::u16string xmlNamespace = kXmlNamespaceURI;
  for (const TElXMLInheritedAttribute& inherited : inheritedXml_) {
    std::u16string_view qualified = inherited.name;
    Made made{qualified, qualified.substr(0, 3), qualified.substr(4), xmlNamespace, inherited.value};
    auto own = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return !entry.declaration && PrefixOf(entry) == made.prefix && LocalOf(entry) == made.local;
    });
    if (own == entries_.end()) {
      AddMade(made, false);
    } else if (inherited.replacesOwn) {
      *own = {nullptr, static_cast<std::uint32_t>(made_.size()), Entry::kMade, false};
      made_.push_back(made);
    }
  }
}

namespace {

// Prefix lists up to this long are searched in place.
constexpr std::size_t kLinearPrefixCheck = 16;

}  // namespace

// Exclusive form: declare the prefixes the element visibly uses (its own
// and its attributes') and those of the PrefixList, where the nearest
// output ancestor did not already render the same binding.
void TElXMLNodeWriter::CollectExclusiveDeclarations(const TElXMLDOMElement* element) {
  std::vector<std::u16string_view> prefixes;
  // A long attribute list may use as many prefixes: past a few, a set
  // keeps the check linear.
  std::unordered_set<std::u16string_view> seen;
  auto want = [&prefixes, &seen](std::u16string_view prefix) {
    if (prefix == kXmlPrefix || prefix == kXmlnsPrefix) return;
    if (prefixes.size() < kLinearPrefixCheck) {
      if (std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end()) return;
    } else {
      if (seen.empty()) seen.insert(prefixes.begin(), prefixes.end());
      if (!seen.insert(prefix).second) return;
    }
    prefixes.push_back(prefix);
  };
  want(fixup_.NameOf(element).Prefix());
  for (const Entry& entry : entries_)
    if (!entry.declaration && !PrefixOf(entry).empty()) want(PrefixOf(entry));
  for (const std::u16string& prefix : inclusivePrefixes_) want(prefix);

  for (std::u16string_view prefix : prefixes) {
    const TElXMLNamespaceScope::Binding* bound = output_.Nearest(prefix);
    std::u16string_view value = bound ? bound->uri : std::u16string_view();
    if (!prefix.empty() && value.empty()) continue;  // not bound here
    const TElXMLNamespaceScope::Binding* shown = rendered_.Outer(prefix);
    bool render = value.empty() ? shown && !shown->uri.empty() : !shown || shown->uri != value;
    if (render) AddDeclarationEntry(prefix, value);
  }
}

// `value` is bound in the output scope while the element is open.
void TElXMLNodeWriter::AddDeclarationEntry(std::u16string_view prefix, std::u16string_view value) {
  prefix = Intern(prefix);
  rendered_.Bind(prefix, value, 0);
  entries_.push_back({nullptr, static_cast<std::uint32_t>(renderedDeclarations_.size()), Entry::kRendered, true});
  renderedDeclarations_.push_back({prefix, value});
}

// ---- Attribute values and references ----

void TElXMLNodeWriter::WriteAttributeValue(const TElXMLDOMAttr* attr, const TElXMLEscapeMode& mode) {
  for (const TElXMLDOMNode* part = attr->FirstChild(); part; part = part->NextSibling()) {
    if (auto* text = part->As<TElXMLDOMCharacterData>())
      AppendEscaped(out_.Text(), text->DataUtf8(), mode);
    else if (auto* ref = part->As<TElXMLDOMEntityReference>())
      WriteReference(*ref, mode);
    else
      AppendEscaped(out_.Text(), part->NodeValue(), mode);
  }
}

void TElXMLNodeWriter::WriteReference(const TElXMLDOMEntityReference& ref, const TElXMLEscapeMode& mode) {
  TElXMLOutputText& text = out_.Text();
  if (!mode.canonical) {
    text.push_back(u'&');
    text.append(ref.NodeName());
    text.push_back(u';');
    return;
  }
  if (ref.IsCharacterReference()) {
    long code = ref.CharacterCode();
    if (!IsScalarValue(code)) {
      text.push_back(u'?');  // what no charset can hold
    } else if ((code < 0x20 && (mode.attribute || (code != u'\t' && code != u'\n'))) ||
               ((code == 0xFEFF || code == 0xFFFE) && !out_.CarriesFEFFAndFFFE())) {
      // U+FEFF would be left out by a byte codec, and the document would
      // no longer be the one that was signed: the reference keeps it.
      AppendHexReference(text, static_cast<char32_t>(code));
    } else {
      std::u16string character;
      AppendUtf16(character, static_cast<char32_t>(code));
      AppendEscaped(text, character, mode);
    }
    return;
  }
  const std::u16string_view name = ref.NodeName();
  if (char16_t ch = PredefinedEntityCharacter(name)) {
    AppendEscaped(text, std::u16string_view(&ch, 1), mode);
    return;
  }
  if (!doctype_) return;
  if (const std::optional<std::u16string_view> replacement = doctype_->FindInternalEntity(name))
    WriteReplacementText(*replacement, mode);
}

std::u16string TElXMLNodeWriter::Resolve(std::u16string_view text) const {
  std::u16string resolved;
  AppendResolvedText(text, doctype_, true, resolved);
  return resolved;
}

// The replacement text of an internal entity, as the character data it
// stands for: its references resolved, then escaped like any other text.
// In an attribute value its white space is read as spaces, as the value's
// own is.
void TElXMLNodeWriter::WriteReplacementText(std::u16string_view text, const TElXMLEscapeMode& mode) {
  std::u16string resolved = Resolve(text);
  AppendEscaped(out_.Text(), mode.attribute ? WhitespaceAsSpaces(resolved) : resolved, mode);
}

}  // namespace quelvo
