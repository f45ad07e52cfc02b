/*
 * Builds the element tree of an XML Encryption result. The EncryptedType helpers write the shared
 * attributes and the EncryptionMethod, KeyInfo and CipherData children, each only when its field
 * is set, and EncryptedKey and EncryptedData assemble them in a fixed order. Elements are made in
 * the given document and returned unattached, so the caller places them. Binary fields such as the
 * cipher value and the OAEP parameters are written as Base64 text. EncryptedData puts its
 * EncryptedKey inside its KeyInfo, making that KeyInfo if there is none, ahead of CipherData.
 */
#include "xmlsec/encryption/encrypted_data.h"

#include "platform/base64.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_prefix_declarations.h"
#include "xmlsec/encryption/encryption_types.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/signature/formatter.h"

namespace quelvo {
namespace {

// Every element made through this is in the XML Encryption namespace and has the bare local name;
// any prefix comes only from the declarations added later on EncryptedData.
TElXMLDOMElement* NewElement(TElXMLDOMDocument* document, const char16_t* localName) {
  return document->CreateElementNS(kXmlEncNamespace, localName);
}

// Returns `element` itself so that creating it, giving it text and appending it to a parent fit in
// one expression.
TElXMLDOMElement* ElementWithText(TElXMLDOMDocument* document, TElXMLDOMElement* element,
                                  const std::u16string& text) {
  element->AppendChild(document->CreateTextNode(text));
  return element;
}

// Base64 output is pure ASCII, so widening it as Latin-1 gives exactly the same characters in
// UTF-16.
std::u16string Base64(std::string_view bytes) { return Latin1ToUtf16(EncodeBase64(bytes)); }

// The first child element named KeyInfo in the XML Signature namespace.
TElXMLDOMElement* KeyInfoChild(const TElXMLDOMElement* element) {
  // Only direct children are searched, so a KeyInfo nested deeper or in another namespace is not
  // found.
  for (TElXMLDOMNode* child = element->FirstChild(); child; child = child->NextSibling())
    if (child->NodeType() == ntElement && child->LocalName() == u"KeyInfo" &&
        child->NamespaceURI() == kXmlDsigNamespace)
      return child->As<TElXMLDOMElement>();
  return nullptr;
}

}  // namespace

// Attributes go on in this order: Id, Type, MimeType, Encoding.
void TElXMLEncryptedType::SaveAttributes(TElXMLDOMElement* element) const {
  if (!ID.empty()) element->SetAttribute(u"Id", ID);
  if (!DataType.empty()) element->SetAttribute(u"Type", DataType);
  if (!MimeType.empty()) element->SetAttribute(u"MimeType", MimeType);
  if (!Encoding.empty()) element->SetAttribute(u"Encoding", Encoding);
}

// Returns null when no algorithm is set. KeySize, OAEPparams and DigestMethod are then dropped
// too, because they exist only as children of this element.
TElXMLDOMElement* TElXMLEncryptedType::SaveEncryptionMethod(TElXMLDOMDocument* document) const {
  if (EncryptionMethod.Algorithm.empty()) return nullptr;
  TElXMLDOMElement* method = NewElement(document, u"EncryptionMethod");
  method->SetAttribute(u"Algorithm", EncryptionMethod.Algorithm);
  // The key size is written as decimal digits; for example 192 becomes the text "192".
  if (EncryptionMethod.KeySize > 0)
    method->AppendChild(ElementWithText(document, NewElement(document, u"KeySize"),
                                        Latin1ToUtf16(std::to_string(EncryptionMethod.KeySize))));
  // The element name is spelled OAEPparams, with a lowercase "params".
  if (!EncryptionMethod.OAEPParams.empty())
    method->AppendChild(ElementWithText(document, NewElement(document, u"OAEPparams"),
                                        Base64(EncryptionMethod.OAEPParams)));
  if (!EncryptionMethod.DigestMethod.empty()) {
    // DigestMethod belongs to the XML Signature namespace, unlike its XML Encryption parent.
    TElXMLDOMElement* digest = document->CreateElementNS(kXmlDsigNamespace, u"DigestMethod");
    digest->SetAttribute(u"Algorithm", EncryptionMethod.DigestMethod);
    method->AppendChild(digest);
  }
  return method;
}

// Unlike the other helpers, this appends KeyInfo straight to `parent` instead of returning it. The
// callers' call order therefore fixes its place between EncryptionMethod and CipherData.
void TElXMLEncryptedType::SaveKeyInfo(TElXMLDOMElement* parent) const {
  if (KeyInfo.IsEmpty()) return;
  // No formatting events: nothing but the elements and their texts is written.
  TElXMLFormatter formatter(nullptr, nullptr, nullptr);
  KeyInfo.SaveToXML(parent, formatter);
}

// CipherValue holds the Base64 of the raw CipherData bytes; for data produced by TElXMLEncryptor,
// those bytes begin with the IV.
TElXMLDOMElement* TElXMLEncryptedType::SaveCipherData(TElXMLDOMDocument* document) const {
  if (CipherData.empty()) return nullptr;
  TElXMLDOMElement* cipher_data = NewElement(document, u"CipherData");
  cipher_data->AppendChild(ElementWithText(document, NewElement(document, u"CipherValue"), Base64(CipherData)));
  return cipher_data;
}

// Children come in the order EncryptionMethod, KeyInfo, CipherData, CarriedKeyName. Recipient is
// set after the shared attributes.
TElXMLDOMElement* TElXMLEncryptedKey::SaveToXML(TElXMLDOMDocument* document) const {
  TElXMLDOMElement* element = NewElement(document, u"EncryptedKey");
  SaveAttributes(element);
  if (!Recipient.empty()) element->SetAttribute(u"Recipient", Recipient);
  if (TElXMLDOMElement* method = SaveEncryptionMethod(document)) element->AppendChild(method);
  SaveKeyInfo(element);
  if (TElXMLDOMElement* cipher_data = SaveCipherData(document)) element->AppendChild(cipher_data);
  if (!CarriedKeyName.empty())
    element->AppendChild(ElementWithText(document, NewElement(document, u"CarriedKeyName"), CarriedKeyName));
  return element;
}

// Even a read through this creates the key, and SaveToXML will then write an EncryptedKey; use
// HasEncryptedKey to test without creating one.
TElXMLEncryptedKey& TElXMLEncryptedData::EncryptedKey() {
  if (!encrypted_key_) encrypted_key_ = std::make_unique<TElXMLEncryptedKey>();
  return *encrypted_key_;
}

TElXMLDOMElement* TElXMLEncryptedData::SaveToXML(TElXMLDOMDocument* document) const {
  TElXMLDOMElement* element = NewElement(document, u"EncryptedData");
  SaveAttributes(element);
  if (TElXMLDOMElement* method = SaveEncryptionMethod(document)) element->AppendChild(method);
  SaveKeyInfo(element);
  // Kept in a variable because it is the point before which a newly made KeyInfo is inserted.
  TElXMLDOMElement* cipher_data = SaveCipherData(document);
  if (cipher_data) element->AppendChild(cipher_data);
  DeclarePrefixes(element, EncryptionPrefix, kXmlEncNamespace);
  DeclarePrefixes(element, SignaturePrefix, kXmlDsigNamespace);
  // If SaveKeyInfo already wrote a KeyInfo, the EncryptedKey is appended after its existing
  // content. Otherwise a new KeyInfo is made and inserted before CipherData, keeping KeyInfo ahead
  // of CipherData.
  if (encrypted_key_) {
    TElXMLDOMElement* key_info = KeyInfoChild(element);
    if (!key_info) {
      key_info = document->CreateElementNS(kXmlDsigNamespace, u"KeyInfo");
      element->InsertBefore(key_info, cipher_data);
    }
    key_info->AppendChild(encrypted_key_->SaveToXML(document));
  }
  return element;
}

}  // namespace quelvo
