#include "x509cert/internal/enveloped_xml_signer.h"

#include <optional>

#include "platform/unicode.h"
#include "platform/user_message.h"
#include "x509cert/funciones.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/writer/character_references.h"
#include "xmlsec/writer/xml_answer_output.h"
#include "xmlsec/writer/xml_document_text.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// StripXmlDeclaration, then TrimText, with one copy.
std::u16string StripDeclarationAndTrim(const std::u16string& text) {
  std::u16string_view rest = text;
  if (rest.find(u"<?xml") != std::u16string_view::npos) rest.remove_prefix(rest.find(u'>') + 1);
  return TrimText(rest);
}

// The same on the bytes of that text in an ASCII-compatible encoding: both
// only touch the ends, and every character they look at is ASCII.
void StripDeclarationAndTrim(std::string& bytes) {
  std::string_view text = bytes;
  std::size_t begin = 0;
  if (text.find("<?xml") != std::string_view::npos) begin = text.find('>') + 1;
  std::size_t end = text.size();
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  bytes.resize(end);
  bytes.erase(0, begin);
}

// The last child of the root that is the XML Signature element itself. A
// Signature of the client's own vocabulary (another namespace, other letter
// case) is data, not an old signature, and stays where it is.
std::optional<TXMLNode> FindOldSignature(const TXMLNode& root) {
  std::optional<TXMLNode> found;
  for (const TXMLNode& child : root.ChildNodes())
    if (child.NodeType() == TXMLNodeType::Element && child.NodeName() == u"Signature" &&
        child.NamespaceURI() == kXmlDsigNamespace)
      found = child;
  return found;
}

}  // namespace

std::size_t TEnvelopedXmlSigner::SignComponentDocument(TXMLDocument& xml) {
  xml.ReparseOwnText(TXMLDocument::poPreserveWhiteSpace);
  xml.SetEncoding(u"ISO-8859-1");
  TXMLNode root = xml.DocumentElement();
  if (std::optional<TXMLNode> old = FindOldSignature(root)) root.RemoveChild(*old);

  // The component's tree goes to the engine as it is, with the declaration
  // values set above. The engine's parser read it with line ends
  // normalised, so it is the tree that loading the component's text would
  // give (characters outside Latin-1 included, which would only have
  // travelled as character references).
  const std::size_t size = xml.HandOverTree(document_);
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);

  std::unique_ptr<TElXMLSigner> generator = setup_.MakeGenerator();
  TElXMLDOMElement* signed_node = document_.DocumentElement();
  if (!signed_node) throw EElXMLSecurityError("No XML element available.");
  TElXMLReferenceList references;
  setup_.PrepareDocumentReference(*generator, references, signed_node);
  generator->GenerateSignature();
  generator->Signature().SetSignaturePrefix(u"");
  generator->Save(signed_node);

  return size;
}

// Entity references are written canonically as their declared replacement
// text, unchecked; reading the result back through the component is what
// refuses one that is not well-formed content. So a document with a
// document type still takes the round trip.
std::u16string TEnvelopedXmlSigner::ComponentTextOfSigned(TXMLDocument& xml) {
  TMemoryStream canonical;
  document_.SaveToStream(canonical, xcmCanon, u"");
  canonical.SetPosition(0);
  xml.LoadFromStream(canonical);
  canonical.Clear();
  return xml.Text();
}

std::u16string TEnvelopedXmlSigner::SignXml(TXMLDocument& xml) {
  std::size_t size = SignComponentDocument(xml);
  if (document_.DocumentType()) return StripDeclarationAndTrim(ComponentTextOfSigned(xml));
  // The component's text of the canonical bytes, read back, is these lines
  // (the line break it adds at the end is trimmed away). The canonical form
  // is rarely longer than the text the document came in.
  return StripDeclarationAndTrim(DocumentLines(document_, xcmCanon, size + size / 16 + 4096));
}

std::string TEnvelopedXmlSigner::SignXmlAnswer(TXMLDocument& xml, const SingleByteCharset* charset) {
  // What the code page cannot hold is the component's error, as when it saves.
  try {
    return SignedAnswerBytes(xml, charset);
  } catch (const EElXMLUnencodableError& e) {
    throw EXMLDocError(e.Message());
  }
}

std::string TEnvelopedXmlSigner::SignedAnswerBytes(TXMLDocument& xml, const SingleByteCharset* charset) {
  // Cutting the declaration and trimming the bytes is cutting and trimming
  // the text only where ASCII is its own bytes.
  if (charset && !charset->IsAsciiCompatible()) return EncodeWithCharacterReferences(SignXml(xml), *charset);
  std::size_t size = SignComponentDocument(xml);
  if (document_.DocumentType()) {
    std::u16string text = StripDeclarationAndTrim(ComponentTextOfSigned(xml));
    return charset ? EncodeWithCharacterReferences(text, *charset) : Utf16ToUtf8(text);
  }
  // SignXml's text, written straight into bytes as it comes from the tree.
  TElXMLAnswerOutput out(charset, size + size / 16 + 4096);
  WriteDocumentLines(document_, xcmCanon, out);
  std::string& bytes = out.Bytes();
  StripDeclarationAndTrim(bytes);
  return std::move(bytes);
}

std::u16string TEnvelopedXmlSigner::SignXml(TMemoryStream& Ms) {
  // Read from the caller's bytes where they are: the engine copies nothing
  // it needs after loading, and the caller's stream position stays as it was.
  TBytesViewStream copy(Ms.Data());
  document_.LoadFromStream(copy, u"ISO-8859-1", true);

  std::unique_ptr<TElXMLSigner> generator = setup_.MakeGenerator();
  TElXMLDOMElement* signed_node = document_.DocumentElement();
  if (!signed_node) throw EElXMLSecurityError("No XML element available.");
  TElXMLReferenceList references;
  setup_.PrepareDocumentReference(*generator, references, signed_node);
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

  // The plain bytes read back as lines, without the bytes (the line break
  // added at the end is trimmed away).
  std::u16string text = DocumentLines(document_, xcmNone, Ms.Data().size() + 4096);
  std::size_t dae = text.find(u"<DAE");
  if (dae != std::u16string::npos) text.erase(0, dae);
  return StripDeclarationAndTrim(text);
}

}  // namespace quelvo
