// quelvo-tool commands over the hand-built signature path: signed-info,
// digest, issuer-info and cert-from-signature.
#include <cstdio>
#include <stdexcept>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tools/cert_print.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

// --dae and --url exclude each other. Without --url, AddSignedInfo gets an empty URL, and the text
// the signer returns is written as UTF-8.
int RunSignedInfo(const Arguments& args) {
  const bool dae = args.Has("--dae");
  if (dae && args.Has("--url")) args.Fail("--dae and --url do not go together");
  TXMLDocument xml;
  LoadDocumentFile(xml, args.Operand("DOC"), DecodingOf(args));
  TX509Signer signer;
  WriteUtf8(dae ? signer.AddSignedInfoDAE(xml) : signer.AddSignedInfo(xml, Utf8ToUtf16(args.Value("--url").value_or(""))));
  return kExitSuccess;
}

int RunDigest(const Arguments& args) {
  // required is true: exactly one digest kind, and it decides how FILE is read below.
  const std::string kind = args.OneOf({"--sha1enc", "--md5enc", "--md5", "--sha1-body", "--hash-node"}, true);
  const std::string file = args.Operand("FILE");
  // --upload-encoding only affects XML decoding, and only --hash-node parses XML; with any other
  // kind it is a usage error.
  if (args.Has(kUploadEncodingOption.name) && kind != "--hash-node") args.Fail("--upload-encoding goes with --hash-node only");
  std::u16string digest;
  if (kind == "--sha1-body") {
    // --sha1-body hashes the file's raw bytes with no decoding.
    TMemoryStream body(ReadFile(file));
    digest = TX509Signer::Sha1Body(body);
  } else if (kind == "--hash-node") {
    TXMLDocument xml;
    LoadDocumentFile(xml, file, DecodingOf(args));
    // --hash-node parses FILE and hashes its document element.
    digest = TX509Signer::HashNode(xml.DocumentElement());
  } else {
    // The three text digests need valid UTF-8, converted to UTF-16 before hashing; anything else
    // is an error (status 2).
    std::optional<std::u16string> text = TryUtf8ToUtf16(ReadFile(file));
    if (!text) throw std::runtime_error("digest: " + file + " is not UTF-8 text");
    if (kind == "--sha1enc") digest = TX509Signer::sha1ENC(*text);
    else if (kind == "--md5enc") digest = TX509Signer::md5ENC(*text);
    else digest = TX509Signer::md5(*text);
  }
  // The digest is followed by one newline, so the output is a single line.
  WriteUtf8(digest + u"\n");
  return kExitSuccess;
}

int RunIssuerInfo(const Arguments& args) {
  const SigningKey key = SigningKeyOf(args);
  if (!args.Operands().empty()) args.Fail("unexpected argument " + args.Operands()[0]);
  TX509Signer signer;
  // A key that does not load is a false result (exit 1), not an error.
  if (!LoadSigningCertificate(key, signer.Cert())) return kExitFalse;
  WriteUtf8(signer.get_Issuer_Info_node());
  return kExitSuccess;
}

// X509CertOnXml gives null when it finds no certificate; that is reported on standard error with
// exit 1.
int RunCertFromSignature(const Arguments& args) {
  TXMLDocument xml;
  LoadDocumentFile(xml, args.Operand("DOC"), DecodingOf(args));
  std::unique_ptr<TX509Certificate> certificate = TX509Signer::X509CertOnXml(xml.DocumentElement());
  if (!certificate) {
    std::fputs("No certificate in the document's signature\n", stderr);
    return kExitFalse;
  }
  // The certificate was found, so Loaded prints true.
  PrintCertificate(*certificate, true);
  return kExitSuccess;
}

const Registrar signed_info({"signed-info", "[--dae | --url URL] [--upload-encoding] DOC",
                             "Appends a Signature holding only the hand-built SignedInfo to DOC and writes the "
                             "hand-built text (AddSignedInfo, or AddSignedInfoDAE with --dae).",
                             {{"--dae", nullptr}, {"--url", "URL"}, kUploadEncodingOption}, RunSignedInfo});
// --upload-encoding is accepted by the parser for every kind, so that the check in RunDigest can
// reject it with its own message.
const Registrar digest({"digest", "(--sha1enc | --md5enc | --md5 | --sha1-body | --hash-node [--upload-encoding]) FILE",
                        "Prints one of the signer's text digests of FILE.",
                        {{"--sha1enc", nullptr}, {"--md5enc", nullptr}, {"--md5", nullptr}, {"--sha1-body", nullptr},
                         {"--hash-node", nullptr}, kUploadEncodingOption},
                        RunDigest});
const Registrar issuer_info({"issuer-info", "--pfx FILE (--password PASS | --password-file FILE|-)",
                             "Prints the hand-built KeyInfo text of the certificate in the PKCS #12 file.",
                             kSigningKeyOptions, RunIssuerInfo});
const Registrar cert_from_signature({"cert-from-signature", "[--upload-encoding] DOC",
                                     "Shows the certificate of the unprefixed Signature on DOC's document element "
                                     "as cert-info does.",
                                     {kUploadEncodingOption}, RunCertFromSignature});

}  // namespace
}  // namespace quelvo::tool
