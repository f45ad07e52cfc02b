/*
 * Builds two SOAP envelopes by string concatenation around a shared opening tag. One wraps the
 * source in CDATA inside Datain/xmlData of the named action; the other places it as the Data
 * parameter of Add. Neither parses or escapes its inputs beyond the CDATA splitting.
 */
#include "x509cert/internal/soap_envelopes.h"

#include <string_view>

namespace quelvo {
namespace {

constexpr std::u16string_view kEnvelopeStart =
    u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    u" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// `text` as the content of CDATA sections: each "]]>" in it ends one section
// after "]]" and the next one starts with ">".
void AppendCData(std::u16string& out, std::u16string_view text) {
  out += u"<![CDATA[";
  // Each pass copies up to and including "]]", closes the section and opens a new one, leaving ">"
  // at the front of text; e.g. "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
  for (std::size_t end; (end = text.find(u"]]>")) != std::u16string_view::npos; text.remove_prefix(end + 2)) {
    out.append(text.substr(0, end + 2));
    out += u"]]><![CDATA[";
  }
  out.append(text);
  out += u"]]>";
}

}  // namespace

std::u16string DgiReceptionEnvelope(const std::u16string& source, const std::u16string& action,
                                    const std::u16string& xmlns) {
  std::u16string envelope;
  envelope.reserve(source.size() + 2 * action.size() + xmlns.size() + 320);
  envelope += kEnvelopeStart;
  envelope += u"><SOAP-ENV:Body><";
  envelope += action;
  // With empty xmlns no namespace attribute is written at all.
  if (!xmlns.empty()) envelope += u" xmlns=\"" + xmlns + u"\"";
  envelope += u"><Datain><xmlData>";
  AppendCData(envelope, source);
  envelope += u"</xmlData></Datain></";
  envelope += action;
  envelope += u"></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return envelope;
}

std::u16string KovaEnvelope(const std::u16string& source) {
  std::u16string envelope;
  envelope.reserve(source.size() + 400);
  envelope += kEnvelopeStart;
  envelope += u" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              u"<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              u"<NS1:Add xmlns:NS1=\"urn:WSKovaIntf-IWSKova\"><Data xsi:type=\"xsd:string\">";
  envelope += source;
  envelope += u"</Data></NS1:Add></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return envelope;
}

}  // namespace quelvo
