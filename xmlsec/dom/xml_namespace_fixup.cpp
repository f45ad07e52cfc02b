/*
 * Works out the namespace fix-up while only reading the tree. A scope keeps one frame of bindings
 * per element entered, and three maps record the changes: new names and URIs per node, new values
 * of existing declarations, and declarations to append per element. NameOf, UriOf, NewValueOf and
 * AddedTo read the tree as if those changes were made, and Apply writes them into the document.
 * Elements must be entered outermost first and left in reverse. Enter adds the declarations an
 * element needs, and each added declaration renames the subtree below it.
 */
#include "xmlsec/dom/xml_namespace_fixup.h"

#include <algorithm>

#include "xmlsec/dom/internal/xml_dom_links.h"
#include "xmlsec/dom/xml_dom_tree.h"

namespace quelvo {
namespace {

// Attributes are chained through NextSibling.
const TElXMLDOMAttr* Next(const TElXMLDOMAttr* attr) { return static_cast<const TElXMLDOMAttr*>(attr->NextSibling()); }

constexpr std::u16string_view kXmlns = u"xmlns";

}  // namespace

// ---- Reading the tree as the fix-up leaves it ----

const TElXMLName& TElXMLNamespaceFixup::NameOf(const TElXMLDOMNode* node) const {
  // The empty check spares a hash lookup while nothing has been renamed.
  if (!renamed_.empty()) {
    auto it = renamed_.find(node);
    if (it != renamed_.end()) return *it->second.name;
  }
  return node->NodeType() == ntElement ? static_cast<const TElXMLDOMElement*>(node)->Name()
                                       : static_cast<const TElXMLDOMAttr*>(node)->Name();
}

std::u16string_view TElXMLNamespaceFixup::UriOf(const TElXMLDOMNode* node) const {
  if (!renamed_.empty()) {
    auto it = renamed_.find(node);
    if (it != renamed_.end()) return it->second.uri;
  }
  return node->NamespaceURI();
}

const std::u16string* TElXMLNamespaceFixup::NewValueOf(const TElXMLDOMAttr* attr) const {
  if (revalued_.empty()) return nullptr;
  auto it = revalued_.find(attr);
  return it == revalued_.end() ? nullptr : it->second;
}

const std::vector<TElXMLNamespaceFixup::Added>* TElXMLNamespaceFixup::AddedTo(
    const TElXMLDOMElement* element) const {
  if (added_.empty()) return nullptr;
  auto it = added_.find(element);
  return it == added_.end() ? nullptr : &it->second;
}

// ---- The walk ----

void TElXMLNamespaceFixup::EnterPath(const TElXMLDOMNode* node, bool complete) {
  // Collected innermost first, up to the first node that is not an element; a null or non-element
  // `node` enters nothing. Entering in reverse opens the outer frames first.
  std::vector<const TElXMLDOMElement*> path;
  for (const TElXMLDOMNode* n = node; n && n->NodeType() == ntElement; n = n->ParentNode())
    path.push_back(static_cast<const TElXMLDOMElement*>(n));
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (complete) Enter(*it);
    else EnterAsIs(*it);
  }
}

void TElXMLNamespaceFixup::Enter(const TElXMLDOMElement* element) {
  EnterAsIs(element);
  // Binding comes first, so FixUp checks the element's names against its own declarations too.
  FixUp(element);
}

void TElXMLNamespaceFixup::EnterAsIs(const TElXMLDOMElement* element) {
  scope_.OpenFrame();
  BindDeclarations(element);
}

void TElXMLNamespaceFixup::BindDeclarations(const TElXMLDOMElement* element) {
  std::int32_t order = 0;
  for (const TElXMLDOMAttr* a = element->FirstAttribute(); a; a = Next(a)) {
    // order ends one past the last attribute, so added declarations are numbered after every
    // attribute; e.g. attributes 0, 1 and 2 put the added ones at 3, 4 and so on.
    order = a->RelativeIndex() + 1;
    if (!a->IsNamespaceDeclaration()) continue;
    // A declaration the fix-up overwrote is bound with its new value, not the tree's.
    if (const std::u16string* value = NewValueOf(a))
      scope_.Bind(a->Name().Local(), *value, a->RelativeIndex());
    else
      scope_.BindDeclaration(a, a->RelativeIndex());
  }
  if (const std::vector<Added>* added = AddedTo(element))
    for (const Added& declaration : *added) scope_.Bind(declaration.name->Local(), *declaration.value, order++);
}

// An element made by program may carry a namespace URI that no declaration
// in scope binds to its prefix, and so may its prefixed attributes: each
// such binding is declared on the element.
void TElXMLNamespaceFixup::FixUp(const TElXMLDOMElement* element) {
  const TElXMLName& name = NameOf(element);
  // An empty prefix counts too: an element without prefix or namespace under a default namespace
  // gets "xmlns" declared empty.
  if (std::u16string_view uri = UriOf(element); scope_.Bound(name.Prefix()) != uri) Declare(element, name.Prefix(), uri);
  for (const TElXMLDOMAttr* a = element->FirstAttribute(); a; a = Next(a)) {
    const TElXMLName& attrName = NameOf(a);
    // Unprefixed attributes take no default namespace, and xmlns-prefixed ones are declarations
    // themselves.
    if (attrName.Prefix().empty() || attrName.Prefix() == kXmlns) continue;
    std::u16string_view uri = UriOf(a);
    // Nothing is declared when the element already carries xmlns:prefix, in the tree or among the
    // additions, whatever its value.
    if (scope_.Bound(attrName.Prefix()) != uri &&
        !HasAttributeNamed(element, std::u16string(u"xmlns:").append(attrName.Prefix())))
      Declare(element, attrName.Prefix(), uri);
  }
}

bool TElXMLNamespaceFixup::HasAttributeNamed(const TElXMLDOMElement* element,
                                             std::u16string_view qualified) const {
  // Names are compared as fixed up, and pending additions count as attributes.
  for (const TElXMLDOMAttr* a = element->FirstAttribute(); a; a = Next(a))
    if (NameOf(a).Qualified() == qualified) return true;
  if (const std::vector<Added>* added = AddedTo(element))
    for (const Added& declaration : *added)
      if (declaration.name->Qualified() == qualified) return true;
  return false;
}

// As SetAttributeNS with the namespace declaration: the element's own
// declaration of the prefix gets the new value, or one is added at the end;
// then the names below follow.
void TElXMLNamespaceFixup::Declare(const TElXMLDOMElement* element, std::u16string_view prefix,
                                   std::u16string_view uri) {
  // For the default namespace the prefix is empty, so the name is "xmlns:" and its local part is
  // empty.
  const TElXMLName* name = KeepName(kXmlns, prefix);
  const std::u16string* value = Keep(uri);
  std::int32_t order = 0;
  const TElXMLDOMAttr* existing = nullptr;
  for (const TElXMLDOMAttr* a = element->FirstAttribute(); a && !existing; a = Next(a)) {
    order = a->RelativeIndex() + 1;
    if (NameOf(a).Qualified() == name->Qualified()) existing = a;
  }
  // An existing declaration keeps its place and is bound at its own index. A new one is numbered
  // after all attributes and the earlier additions; a repeat of an addition replaces its value in
  // place. E.g. three attributes and one addition give the next addition order 4.
  if (existing) {
    revalued_[existing] = value;
    order = existing->RelativeIndex();
  } else {
    std::vector<Added>& added = added_[element];
    auto same = std::find_if(added.begin(), added.end(),
                             [&](const Added& a) { return a.name->Qualified() == name->Qualified(); });
    if (same != added.end()) {
      same->value = value;
      order += static_cast<std::int32_t>(same - added.begin());
    } else {
      order += static_cast<std::int32_t>(added.size());
      added.push_back({name, value});
    }
  }
  // The binding joins the current frame, which belongs to `element`, and the subtree is renamed to
  // follow it.
  scope_.Bind(name->Local(), *value, order);
  UpdateSubtree(element);
}

// ---- The prefix update ----

void TElXMLNamespaceFixup::UpdateSubtree(const TElXMLDOMElement* element) {
  // `element` already has its frame as the element entered last, so only its descendants open
  // frames and close them on leaving. Non-elements get no frame.
  TElXMLDOMTree::Walk(
      element,
      [&](const TElXMLDOMNode* node) {
        auto* e = node->As<TElXMLDOMElement>();
        if (!e) return false;
        if (e != element) EnterAsIs(e);
        UpdateNames(e);
        return true;
      },
      [&](const TElXMLDOMNode* node) {
        if (node != element && node->NodeType() == ntElement) Leave();
      });
}

// An element whose prefix does not give its namespace takes the default
// namespace or the nearest prefix that does; an element without namespace,
// or whose prefix gives its namespace, takes the namespace of its prefix.
// Attributes likewise, except that an unprefixed one has no namespace.
void TElXMLNamespaceFixup::UpdateNames(const TElXMLDOMElement* element) {
  std::u16string_view uri = UriOf(element);
  // The default namespace is preferred, then the nearest prefix bound to the URI; when neither
  // binds it, the name stays.
  if (!uri.empty() && scope_.Bound(NameOf(element).Prefix()) != uri) {
    if (scope_.Bound(u"") == uri) Rename(element, u"");
    else if (const std::u16string_view* prefix = scope_.PrefixFor(uri)) Rename(element, *prefix);
  }
  std::u16string_view bound = scope_.Bound(NameOf(element).Prefix());
  // An element without namespace takes what its prefix binds; e.g. no prefix under a default of
  // "u" gives it "u".
  if (uri.empty() || bound == uri) SetUri(element, bound);

  for (const TElXMLDOMAttr* a = element->FirstAttribute(); a; a = Next(a)) {
    const TElXMLName& name = NameOf(a);
    if (name.Prefix() == kXmlns) continue;
    std::u16string_view attrUri = UriOf(a);
    std::u16string_view attrBound = scope_.Bound(name.Prefix());
    // A prefixed attribute whose prefix binds another URI takes a prefix that binds its own;
    // PrefixFor never offers the empty prefix.
    if (attrUri.empty() || attrBound == attrUri)
      SetUri(a, name.Prefix().empty() ? std::u16string_view() : attrBound);
    else if (const std::u16string_view* prefix = scope_.PrefixFor(attrUri))
      Rename(a, *prefix);
  }
}

TElXMLNamespaceFixup::Names& TElXMLNamespaceFixup::Slot(const TElXMLDOMNode* node) {
  auto [it, fresh] = renamed_.try_emplace(node);
  // The first change copies the node's current name and URI, so a rename keeps its URI and a new
  // URI keeps its name.
  if (fresh) {
    it->second.name = node->NodeType() == ntElement ? &static_cast<const TElXMLDOMElement*>(node)->Name()
                                                    : &static_cast<const TElXMLDOMAttr*>(node)->Name();
    it->second.uri = node->NamespaceURI();
  }
  return it->second;
}

void TElXMLNamespaceFixup::Rename(const TElXMLDOMNode* node, std::u16string_view prefix) {
  const TElXMLName& name = NameOf(node);
  // An unchanged prefix leaves no map entry.
  if (name.Prefix() == prefix) return;
  const TElXMLName* renamed = KeepName(prefix, name.Local());
  Slot(node).name = renamed;
}

void TElXMLNamespaceFixup::SetUri(const TElXMLDOMNode* node, std::u16string_view uri) {
  if (UriOf(node) == uri) return;
  // The view may point into the scope or a temporary; texts_ is a deque, so the copies stay where
  // they are as more are added.
  const std::u16string* kept = Keep(uri);
  Slot(node).uri = *kept;
}

const std::u16string* TElXMLNamespaceFixup::Keep(std::u16string_view text) {
  return &texts_.emplace_back(text);
}

const TElXMLName* TElXMLNamespaceFixup::KeepName(std::u16string_view prefix, std::u16string_view local) {
  // Interned in the fix-up's own pool; Apply makes the names again in the document's arena.
  return names_.Intern(prefix, local);
}

// ---- Applying it ----

// The nodes are the caller's document's; the fix-up only read them.
void TElXMLNamespaceFixup::Apply(TElXMLDOMDocument& document) const {
  // Names and URIs are remade in the document's arena, since the fix-up's own storage goes with
  // it. Renames go first, then rewritten values, then the appended declarations in the xmlns
  // namespace.
  TElXMLArena& arena = document.Arena();
  for (const auto& [node, names] : renamed_) {
    const TElXMLName* name = arena.Name(names.name->Prefix(), names.name->Local());
    const std::u16string* uri = arena.Uri(names.uri);
    if (node->NodeType() == ntElement) {
      auto* element = const_cast<TElXMLDOMElement*>(static_cast<const TElXMLDOMElement*>(node));
      TElXMLDOMLinks::SetName(element, name);
      TElXMLDOMLinks::SetUri(element, uri);
    } else {
      auto* attr = const_cast<TElXMLDOMAttr*>(static_cast<const TElXMLDOMAttr*>(node));
      TElXMLDOMLinks::SetName(attr, name);
      TElXMLDOMLinks::SetUri(attr, uri);
    }
  }
  for (const auto& [attr, value] : revalued_) const_cast<TElXMLDOMAttr*>(attr)->SetNodeValue(*value);
  for (const auto& [element, declarations] : added_) {
    auto* target = const_cast<TElXMLDOMElement*>(element);
    for (const Added& declaration : declarations) {
      auto* attr = arena.New<TElXMLDOMAttr>(arena.Name(kXmlns, declaration.name->Local()),
                                            arena.Uri(kXmlnsNamespaceURI));
      TElXMLDOMLinks::AppendAttribute(target, attr);
      attr->SetNodeValue(*declaration.value);
    }
  }
}

void TElXMLDOMElement::FixNamespaces() {
  TElXMLNamespaceFixup fixup;
  // Ancestors are taken as the tree holds them; only this element gains declarations, though each
  // one renames the subtree below.
  fixup.EnterPath(ParentNode(), false);
  fixup.Enter(this);
  fixup.Apply(*OwnerDocument());
}

void TElXMLDOMLinks::UpdatePrefixes(TElXMLDOMElement* element) {
  // Adds no declarations: only the element and its subtree are renamed against their new
  // ancestors' bindings.
  if (element->DisablePrefixUpdate()) return;
  TElXMLNamespaceFixup fixup;
  fixup.EnterPath(element->ParentNode(), false);
  fixup.EnterAsIs(element);
  fixup.UpdateSubtree(element);
  fixup.Apply(*element->OwnerDocument());
}

void DeclareNamespaces(TElXMLDOMElement* element, const TElXMLDOMNode* reference) {
  TElXMLDOMDocument& document = *element->OwnerDocument();
  {
    TElXMLNamespaceFixup subtree;
    subtree.EnterPath(element->ParentNode(), false);
    // Every element of the subtree is fixed up in document order, its frame closed on leaving.
    TElXMLDOMTree::Walk(
        static_cast<const TElXMLDOMElement*>(element),
        [&](const TElXMLDOMNode* node) {
          auto* e = node->As<TElXMLDOMElement>();
          if (e) subtree.Enter(e);
          return e != nullptr;
        },
        [&](const TElXMLDOMNode* node) {
          if (node->NodeType() == ntElement) subtree.Leave();
        });
    // This fix-up is applied and destroyed before the next is made, so the ancestor pass reads its
    // declarations as attributes of the tree.
    subtree.Apply(document);
  }
  TElXMLNamespaceFixup ancestors;
  ancestors.EnterPath(reference, true);
  ancestors.Apply(document);
}

}  // namespace quelvo
