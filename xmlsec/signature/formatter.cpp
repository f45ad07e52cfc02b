/*
 * Builds DOM elements while keeping a slash-joined path of ancestor steps, so optional element and
 * text callbacks receive a depth and a path and can supply text around what is inserted. Callers
 * Push an element before adding its children and Pop after them, then attach the element to its
 * parent. That way the path always names the element being filled.
 */
#include "xmlsec/signature/formatter.h"

#include "xmlsec/signature/algorithm_uris.h"

namespace quelvo {
namespace {

// Elements in the XML-DSig namespace get a fixed "ds:" step whatever prefix they carry; others
// keep their node name as written.
std::u16string StepOf(const TElXMLDOMElement* element) {
  if (element->NamespaceURI() == kXmlDsigNamespace) return u"ds:" + std::u16string(element->LocalName());
  return std::u16string(element->NodeName());
}

}  // namespace

void TElXMLFormatter::Push(const TElXMLDOMElement* element) { path_.push_back(StepOf(element)); }
void TElXMLFormatter::Pop() { path_.pop_back(); }

std::u16string TElXMLFormatter::PathWith(const TElXMLDOMElement* element) const {
  std::u16string path;
  for (const std::u16string& step : path_) path += step + u"/";
  // With an element, the path ends in that element's step. For example, path_ {"ds:Signature",
  // "ds:SignedInfo"} plus a Reference gives "ds:Signature/ds:SignedInfo/ds:Reference". Without an
  // element, the trailing slash is dropped.
  return element ? path + StepOf(element) : path.empty() ? path : path.substr(0, path.size() - 1);
}

void TElXMLFormatter::InsertBefore(TElXMLDOMNode* parent, TElXMLDOMNode* ref, TElXMLDOMElement* child) {
  std::u16string start, end;
  if (on_element_) on_element_(sender_, child, Level() + 1, PathWith(child), start, end);
  TElXMLDOMDocument* document = parent->OwnerDocument();
  // Start text becomes a sibling just before the child, while end text goes inside the child after
  // its content, so the child should already be complete.
  if (!start.empty()) parent->InsertBefore(document->CreateTextNode(start), ref);
  parent->InsertBefore(child, ref);
  if (!end.empty()) child->AppendChild(document->CreateTextNode(end));
}

void TElXMLFormatter::AppendElement(TElXMLDOMNode* parent, TElXMLDOMElement* child) {
  InsertBefore(parent, nullptr, child);
}

void TElXMLFormatter::AppendText(TElXMLDOMElement* parent, std::u16string text, TElXMLTextType type) {
  if (on_text_) on_text_(sender_, text, type, Level() + 1, PathWith(nullptr));
  parent->AppendChild(parent->OwnerDocument()->CreateTextNode(text));
}

void TElXMLFormatter::AppendElementWithText(TElXMLDOMNode* parent, TElXMLDOMElement* child,
                                            std::u16string text, TElXMLTextType type) {
  // Pushing the child first makes the text callback see the child's own path and level.
  Push(child);
  AppendText(child, std::move(text), type);
  Pop();
  AppendElement(parent, child);
}

}  // namespace quelvo
