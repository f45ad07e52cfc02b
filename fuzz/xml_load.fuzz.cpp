// Feeds arbitrary bytes to LoadFromStream, then writes whatever tree came
// out (a complete one, or the part read before an error) plainly and
// canonically. Errors must surface as the engine's exceptions, nothing else.
// The first byte chooses the default encoding and line-end normalisation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvo;
  if (size == 0) return 0;
  static const char16_t* const kEncodings[] = {u"", u"UTF-8", u"ISO-8859-1", u"windows-1252", u"utf-16"};
  const std::uint8_t selector = data[0];
  TMemoryStream input(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  TElXMLDOMDocument doc;
  try {
    doc.LoadFromStream(input, kEncodings[selector % 5], (selector & 0x80) == 0);
  } catch (const Exception&) {
  }
  for (TElXMLCanonicalizationMethod method : {xcmNone, xcmCanon, xcmCanonComment_v1_1}) {
    try {
      TMemoryStream output;
      doc.SaveToStream(output, method, u"");
    } catch (const Exception&) {
    }
  }
  if (TElXMLDOMElement* root = doc.DocumentElement()) {
    try {
      root->GetOuterXMLCanonical(xcmCanon);
    } catch (const Exception&) {
    }
  }
  return 0;
}
