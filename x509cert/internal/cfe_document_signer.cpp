#include "x509cert/internal/cfe_document_signer.h"

#include <optional>

#include "platform/charset.h"
#include "platform/unicode.h"
#include "x509cert/internal/cfe_facts.h"
#include "x509cert/internal/cfe_stamp.h"
#include "x509cert/internal/one_line_xml.h"
#include "x509cert/internal/signature_lookup.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// Hands the signed text back to the caller's component.
void ReloadComponent(TXMLDocument& xml, const std::u16string& text) {
  xml.SetActive(false);
  xml.ClearLines();
  xml.AddLine(text);
  xml.SetActive(true);
}

// A real round trip through the component's bytes: the caller's component
// stays as it was when signing fails, and a declared single-byte encoding
// turns the characters it lacks into references, which the plain form of
// the answer then keeps.
void LoadEngineDocument(TXMLDocument& xml, TElXMLDOMDocument& document) {
  TMemoryStream stream;
  xml.SaveToStream(stream);
  stream.SetPosition(0);
  document.LoadFromStream(stream, u"utf-8", true);
}

// The element that gets "TmstFirma": the root's first child element, or,
// when the root is a CFE_Adenda, the first child element of its CFE. Null
// for a submission envelope, whose first child is the cover "Caratula"
// (with any prefix).
TElXMLDOMElement* StampTarget(TElXMLDOMElement* root) {
  TElXMLDOMElement* first = FirstChildElement(root);
  if (!first)
    throw EElXMLSecurityError("The document element has no child element: there is no CFE to stamp and sign.");
  if (first->LocalName() == u"Caratula") return nullptr;
  if (root->LocalName() == u"CFE_Adenda") {
    TElXMLDOMElement* cfe = CFEOfUnit(root);
    TElXMLDOMElement* type = cfe ? FirstChildElement(cfe) : nullptr;
    if (!type) throw EElXMLSecurityError("The CFE_Adenda holds no CFE with a document-type element to stamp.");
    return type;
  }
  return first;
}

}  // namespace

TElXMLDOMElement* TCFEDocumentSigner::FindCFENode(const TElXMLDOMDocument& document) {
  TElXMLDOMElement* root = document.DocumentElement();
  TElXMLDOMElement* found = root;
  for (TElXMLDOMNode* child = root->FirstChild(); child; child = child->NextSibling())
    if (child->NodeType() == ntElement && child->NodeName() == u"CFE") found = child->As<TElXMLDOMElement>();
  return found;
}

TElXMLDOMElement* SignCFEElement(const TSignatureSetup& setup, TElXMLDOMElement* node) {
  std::unique_ptr<TElXMLSigner> generator = setup.MakeGenerator();
  // A CFE's signature carries base64 values unbroken, so they are never
  // broken into lines: a DigestValue is part of the signed SignedInfo, and
  // one longer than 64 characters (SHA-512) joined again after signing no
  // longer matched the signature value.
  generator->OnFormatText = nullptr;
  TElXMLReferenceList references;
  setup.PrepareDocumentReference(*generator, references, node);
  // Writing the key information brings the key data up to date, so each
  // signature gets a copy of its own and the setup's stays untouched.
  std::optional<TElXMLKeyInfoX509Data> keyData;
  if (setup.KeyData()) generator->SetKeyData(&keyData.emplace(*setup.KeyData()));
  generator->GenerateSignature();
  generator->Signature().SetSignaturePrefix(u"");
  generator->Save(node);
  return generator->Signature().XMLElement();
}

std::u16string TCFEDocumentSigner::SignNode(TElXMLDOMElement* node, TElXMLCanonicalizationMethod output) {
  SignCFEElement(setup_, node);
  return SaveAsUtf8Text(document_, output);
}

std::u16string TCFEDocumentSigner::SignLoadedEFact() {
  TElXMLDOMElement* root = document_.DocumentElement();
  if (!root) throw EElXMLSecurityError("No XML element available.");
  // White space and comments before the first element are not the element
  // the rule is about.
  if (TElXMLDOMElement* target = StampTarget(root))
    StampSigningTime(document_, target, TimestampText(UtcClock()));
  RemoveIndentationLineBreaks(root);
  return SignNode(FindCFENode(document_), xcmNone);
}

std::u16string TCFEDocumentSigner::SignXmlEFact(TXMLDocument& xml) {
  if (!xml.Active()) xml.SetActive(true);
  if (FindSignatureNode(xml.DocumentElement())) return xml.Text();
  LoadEngineDocument(xml, document_);
  std::u16string text = SignLoadedEFact();
  ReloadComponent(xml, text);
  return OneLineWithoutDeclaration(text);
}

TSignedCFE TCFEDocumentSigner::SignXmlEFactText(TXMLDocument& xml) {
  if (!xml.Active()) xml.SetActive(true);
  TSignedCFE signed_cfe;
  if (FindSignatureNode(xml.DocumentElement())) {
    signed_cfe.text = xml.Text();
    xml.HandOverTree(document_);
  } else {
    // The tree the round trip through UTF-8 bytes would give is the one the
    // component holds; other encodings take the round trip, which turns
    // what they lack into references.
    const std::string encoding = Utf16ToUtf8(xml.Encoding());
    if (encoding.empty() || IsUtf8CharsetName(encoding))
      xml.HandOverTree(document_);
    else
      LoadEngineDocument(xml, document_);
    signed_cfe.text = OneLineWithoutDeclaration(SignLoadedEFact());
  }
  signed_cfe.digestValue = SignedCfeDigestValue(document_);
  return signed_cfe;
}

std::u16string TCFEDocumentSigner::SignXmlDGI(TXMLDocument& xml) {
  std::u16string flat = OneLineXml(xml.Text(), ContentLineBreaks::kDelete);
  xml.SetActive(false);
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  xml.ClearLines();
  xml.AddLine(flat);
  xml.SetActive(true);
  xml.SetEncoding(u"utf-8");

  // The component holds the flattened document now and gets the signed one
  // back, so its tree can go to the engine: written as UTF-8, it would read
  // back as the same tree.
  xml.HandOverTree(document_);
  TElXMLDOMElement* root = document_.DocumentElement();
  if (!root) throw EElXMLSecurityError("No XML element available.");
  std::u16string text = SignNode(root, xcmCanon);
  ReloadComponent(xml, text);
  return OneLineWithoutDeclaration(text);
}

}  // namespace quelvo
