// TX509Signer::SignXml: the generic enveloped signing of a whole document.
#include "platform/user_message.h"
#include "x509cert/x509_signer.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// StripXmlDeclaration, then TrimText, with one copy.
std::u16string StripDeclarationAndTrim(const std::u16string& text) {
  std::u16string_view rest = text;
  if (rest.find(u"<?xml") != std::u16string_view::npos) rest.remove_prefix(rest.find(u'>') + 1);
  return TrimText(rest);
}

}  // namespace

std::u16string TX509Signer::SignXml(TXMLDocument& xml) {
  // Through the component's own text, parsed again keeping white space.
  xml.ReparseOwnText(TXMLDocument::poPreserveWhiteSpace);
  xml.SetEncoding(u"ISO-8859-1");
  TXMLNode root = xml.DocumentElement();
  if (std::optional<TXMLNode> old = FindSignatureNode(root)) root.RemoveChild(*old);

  TMemoryStream latin1;
  xml.SaveToStream(latin1);
  // The component is loaded afresh below; its copy of the document can go now.
  xml.Release();
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  latin1.SetPosition(0);
  FXMLDocument.LoadFromStream(latin1, u"ISO-8859-1", true);
  latin1.Clear();

  std::unique_ptr<TElXMLSigner> generator = MakeGenerator();
  TElXMLDOMElement* signed_node = FXMLDocument.DocumentElement();
  if (!signed_node) throw EElXMLSecurityError("No XML element available.");
  TElXMLReferenceList references;
  PrepareDocumentReference(*generator, references);
  generator->GenerateSignature();
  generator->Signature().SetSignaturePrefix(u"");
  generator->Save(signed_node);

  TMemoryStream canonical;
  FXMLDocument.SaveToStream(canonical, xcmCanon, u"");
  canonical.SetPosition(0);
  xml.LoadFromStream(canonical);
  canonical.Clear();
  return StripDeclarationAndTrim(xml.Text());
}

std::u16string TX509Signer::SignXml(TMemoryStream& Ms) {
  TMemoryStream copy;
  Ms.SetPosition(0);
  copy.CopyFrom(Ms, 0);
  copy.SetPosition(0);
  FXMLDocument.LoadFromStream(copy, u"ISO-8859-1", true);

  std::unique_ptr<TElXMLSigner> generator = MakeGenerator();
  TElXMLDOMElement* signed_node = FXMLDocument.DocumentElement();
  if (!signed_node) throw EElXMLSecurityError("No XML element available.");
  TElXMLReferenceList references;
  PrepareDocumentReference(*generator, references);
  try {
    generator->GenerateSignature();
  } catch (const Exception& e) {
    // Reported as before, but no longer swallowed: going on would return the
    // document with an empty signature as if signing had worked.
    ShowUserMessage(std::string("Exception class name = ") + e.ClassName());
    ShowUserMessage("Exception message = " + e.Message());
    throw;
  }
  generator->Signature().SetSignaturePrefix(u"#default");
  generator->Save(signed_node);

  TMemoryStream plain;
  FXMLDocument.SaveToStream(plain);
  plain.SetPosition(0);
  XML.SetActive(false);
  XML.LoadLinesFromStream(plain);
  std::u16string text = XML.Text();
  std::size_t dae = text.find(u"<DAE");
  if (dae != std::u16string::npos) text.erase(0, dae);
  return StripDeclarationAndTrim(text);
}

}  // namespace quelvo
