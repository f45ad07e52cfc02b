/*
 * Verifies each CFE of an envelope on its own. TEnvelopeFrame splits the text into units, and each
 * unit is parsed. Its CFE is then rewritten as a standalone document that carries the namespace
 * declarations it inherited, and that document's own signature is checked with the caller's
 * anchors, certificate, time and RSA floor. Units are checked on several threads into indexed
 * slots, and per-CFE problems come back as text, not as exceptions.
 */
#include "x509cert/cfe_envelope_verifier.h"

#include <map>

#include "platform/unicode.h"
#include "x509cert/internal/cfe_facts.h"
#include "x509cert/internal/envelope_frame.h"
#include "x509cert/internal/envelope_text.h"
#include "xmlsec/verify/signature_verifier.h"

namespace quelvo {
namespace {

// Tab, line feed and carriage return become references so that attribute-value normalisation does
// not turn them into spaces.
std::u16string EscapedAttributeValue(const std::u16string& value) {
  std::u16string out;
  for (char16_t c : value) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\t': out += u"&#9;"; break;
      case u'\n': out += u"&#10;"; break;
      case u'\r': out += u"&#13;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// "xmlns" or "xmlns:p" for a namespace declaration, else empty.
std::u16string DeclarationName(const TElXMLDOMNode* node) {
  const TElXMLName& name = node->As<TElXMLDOMAttr>()->Name();
  // Under the xmlns prefix, an empty local part is treated as the default declaration.
  if (name.Prefix() == u"xmlns") return name.Local().empty() ? u"xmlns" : u"xmlns:" + std::u16string(name.Local());
  return name.Prefix().empty() && name.Local() == u"xmlns" ? u"xmlns" : u"";
}

// The CFE as a document of its own: its text, with the declarations in scope
// at it that it does not make itself added to its start tag.
std::u16string TakenOut(TParsedPiece& piece, const TElXMLDOMElement* cfe) {
  std::map<std::u16string, std::u16string> inScope;  // name ("xmlns" or "xmlns:p") -> value
  // Walks from the CFE up through its element ancestors, so the first value kept for a name is the
  // nearest one.
  for (const TElXMLDOMNode* node = cfe; node && node->NodeType() == ntElement; node = node->ParentNode()) {
    for (const TElXMLDOMNode* a = node->As<TElXMLDOMElement>()->FirstAttribute(); a; a = a->NextSibling()) {
      std::u16string name = DeclarationName(a);
      if (!name.empty()) inScope.emplace(name, a->NodeValue());  // the nearest wins
    }
  }
  const TElXMLSourceSpan& span = piece.SpanOf(cfe);
  std::u16string_view text = std::u16string_view(piece.Text()).substr(span.begin, span.end - span.begin);
  // The start tag begins with "<" and the tag name, so the declarations go right after the name;
  // for "ns:CFE" that is offset 1 + 6 = 7.
  std::size_t afterName = 1 + cfe->TagName().size();
  std::u16string out(text.substr(0, afterName));
  for (const auto& [name, value] : inScope) {
    bool own = false;
    // Declarations the CFE makes itself are skipped, since a repeated attribute would make the
    // text ill-formed.
    for (const TElXMLDOMNode* a = cfe->FirstAttribute(); a; a = a->NextSibling()) own = own || DeclarationName(a) == name;
    if (!own) out += u" " + name + u"=\"" + EscapedAttributeValue(value) + u"\"";
  }
  out += text.substr(afterName);
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

TCFEVerification VerifyUnit(const TEnvelopeFrame& frame, std::size_t i, const TEnvelopeVerifyOptions& options) {
  TCFEVerification verification;
  verification.index = static_cast<int>(i + 1);
  TParsedPiece piece = frame.ParseUnit(i);
  TElXMLDOMElement* cfe = CFEOfUnit(FirstChildElement(piece.Document().DocumentElement()));
  // A missing CFE is recorded as the unit's problem rather than raised.
  if (!cfe) {
    verification.problem = "the CFE_Adenda holds no CFE";
    return verification;
  }
  TCFEIdentity identity = ReadCFEIdentity(cfe);
  verification.tipo = identity.tipo;
  verification.serie = identity.serie;
  verification.nro = identity.nro;

  // The standalone text is parsed again, so the signature is checked against the CFE alone with
  // the namespaces it had in the envelope.
  TParsedPiece alone(TakenOut(piece, cfe), DescribeCFE(verification.index, identity) + " taken out",
                     [] { return std::size_t{1}; });
  TElXMLDOMElement* signature = OwnSignatureOf(alone.Document().DocumentElement());
  if (!signature) {
    verification.problem = "no signature";
    return verification;
  }
  TElXMLSignatureVerifier verifier(alone.Document());
  verifier.SetTrustAnchors(options.anchors);
  verifier.SetCertificate(options.certificate);
  verifier.SetValidationTime(options.time);
  verifier.SetMinRsaBits(options.minRsaBits);
  verifier.SetStrict(options.strict);
  TElXMLSignatureResult result = verifier.Verify(signature);
  verification.warnings = result.warnings;
  // A signature that fails reports all its problems joined by "; ", and trust is judged only once
  // the signature has verified.
  if (!result.valid) verification.problem = Join(result.problems);
  else if (!result.trust.trusted) verification.problem = "untrusted certificate: " + result.trust.reason;
  // valid is derived from problem, so the two never disagree.
  verification.valid = verification.problem.empty();
  return verification;
}

}  // namespace

std::vector<TCFEVerification> VerifyEnvelopeCFE(std::string bytes, const TEnvelopeVerifyOptions& options) {
  std::string text = EnvelopeTextAsUtf8(std::move(bytes));
  TEnvelopeFrame frame(text);
  std::vector<TCFEVerification> results(frame.Units().size());
  // Each thread fills only its own slot, and a thread count of 0 takes DefaultThreads.
  RunOnThreads(results.size(), options.threads ? options.threads : DefaultThreads(),
               [&](std::size_t i) { results[i] = VerifyUnit(frame, i, options); });
  return results;
}

std::string DescribeVerification(const TCFEVerification& v) {
  std::string line = DescribeCFE(v.index, TCFEIdentity{v.tipo, v.serie, v.nro}) +
                     (v.valid ? ": valid" : ": invalid: " + v.problem);
  for (const std::string& warning : v.warnings) line += "; " + warning;
  return line;
}

}  // namespace quelvo
