// quelvo-tool verify: checks every XML signature of a document, tells what
// each one covers, and with --element whether the element an application
// reads is the signed one.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crypto/cert_reader.h"
#include "platform/crypto/trust_anchors.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/cfe_envelope_verifier.h"
#include "x509cert/verification_report.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/x509_name_text.h"
#include "xmlsec/verify/element_coverage.h"
#include "xmlsec/verify/signature_verifier.h"

namespace quelvo::tool {
namespace {

// Accepts only the exact 20-character form ending in Z. sscanf must fill all seven fields, and the
// size check rejects anything after the Z or a field written with too few digits.
CivilTime ParseTime(const std::string& text) {
  CivilTime t;
  char zone = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                  &t.second, &zone) != 7 ||
      zone != 'Z' || text.size() != 20)
    throw std::runtime_error("--time takes a UTC time as YYYY-MM-DDThh:mm:ssZ");
  return t;
}

// A reference with no covered node covers nothing; a document node counts as the whole document,
// and any other node is named by its node name.
std::string Describe(const TElXMLReferenceResult& reference) {
  if (!reference.covered) return "covers nothing";
  if (reference.covered->NodeType() == ntDocument) return "covers the whole document";
  return "covers " + Utf16ToUtf8(reference.covered->NodeName());
}

// Joins with "; " between parts: {"a", "b"} gives "a; b", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

int Run(const Arguments& args) {
  const std::string file = args.Operand("DOC");
  TrustAnchors anchors;
  // Each --trusted-pem path, whether file or directory, is added in order, and "-" becomes the
  // name of standard input.
  for (const std::string& path : args.Values("--trusted-pem")) AddTrustedPath(anchors, InputPath(path));
  std::optional<TElX509Certificate> certificate;
  if (std::optional<std::string> cert = args.Value("--cert")) {
    // A --cert file with no readable certificate stops the command with an error instead of
    // verifying without it.
    certificate = ReadCertificateAuto(ReadFile(*cert));
    if (!certificate) throw std::runtime_error("No certificate in \"" + *cert + "\"");
  }
  std::optional<CivilTime> time;
  if (std::optional<std::string> text = args.Value("--time")) time = ParseTime(*text);

  // Per-CFE mode verifies each CFE of the envelope on its own and returns before the
  // whole-document path below.
  if (args.Has("--per-cfe")) {
    if (args.Has("--element")) args.Fail("--per-cfe and --element do not go together");
    TEnvelopeVerifyOptions options;
    // The options point at locals of Run, which outlive the VerifyEnvelopeCFE call.
    options.anchors = &anchors;
    options.certificate = certificate ? &*certificate : nullptr;
    options.time = time;
    options.minRsaBits = MinRsaBitsOf(args);
    options.strict = args.Has("--strict");
    std::vector<TCFEVerification> results = VerifyEnvelopeCFE(ReadXmlBytes(file, DecodingOf(args)), options);
    // With --json the whole result list is printed once as JSON, and the loop then only combines
    // the verdicts.
    if (args.Has("--json")) std::fputs(CFEVerificationJson(results).c_str(), stdout);
    // Starts false when there are no results, so an envelope with no CFE ends with exit 1.
    bool allValid = !results.empty();
    for (const TCFEVerification& cfe : results) {
      if (!args.Has("--json")) std::puts(DescribeVerification(cfe).c_str());
      allValid = allValid && cfe.valid;
    }
    return allValid ? kExitSuccess : kExitFalse;
  }

  TElXMLDOMDocument document;
  {
    // The stream only views the bytes, which may be a mapped file; the block keeps them alive for
    // the load and releases them when it ends.
    const InputBytes bytes = XmlInput(file, DecodingOf(args));
    TBytesViewStream input(bytes.View());
    document.LoadFromStream(input);
  }

  TElXMLSignatureVerifier verifier(document);
  verifier.SetTrustAnchors(&anchors);
  verifier.SetCertificate(certificate ? &*certificate : nullptr);
  verifier.SetValidationTime(time);
  verifier.SetMinRsaBits(MinRsaBitsOf(args));
  verifier.SetStrict(args.Has("--strict"));
  std::vector<TElXMLSignatureResult> results = verifier.VerifyAll();
  // In JSON mode an empty result set is reported through the JSON and VerificationSucceeded
  // instead of the text line below.
  if (args.Has("--json")) {
    std::optional<std::string> element = args.Value("--element");
    std::optional<TElXMLElementCoverage> coverage;
    if (element) coverage = CheckElementCoverage(document, Utf8ToUtf16(*element), results);
    std::fputs(VerificationJson(results, coverage, element.value_or("")).c_str(), stdout);
    return VerificationSucceeded(results, coverage) ? kExitSuccess : kExitFalse;
  }
  if (results.empty()) {
    std::puts("Signatures: none found");
    return kExitFalse;
  }

  bool allGood = true;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const TElXMLSignatureResult& result = results[i];
    std::string line = "Signature " + std::to_string(i + 1) + ": ";
    // An invalid signature lists its problems, and a valid one with unchecked parts lists those;
    // only a signature with neither reads as valid.
    if (!result.valid) line += "invalid: " + Join(result.problems);
    else if (!result.unchecked.empty()) line += "not fully checked: " + Join(result.unchecked);
    else line += "valid";
    // Trust, warnings and the subject name are printed only when the result carries a certificate.
    if (result.certificate) {
      if (!result.trust.trusted) line += "; untrusted certificate: " + result.trust.reason;
      for (const std::string& warning : result.warnings) line += "; " + warning;
      line += "; subject: " + Utf16ToUtf8(DistinguishedNameText(result.certificate->SubjectAttributes()));
    }
    std::puts(line.c_str());
    for (std::size_t r = 0; r < result.references.size(); ++r) {
      const TElXMLReferenceResult& reference = result.references[r];
      std::printf("Signature %zu reference %zu: URI \"%s\" %s\n", i + 1, r + 1, Utf16ToUtf8(reference.uri).c_str(),
                  Describe(reference).c_str());
    }
    for (const TElXMLManifestResult& manifest : result.manifests) {
      for (std::size_t r = 0; r < manifest.references.size(); ++r) {
        const TElXMLReferenceResult& reference = manifest.references[r];
        std::string verdict = reference.status == TElXMLReferenceStatus::Valid         ? "valid"
                              : reference.status == TElXMLReferenceStatus::Unsupported ? "not checked: " + reference.problem
                                                                                       : reference.problem;
        // Manifest references are numbered m.r, where m is the manifest's reference field plus one
        // and r is the position within the manifest, both counted from one.
        std::printf("Signature %zu manifest reference %zu.%zu: URI \"%s\" %s; %s\n", i + 1, manifest.reference + 1, r + 1,
                    Utf16ToUtf8(reference.uri).c_str(), Describe(reference).c_str(), verdict.c_str());
      }
    }
    // A signature counts as good only when it is valid, fully checked and trusted; trust is
    // required even when no certificate was reported.
    allGood = allGood && result.valid && result.unchecked.empty() && result.trust.trusted;
  }

  // The element check runs after every signature line, against the same results; its signature
  // index is zero-based and is printed plus one.
  if (std::optional<std::string> element = args.Value("--element")) {
    TElXMLElementCoverage coverage = CheckElementCoverage(document, Utf8ToUtf16(*element), results);
    if (coverage.covered)
      std::printf("Element %s: covered by signature %d\n", element->c_str(), coverage.signature + 1);
    else
      std::printf("Element %s: %s\n", element->c_str(), coverage.problem.c_str());
    allGood = allGood && coverage.covered;
  }
  return allGood ? kExitSuccess : kExitFalse;
}

const Registrar registrar({"verify",
                           "[--trusted-pem FILE|DIR]... [--cert PEM] [--element QNAME | --per-cfe] "
                           "[--time YYYY-MM-DDThh:mm:ssZ] [--min-rsa-bits N] [--strict] [--upload-encoding] [--json] DOC",
                           "Checks every XML signature of DOC, tells what each covers, and with --element whether "
                           "that element is the signed one (--json: as one JSON object, the /verify route's answer); "
                           "with --per-cfe each CFE of a submission envelope on its own; exit 1 unless all are valid "
                           "and trusted.",
                           {{"--trusted-pem", "FILE|DIR"}, {"--cert", "PEM"}, {"--element", "QNAME"}, {"--per-cfe", nullptr},
                            {"--time", "YYYY-MM-DDThh:mm:ssZ"}, kMinRsaBitsOption, {"--strict", nullptr},
                            kUploadEncodingOption, {"--json", nullptr}},
                           Run});

}  // namespace
}  // namespace quelvo::tool
