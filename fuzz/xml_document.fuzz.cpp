// Feeds arbitrary bytes to the document component as an upload is read
// (lines from a stream, then activation), the way the signing action does
// with client input. The first byte chooses white-space preservation. A
// document that parses must parse again from its own text form to the same
// text; so must it after a few node operations (reading values, removing a
// child, adding an element with an attribute and text). Its tree then goes
// to the engine as the signer hands it over, and is written canonically.
// Errors must surface as exceptions, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/writer/xml_document_text.h"

namespace {

using namespace quelvo;

// Its own text form parses to the same text.
void CheckTextRoundTrip(TXMLDocument& doc, unsigned options) {
  std::u16string text = doc.Text();
  TXMLDocument again;
  again.AddLine(text);
  again.SetParseOptions(options);
  again.SetActive(true);
  if (again.Text() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0] & 1 ? TXMLDocument::poPreserveWhiteSpace : 0;
  TMemoryStream input(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  TXMLDocument doc;
  try {
    doc.LoadLinesFromStream(input);
    doc.SetParseOptions(options);
    doc.SetActive(true);
  } catch (const Exception&) {
    return 0;
  }
  CheckTextRoundTrip(doc, options);

  TXMLNode root = doc.DocumentElement();
  std::vector<TXMLNode> children = root.ChildNodes();
  for (const TXMLNode& child : children) {
    child.NodeValue();
    child.Attributes();
    child.NamespaceURI();
    child.Xml();
  }
  if (!children.empty()) root.RemoveChild(children.back());
  TXMLNode added = root.AddChild(u"q:added", u"urn:fuzz");
  added.SetAttribute(u"a", u"<&\"'\t\r\n");
  added.AppendText(u"]]> & <\r");
  root.SetAttribute(u"fuzz", u"1");
  CheckTextRoundTrip(doc, options);

  doc.SetEncoding(u"ISO-8859-1");
  TElXMLDOMDocument engine;
  doc.HandOverTree(engine);
  try {
    DocumentLines(engine, xcmCanon);
  } catch (const Exception&) {
  }
  return 0;
}
