/*
 * Implements the node operations shared by every node type. These cover names and values chosen by
 * node type, navigation over sibling lists, child insertion and removal, cloning, name search and
 * the live child node list. Insertions run shared checks, link through TElXMLDOMLinks, then update
 * an added element's prefixes unless that is disabled. Cloning copies single nodes with CopyOne
 * and rebuilds the tree by following a tree walk. The node list reads the children on each call,
 * caching only one position tied to the document's child-order version.
 */
#include "xmlsec/dom/xml_dom_node.h"

#include "xmlsec/dom/internal/xml_dom_links.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

const std::u16string kEmpty;
const std::u16string kTextName = u"#text";
const std::u16string kCDATAName = u"#CDATA-section";
const std::u16string kCommentName = u"#comment";
const std::u16string kDocumentName = u"#document";
const std::u16string kFragmentName = u"#document-fragment";

// Names the node type in the unsupported-clone message; an unlisted value falls back to the base
// class name.
const char* ClassNameOf(TElXMLNodeType type) {
  switch (type) {
    case ntElement: return "TElXMLDOMElement";
    case ntAttribute: return "TElXMLDOMAttr";
    case ntText: return "TElXMLDOMText";
    case ntCDATASection: return "TElXMLDOMCDATASection";
    case ntEntityReference: return "TElXMLDOMEntityReference";
    case ntEntity: return "TElXMLDOMEntity";
    case ntProcessingInstruction: return "TElXMLDOMProcessingInstruction";
    case ntComment: return "TElXMLDOMComment";
    case ntDocument: return "TElXMLDOMDocument";
    case ntDocumentType: return "TElXMLDOMDocumentType";
    case ntDocumentFragment: return "TElXMLDOMDocumentFragment";
    case ntNotation: return "TElXMLDOMNotation";
  }
  return "TElXMLDOMNode";
}

// True when candidate is node itself or one of its ancestors; inserting such a candidate under
// node would form a cycle.
bool IsAncestorOrSelf(const TElXMLDOMNode* candidate, const TElXMLDOMNode* node) {
  for (const TElXMLDOMNode* n = node; n; n = n->ParentNode())
    if (n == candidate) return true;
  return false;
}

// The checks shared by AppendChild and InsertBefore; `op` is the message stem.
void CheckInsertion(TElXMLDOMNode* parent, TElXMLDOMNode* child, bool appending) {
  const char* op = appending ? "Node.AppendChild" : "Node.InsertBefore";
  if (!child) throw EXMLDOMHierarchyRequest(std::string(op) + " w/ nil node");
  if (child->OwnerDocument() != parent->OwnerDocument()) throw EXMLDOMWrongDocument(op);
  if (child->NodeType() == ntDocument) throw EXMLDOMNotSupported(std::string(op) + " w/ Document");
  if (child->NodeType() == ntDocumentFragment)
    throw EXMLDOMNotSupported(appending ? "Node.AppendChild w/ DocumentFragments"
                                        : "Node.InsertBefore w/ DocumentFragment");
  // Nodes without a child list, and attributes (whose links form the
  // attribute list), cannot take part as children.
  if (!parent->As<TElXMLDOMContainerNode>() || child->NodeType() == ntAttribute)
    throw EXMLDOMHierarchyRequest(std::string(op) + " -> node cannot be a child here");
  // Appending an element's own parent to it fails here, because the parent is met on the way up
  // from the element.
  if (IsAncestorOrSelf(child, parent))
    throw EXMLDOMHierarchyRequest(appending ? "Node.AppendChild -> cycled appending"
                                            : "Node.InsertBefore -> cycled inserting");
  // A node attached elsewhere is refused rather than moved, so callers must remove it first.
  if (child->ParentNode())
    throw EXMLDOMHierarchyRequest(std::string(op) + " -> cannot reuse node");
}

}  // namespace

TElXMLDOMNode* OwnerDocumentNode(const void* inArena) { return TElXMLArena::OwnerOf(inArena); }

std::u16string_view TElXMLDOMNode::NodeName() const {
  switch (fNodeType) {
    // Elements, attributes and entity references report their qualified name; fixed names come
    // from the static strings above, so the returned view stays valid.
    case ntElement: return static_cast<const TElXMLDOMElement*>(this)->fName->Qualified();
    case ntAttribute: return static_cast<const TElXMLDOMAttr*>(this)->fName->Qualified();
    case ntText: return kTextName;
    case ntCDATASection: return kCDATAName;
    case ntEntityReference: return static_cast<const TElXMLDOMEntityReference*>(this)->fName->Qualified();
    case ntEntity: return static_cast<const TElXMLDOMEntity*>(this)->Name();
    case ntProcessingInstruction: return static_cast<const TElXMLDOMProcessingInstruction*>(this)->Target();
    case ntComment: return kCommentName;
    case ntDocument: return kDocumentName;
    case ntDocumentType: return static_cast<const TElXMLDOMDocumentType*>(this)->Name();
    case ntDocumentFragment: return kFragmentName;
    case ntNotation: return static_cast<const TElXMLDOMNotation*>(this)->Name();
  }
  return kEmpty;
}

std::u16string TElXMLDOMNode::NodeValue() const {
  switch (fNodeType) {
    case ntText:
    case ntCDATASection:
    case ntComment:
    case ntProcessingInstruction:
      // These types keep one stored UTF-8 text, converted to UTF-16 on each read.
      return static_cast<const TElXMLDOMCharacterData*>(this)->fNodeValue.Str();
    case ntEntityReference:
      return static_cast<const TElXMLDOMEntityReference*>(this)->fNodeValue.Str();
    case ntAttribute: {
      std::u16string value;
      // The value is built from the attribute's children: text is appended as stored, and entity
      // references are expanded through AppendEntityText. Other child types add nothing.
      for (TElXMLDOMNode* c = FirstChild(); c; c = c->fNextSibling) {
        if (auto* text = c->As<TElXMLDOMCharacterData>())
          text->StoredData().AppendTo(value);
        else if (auto* ref = c->As<TElXMLDOMEntityReference>())
          AppendEntityText(*ref, value);
      }
      return value;
    }
    default:
      return std::u16string();
  }
}

void TElXMLDOMNode::SetNodeValue(const std::u16string& value) {
  TElXMLArena& arena = OwnerDocument()->Arena();
  switch (fNodeType) {
    case ntText:
    case ntCDATASection:
    case ntComment:
    case ntProcessingInstruction:
      // Each set stores a fresh copy in the document's arena.
      static_cast<TElXMLDOMCharacterData*>(this)->fNodeValue = arena.Store(value);
      break;
    case ntEntityReference:
      static_cast<TElXMLDOMEntityReference*>(this)->fNodeValue = arena.Store(value);
      break;
    case ntAttribute: {
      auto* attr = static_cast<TElXMLDOMAttr*>(this);
      TElXMLNodeLink& head = TElXMLDOMLinks::FirstChildSlot(attr);
      // Old children are detached and replaced by at most one text node. An empty value leaves no
      // children, which NodeValue reads back as empty; either way the attribute becomes specified.
      TElXMLDOMLinks::Clear(head);
      if (!value.empty()) TElXMLDOMLinks::AppendFast(attr, OwnerDocument()->CreateTextNode(value));
      fFlags |= kSpecified;
      break;
    }
    // Elements, documents and the remaining types ignore the call.
    default:
      break;
  }
}

std::u16string_view TElXMLDOMNode::LocalName() const {
  if (fNodeType == ntElement) return static_cast<const TElXMLDOMElement*>(this)->fName->Local();
  if (fNodeType == ntAttribute) return static_cast<const TElXMLDOMAttr*>(this)->fName->Local();
  return kEmpty;
}

std::u16string_view TElXMLDOMNode::Prefix() const {
  if (fNodeType == ntElement) return static_cast<const TElXMLDOMElement*>(this)->fName->Prefix();
  if (fNodeType == ntAttribute) return static_cast<const TElXMLDOMAttr*>(this)->fName->Prefix();
  return kEmpty;
}

const std::u16string& TElXMLDOMNode::NamespaceURI() const {
  if (fNodeType == ntElement) return *static_cast<const TElXMLDOMElement*>(this)->fNamespaceURI;
  if (fNodeType == ntAttribute) return *static_cast<const TElXMLDOMAttr*>(this)->fNamespaceURI;
  return kEmpty;
}

TElXMLDOMNode* TElXMLDOMNode::FirstChild() const {
  // Non-container types have no child list, so they report no children.
  return IsContainer() ? static_cast<const TElXMLDOMContainerNode*>(this)->fFirstChild : nullptr;
}

TElXMLDOMNode* TElXMLDOMNode::LastChild() const {
  TElXMLDOMNode* first = FirstChild();
  // The first child's previous link holds the tail.
  return first ? first->fPreviousSibling : nullptr;
}

TElXMLDOMNode* TElXMLDOMNode::PreviousSibling() const {
  if (!fParentNode.get()) return nullptr;
  const TElXMLDOMNode* head =
      fNodeType == ntAttribute ? static_cast<const TElXMLDOMElement*>(fParentNode.get())->fFirstAttribute
                               : static_cast<const TElXMLDOMContainerNode*>(fParentNode.get())->fFirstChild;
  // The head's previous link points at the tail, so the head must report no previous sibling.
  // Attributes take their head from the element's attribute list, and other nodes from the
  // parent's child list.
  return head == this ? nullptr : fPreviousSibling;
}

std::int32_t TElXMLDOMNode::RelativeIndex() const {
  // Attributes answer from their stored index. Other nodes count steps from the first child, so
  // cost grows with position, and a detached node gives 0.
  if (fNodeType == ntAttribute) return static_cast<const TElXMLDOMAttr*>(this)->fIndex;
  const TElXMLDOMNode* parent = fParentNode.get();
  std::int32_t index = 0;
  if (parent)
    for (const TElXMLDOMNode* n = parent->FirstChild(); n != this; n = n->fNextSibling) ++index;
  return index;
}

TElXMLDOMDocument* TElXMLDOMNode::OwnerDocument() const {
  // A document owns itself; every other node asks the arena which document holds its memory.
  if (fNodeType == ntDocument) return static_cast<TElXMLDOMDocument*>(const_cast<TElXMLDOMNode*>(this));
  return TElXMLArena::OwnerOf(this);
}

TElXMLDOMNodeList TElXMLDOMNode::ChildNodes() const { return TElXMLDOMNodeList(this); }

TElXMLDOMNode* TElXMLDOMNode::AppendChild(TElXMLDOMNode* newChild) { return AppendChild(newChild, false); }

TElXMLDOMNode* TElXMLDOMNode::AppendChild(TElXMLDOMNode* newChild, bool disablePrefixUpdate) {
  CheckInsertion(this, newChild, true);
  // A plain append leaves the child-order version unchanged, so cached node list positions stay
  // valid.
  TElXMLDOMLinks::Link(TElXMLDOMLinks::FirstChildSlot(this), this, newChild, nullptr);
  // Prefixes are updated only for an added element, and only when disablePrefixUpdate is false.
  if (auto* element = newChild->As<TElXMLDOMElement>(); element && !disablePrefixUpdate)
    TElXMLDOMLinks::UpdatePrefixes(element);
  return newChild;
}

TElXMLDOMNode* TElXMLDOMNode::InsertBefore(TElXMLDOMNode* newChild, TElXMLDOMNode* refChild) {
  // A null reference means append, with prefix updating on.
  if (!refChild) return AppendChild(newChild);
  CheckInsertion(this, newChild, false);
  // The reference must be in this node's child list; attributes are rejected because their links
  // belong to the attribute list.
  if (refChild->fParentNode.get() != this || refChild->fNodeType == ntAttribute)
    throw EXMLDOMHierarchyRequest("Node.InsertBefore");
  TElXMLDOMLinks::Link(TElXMLDOMLinks::FirstChildSlot(this), this, newChild, refChild);
  if (auto* element = newChild->As<TElXMLDOMElement>()) TElXMLDOMLinks::UpdatePrefixes(element);
  return newChild;
}

TElXMLDOMNode* TElXMLDOMNode::ReplaceChild(TElXMLDOMNode* newChild, TElXMLDOMNode* oldChild) {
  if (!oldChild) throw EXMLDOMHierarchyRequest("Node.ReplaceChild");
  // If the insertion throws, the old child stays in place. Otherwise the new node sits before it,
  // and the old one is removed and returned.
  InsertBefore(newChild, oldChild);
  return RemoveChild(oldChild);
}

TElXMLDOMNode* TElXMLDOMNode::RemoveChild(TElXMLDOMNode* oldChild) {
  if (!oldChild || oldChild->fParentNode.get() != this || oldChild->fNodeType == ntAttribute)
    throw EXMLDOMHierarchyRequest("Node.RemoveChild");
  TElXMLDOMLinks::Unlink(TElXMLDOMLinks::FirstChildSlot(this), oldChild);
  return oldChild;
}

namespace {

// A copy of `node` alone (attributes and attribute values included for an
// element), in the same document and without parent.
TElXMLDOMNode* CopyOne(TElXMLDOMDocument* doc, const TElXMLDOMNode* node);

TElXMLDOMAttr* CopyAttribute(TElXMLDOMDocument* doc, const TElXMLDOMAttr* attr) {
  // The copy shares the interned name and namespace URI pointers and keeps the quote style and the
  // specified flag.
  auto* copy = doc->Arena().New<TElXMLDOMAttr>(&attr->Name(), TElXMLDOMLinks::Uri(attr));
  copy->SetQuote(attr->Quote());
  copy->SetSpecified(attr->Specified());
  // Value children are copied one by one, so text and entity references come along even in a
  // shallow clone.
  for (TElXMLDOMNode* c = attr->FirstChild(); c; c = c->NextSibling())
    TElXMLDOMLinks::AppendFast(copy, CopyOne(doc, c));
  return copy;
}

TElXMLDOMNode* CopyOne(TElXMLDOMDocument* doc, const TElXMLDOMNode* node) {
  switch (node->NodeType()) {
    case ntElement: {
      auto* source = static_cast<const TElXMLDOMElement*>(node);
      auto* copy = doc->Arena().New<TElXMLDOMElement>(&source->Name(), TElXMLDOMLinks::Uri(source));
      // Only attributes are copied here; an element's children come from the walk in CloneNode.
      for (TElXMLDOMAttr* a = source->FirstAttribute(); a; a = static_cast<TElXMLDOMAttr*>(a->NextSibling()))
        TElXMLDOMLinks::AppendAttribute(copy, CopyAttribute(doc, a));
      return copy;
    }
    case ntAttribute:
      return CopyAttribute(doc, static_cast<const TElXMLDOMAttr*>(node));
    case ntText:
    case ntCDATASection:
    case ntComment: {
      auto* source = static_cast<const TElXMLDOMCharacterData*>(node);
      TElXMLDOMCharacterData* copy =
          node->NodeType() == ntText            ? static_cast<TElXMLDOMCharacterData*>(doc->CreateTextNode(u""))
          : node->NodeType() == ntCDATASection ? doc->CreateCDATASection(u"")
                                               : static_cast<TElXMLDOMCharacterData*>(doc->CreateComment(u""));
      copy->SetData(source->Data());
      return copy;
    }
    case ntProcessingInstruction: {
      auto* source = static_cast<const TElXMLDOMProcessingInstruction*>(node);
      return doc->CreateProcessingInstruction(std::u16string(source->Target()), source->Data());
    }
    case ntEntityReference: {
      auto* source = static_cast<const TElXMLDOMEntityReference*>(node);
      TElXMLDOMEntityReference* copy = doc->CreateEntityReference(std::u16string(source->NodeName()));
      // The stored replacement value is carried over along with the name.
      copy->SetNodeValue(source->StoredValue().Str());
      return copy;
    }
    case ntDocumentFragment:
      return doc->CreateDocumentFragment();
    default:
      // Entities, notations, document types and documents are not copied and throw.
      throw EXMLDOMNotSupported(std::string("CloneNode isn't implemented for ") +
                                ClassNameOf(node->NodeType()));
  }
}

}  // namespace

TElXMLDOMNode* TElXMLDOMNode::CloneNode(bool deep) {
  TElXMLDOMDocument* doc = OwnerDocument();
  TElXMLDOMNode* root = CopyOne(doc, this);
  // A shallow clone stops at the single copy; an attribute's copy already holds its value
  // children.
  if (!deep || fNodeType == ntAttribute) return root;
  TElXMLDOMNode* target = root;  // the copy of the node whose children are being copied
  // The first callback copies each descendant, appends the copy to the current target and makes it
  // the target. The second callback climbs back to the parent copy. For <a><b/>x</a>, b' goes
  // under a' and becomes target; leaving b returns to a', then x' goes under a'. This requires the
  // second callback to run once for each node the first one saw.
  TElXMLDOMTree::Walk(
      this,
      [&](TElXMLDOMNode* node) {
        // The source node itself is already copied as root.
        if (node != this) {
          TElXMLDOMNode* copy = CopyOne(doc, node);
          TElXMLDOMLinks::AppendFast(target, copy);
          target = copy;
        }
        return true;
      },
      [&](TElXMLDOMNode* node) {
        if (node != this) target = target->fParentNode;
      });
  return root;
}

TElXMLDOMNode* TElXMLDOMNode::FindNode(const std::u16string& nodeName, bool deep) const {
  for (TElXMLDOMNode* child = FirstChild(); child; child = child->fNextSibling) {
    if (!deep) {
      // Shallow search compares direct children only.
      if (child->NodeName() == nodeName) return child;
      continue;
    }
    TElXMLDOMNode* found = nullptr;
    // Each child's subtree is searched in walk order; returning false once found stops the walk,
    // so the first match under the earliest child wins.
    TElXMLDOMTree::Walk(
        child,
        [&](TElXMLDOMNode* node) {
          if (!found && node->NodeName() == nodeName) found = node;
          return !found;
        },
        [](TElXMLDOMNode*) {});
    if (found) return found;
  }
  return nullptr;
}

// ---- TElXMLDOMNodeList ----

TElXMLDOMNodeList::TElXMLDOMNodeList(const TElXMLDOMNode* node, std::u16string localName,
                                     std::u16string namespaceURI)
    : node_(node), local_name_(std::move(localName)), namespace_uri_(std::move(namespaceURI)) {}

bool TElXMLDOMNodeList::Matches(const TElXMLDOMNode* child) const {
  // "*" matches any local name or namespace URI; otherwise the value must be exactly equal.
  if (local_name_ != u"*" && child->LocalName() != local_name_) return false;
  if (namespace_uri_ != u"*" && child->NamespaceURI() != namespace_uri_) return false;
  return true;
}

std::int32_t TElXMLDOMNodeList::Length() const {
  std::int32_t count = 0;
  // Scans all children on every call, so the count always reflects the current children.
  for (TElXMLDOMNode* c = node_ ? node_->FirstChild() : nullptr; c; c = c->NextSibling())
    if (Matches(c)) ++count;
  return count;
}

TElXMLDOMNode* TElXMLDOMNodeList::GetItem(std::int32_t index) const {
  if (!node_ || index < 0) return nullptr;
  TElXMLDOMNode* c = node_->FirstChild();
  if (local_name_ == u"*" && namespace_uri_ == u"*") {
    // Unfiltered: a remembered position still holds while the document's
    // child order has not changed, so an in-order walk stays linear.
    const std::uint32_t version = node_->OwnerDocument()->ChildOrderVersion();
    std::int32_t i = 0;
    // The cached position is used only when it is not past the requested index and no reordering
    // has happened since. Otherwise the walk restarts from the first child.
    if (cached_node_ && cached_version_ == version && cached_index_ <= index) {
      c = cached_node_;
      i = cached_index_;
    }
    // GetItem(3) walks three steps and caches that node at 3; GetItem(4) then starts there and
    // takes one step, while GetItem(2) restarts from the first child.
    for (; c && i < index; ++i) c = c->NextSibling();
    // An index past the end returns null and leaves the cache as it was.
    if (c) {
      cached_node_ = c;
      cached_index_ = i;
      cached_version_ = version;
    }
    return c;
  }
  std::int32_t i = 0;
  // Filtered lists count only matching children, so index is a position among the matches.
  for (; c; c = c->NextSibling()) {
    if (!Matches(c)) continue;
    if (i == index) return c;
    ++i;
  }
  return nullptr;
}

}  // namespace quelvo
