/*
 * Parses a Signature element into TElXMLSignatureInfo while checking its shape. The Children
 * cursor walks one element's child elements once, in schema order. Optional takes the next child
 * only when its XML Signature name matches, Required raises when it does not, and End raises when
 * any child is left. A missing, reordered, foreign or extra child therefore fails. ReadSignature,
 * ReadReference and ReadManifest are built from these calls, with Algorithm and Base64Value
 * reading the values.
 */
#include "xmlsec/verify/signature_reader.h"

#include <optional>

#include "platform/base64.h"
#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

[[noreturn]] void Malformed(const std::string& what) { throw EElXMLSecurityError("Malformed signature: " + what); }

// Walks the child elements of one element in order, as the schema lists them.
class Children {
 public:
  // ChildElements raises for non-blank text, so text among the children rejects the element before
  // any name is checked.
  explicit Children(const TElXMLDOMElement& parent) : parent_(parent), list_(ChildElements(parent)) {}

  TElXMLDOMElement* Optional(std::u16string_view localName) {
    // Only the XML Signature namespace matches, so a same-named element in another namespace stops
    // the cursor and is reported by End.
    if (next_ < list_.size() && IsElement(list_[next_], kXmlDsigNamespace, localName)) return list_[next_++];
    return nullptr;
  }
  TElXMLDOMElement* Required(std::u16string_view localName) {
    if (TElXMLDOMElement* e = Optional(localName)) return e;
    Malformed("no " + Utf16ToUtf8(localName) + " in " + Utf16ToUtf8(parent_.LocalName()));
  }
  bool AtEnd() const { return next_ == list_.size(); }
  void End() {
    if (!AtEnd()) Malformed("unexpected " + Utf16ToUtf8(list_[next_]->TagName()) + " in " +
                            Utf16ToUtf8(parent_.LocalName()));
  }

 private:
  const TElXMLDOMElement& parent_;
  std::vector<TElXMLDOMElement*> list_;
  std::size_t next_ = 0;
};

std::u16string Algorithm(const TElXMLDOMElement& element) {
  // HasAttribute tells a missing Algorithm apart from Algorithm="", which passes here as an empty
  // URI.
  if (!element.HasAttribute(u"Algorithm")) Malformed("no Algorithm on " + Utf16ToUtf8(element.LocalName()));
  return element.GetAttribute(u"Algorithm");
}

std::string Base64Value(const TElXMLDOMElement& element) {
  std::optional<std::string> bytes = DecodeBase64(Utf16ToUtf8(ElementText(element)));
  if (!bytes) Malformed(Utf16ToUtf8(element.LocalName()) + " is not base64");
  return std::move(*bytes);
}

// An algorithm element: its URI, and the prefix list of an
// InclusiveNamespaces child. Other children (parameters of algorithms that
// are not built) are left to the algorithm check.
TElXMLTransformInfo AlgorithmWithPrefixList(const TElXMLDOMElement& element) {
  TElXMLTransformInfo info{Algorithm(element), {}};
  // With several InclusiveNamespaces children the last PrefixList is kept, and other children are
  // not checked.
  for (TElXMLDOMElement* child : ChildElements(element))
    if (IsElement(child, kExclusiveC14nNamespace, u"InclusiveNamespaces"))
      info.prefixList = child->GetAttribute(u"PrefixList");
  return info;
}

TElXMLReferenceInfo ReadReference(const TElXMLDOMElement& element) {
  TElXMLReferenceInfo reference;
  // Recorded separately because Select treats a missing URI as unsupported and an empty one as the
  // whole document.
  reference.hasUri = element.HasAttribute(u"URI");
  reference.uri = element.GetAttribute(u"URI");
  Children children(element);
  if (TElXMLDOMElement* transforms = children.Optional(u"Transforms")) {
    Children list(*transforms);
    while (TElXMLDOMElement* transform = list.Optional(u"Transform"))
      reference.transforms.push_back(AlgorithmWithPrefixList(*transform));
    list.End();
    // A Transforms element must hold at least one Transform.
    if (reference.transforms.empty()) Malformed("no Transform in Transforms");
  }
  reference.digestMethod = Algorithm(*children.Required(u"DigestMethod"));
  reference.digestValue = Base64Value(*children.Required(u"DigestValue"));
  children.End();
  return reference;
}

}  // namespace

TElXMLSignatureInfo ReadSignature(const TElXMLDOMElement& signature) {
  TElXMLSignatureInfo info;
  Children children(signature);
  info.signedInfo = children.Required(u"SignedInfo");
  info.signatureValue = Base64Value(*children.Required(u"SignatureValue"));
  info.keyInfo = children.Optional(u"KeyInfo");
  // Any number of Object elements are passed over, and their content is not read here.
  while (children.Optional(u"Object")) {
  }
  children.End();

  Children parts(*info.signedInfo);
  info.canonicalization = AlgorithmWithPrefixList(*parts.Required(u"CanonicalizationMethod"));
  TElXMLDOMElement* method = parts.Required(u"SignatureMethod");
  info.signatureMethod = Algorithm(*method);
  // Only the presence of HMACOutputLength is recorded, not its value.
  for (TElXMLDOMElement* child : ChildElements(*method))
    if (IsElement(child, kXmlDsigNamespace, u"HMACOutputLength")) info.hasHmacOutputLength = true;
  while (TElXMLDOMElement* reference = parts.Optional(u"Reference")) info.references.push_back(ReadReference(*reference));
  if (info.references.empty()) Malformed("no Reference in SignedInfo");
  parts.End();
  return info;
}

std::vector<TElXMLReferenceInfo> ReadManifest(const TElXMLDOMElement& manifest) {
  std::vector<TElXMLReferenceInfo> references;
  Children children(manifest);
  while (TElXMLDOMElement* reference = children.Optional(u"Reference")) references.push_back(ReadReference(*reference));
  if (references.empty()) Malformed("no Reference in Manifest");
  children.End();
  return references;
}

}  // namespace quelvo
