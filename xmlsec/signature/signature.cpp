/*
 * Serialises a ds:Signature into a DOM document: SignedInfo with its canonicalization method,
 * signature method and one Reference per list entry, then SignatureValue and an optional KeyInfo.
 * SaveToXML records the SignedInfo and SignatureValue elements. The signer can then canonicalise
 * SignedInfo where it sits, and UpdateSignatureValue can put a filled SignatureValue in place of
 * the empty one. Every element is built with formatter Push/Pop around its children and attached
 * afterwards, so callbacks see each child's path.
 */
#include "xmlsec/signature/signature.h"

#include "platform/base64.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_prefix_declarations.h"
#include "xmlsec/signature/algorithm_uris.h"

namespace quelvo {
namespace {

TElXMLDOMElement* NewElement(TElXMLDOMDocument* document, const char16_t* localName) {
  return document->CreateElementNS(kXmlDsigNamespace, localName);
}

std::u16string Base64(std::string_view bytes) { return Latin1ToUtf16(EncodeBase64(bytes)); }

// An empty element with one Algorithm attribute.
TElXMLDOMElement* AlgorithmElement(TElXMLDOMDocument* document, const char16_t* localName,
                                   const std::u16string& algorithm) {
  TElXMLDOMElement* element = NewElement(document, localName);
  element->SetAttribute(u"Algorithm", algorithm);
  return element;
}

}  // namespace

TElXMLDOMElement* TElXMLSignedInfo::SaveReference(TElXMLDOMDocument* document,
                                                  const TElXMLReference& reference,
                                                  TElXMLFormatter& formatter) const {
  TElXMLDOMElement* element = NewElement(document, u"Reference");
  // Id, Type and URI are each optional. URI depends on HasURI rather than on emptiness, so an
  // empty URI attribute can still be written.
  if (!reference.ID().empty()) element->SetAttribute(u"Id", reference.ID());
  if (!reference.RefType().empty()) element->SetAttribute(u"Type", reference.RefType());
  if (reference.HasURI()) element->SetAttribute(u"URI", reference.URI());
  formatter.Push(element);
  const TElXMLTransformChain& chain = reference.TransformChain();
  // The Transforms wrapper is left out entirely when the chain is empty.
  if (chain.Count() > 0) {
    TElXMLDOMElement* transforms = NewElement(document, u"Transforms");
    formatter.Push(transforms);
    for (std::int32_t i = 0; i < chain.Count(); ++i)
      formatter.AppendElement(transforms, AlgorithmElement(document, u"Transform",
                                                           chain.Transform(i).TransformAlgorithmURI()));
    formatter.Pop();
    formatter.AppendElement(element, transforms);
  }
  formatter.AppendElement(element, AlgorithmElement(document, u"DigestMethod",
                                                    std::u16string(DigestMethodUri(reference.DigestMethod()))));
  // DigestValue holds whatever digest the reference last computed, base64-encoded; this method
  // does not compute it.
  formatter.AppendElementWithText(element, NewElement(document, u"DigestValue"),
                                  Base64(reference.DigestValue()), ttBase64);
  formatter.Pop();
  return element;
}

void TElXMLSignedInfo::SaveToXML(TElXMLDOMElement* parent, TElXMLDOMNode* before,
                                 TElXMLFormatter& formatter) {
  TElXMLDOMDocument* document = parent->OwnerDocument();
  TElXMLDOMElement* element = NewElement(document, u"SignedInfo");
  if (!ID.empty()) element->SetAttribute(u"Id", ID);
  formatter.Push(element);
  formatter.AppendElement(element, AlgorithmElement(document, u"CanonicalizationMethod", CanonicalizationMethod));
  TElXMLDOMElement* method = AlgorithmElement(document, u"SignatureMethod", SignatureMethod.Algorithm);
  // HMACOutputLength is written only for a positive length, as decimal text inside
  // SignatureMethod.
  if (SignatureMethod.HMACOutputLength > 0) {
    formatter.Push(method);
    formatter.AppendElementWithText(method, NewElement(document, u"HMACOutputLength"),
                                    Latin1ToUtf16(std::to_string(SignatureMethod.HMACOutputLength)), ttNormal);
    formatter.Pop();
  }
  formatter.AppendElement(element, method);
  if (References)
    for (std::int32_t i = 0; i < References->Count(); ++i)
      formatter.AppendElement(element, SaveReference(document, *References->Reference(i), formatter));
  formatter.Pop();
  // SignedInfo is inserted before `before` rather than appended, so it can go ahead of children
  // the parent already has.
  formatter.InsertBefore(parent, before, element);
  // Kept so the signer can find the SignedInfo element to canonicalise and sign.
  element_ = element;
}

TElXMLDOMElement* TElXMLSignature::SaveSignatureValue(TElXMLDOMDocument* document,
                                                      TElXMLFormatter& formatter) const {
  TElXMLDOMElement* element = NewElement(document, u"SignatureValue");
  if (!SignatureValue.ID.empty()) element->SetAttribute(u"Id", SignatureValue.ID);
  // With no value yet, the element stays empty until UpdateSignatureValue writes a new one.
  if (!SignatureValue.Value.empty()) {
    formatter.Push(element);
    formatter.AppendText(element, Base64(SignatureValue.Value), ttBase64);
    formatter.Pop();
  }
  return element;
}

TElXMLDOMElement* TElXMLSignature::SaveToXML(TElXMLDOMDocument* document, TElXMLFormatter& formatter) {
  TElXMLDOMElement* signature = NewElement(document, u"Signature");
  DeclarePrefixes(signature, signature_prefix_, kXmlDsigNamespace);
  if (!ID.empty()) signature->SetAttribute(u"Id", ID);
  formatter.Push(signature);
  // SignatureValue and KeyInfo are appended first, and SignedInfo is then placed ahead of the
  // first child. This gives the order SignedInfo, SignatureValue, KeyInfo.
  value_element_ = SaveSignatureValue(document, formatter);
  formatter.AppendElement(signature, value_element_);
  if (!KeyInfo.IsEmpty()) KeyInfo.SaveToXML(signature, formatter);
  SignedInfo.SaveToXML(signature, signature->FirstChild(), formatter);
  formatter.Pop();
  element_ = signature;
  return signature;
}

void TElXMLSignature::UpdateSignatureValue(TElXMLFormatter& formatter) {
  TElXMLDOMDocument* document = element_->OwnerDocument();
  // The formatter path is reset to just the Signature element, so callbacks see the new
  // SignatureValue at the same path as in the first save.
  formatter.Clear();
  formatter.Push(element_);
  TElXMLDOMElement* fresh = SaveSignatureValue(document, formatter);
  formatter.Pop();
  // Inserting the new element before the old one, then removing the old one, keeps its position
  // among the Signature's children.
  element_->InsertBefore(fresh, value_element_);
  element_->RemoveChild(value_element_);
  value_element_ = fresh;
}

}  // namespace quelvo
