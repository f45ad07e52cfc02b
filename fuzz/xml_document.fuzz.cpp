// Feeds arbitrary bytes to the document component as an upload is read
// (lines from a stream, then activation), the way the signing action does
// with client input. A document that parses must parse again from its own
// text form to the same text, with and without white-space preservation;
// its text then goes to the engine as the signer hands it over. Errors must
// surface as exceptions, nothing else. The first byte chooses the options.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"
#include "platform/xml_document/xml_document.h"
#include "xmlsec/dom/xml_dom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvo;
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
  std::u16string text = doc.Text();
  TXMLDocument again;
  again.AddLine(text);
  again.SetParseOptions(options);
  again.SetActive(true);  // its own text form always parses
  if (again.Text() != text) std::abort();

  doc.SetEncoding(u"ISO-8859-1");
  std::u16string xml = doc.Xml();
  TBytesViewStream utf16(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size() * 2));
  TElXMLDOMDocument engine;
  try {
    engine.LoadFromStream(utf16, u"ISO-8859-1", true);
  } catch (const Exception&) {
  }
  return 0;
}
