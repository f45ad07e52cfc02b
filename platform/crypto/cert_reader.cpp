/*
 * Reads certificates out of PEM text, plain DER, PKCS #12 files and PKCS #7 bundles, and writes a
 * certificates-only PKCS #7. PEM blocks are sorted by name into certificates and keys, and keys
 * are then paired with certificates. For a bundle, OpenSSL gives the certificate objects while a
 * hand walk of the same DER recovers each certificate's bytes as read, so each keeps its own
 * encoding. OpenSSL's error queue is emptied after reading so failed attempts leave nothing
 * behind.
 */
#include "platform/crypto/cert_reader.h"

#include <openssl/pem.h>

#include "platform/base64.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/der_element.h"
#include "platform/crypto/openssl_support.h"
#include "platform/crypto/pkcs12.h"
#include "platform/crypto/private_key_impl.h"
#include "platform/crypto/x509_parse.h"

namespace quelvo {
namespace crypto_detail {
namespace {

// Limit in bytes on the decoded base64 certificate; it is checked before any parsing is attempted.
constexpr std::size_t kMaxCertificateSize = 32768;

// The bytes of each element of a SignedData's certificates field, as the
// bundle holds them; empty when the bundle is not in that plain form.
std::vector<std::string_view> CertificateBytesOfPkcs7(std::string_view der) {
  std::vector<std::string_view> found;
  std::string_view content, whole, rest = der;
  if (!NextDerElement(rest, 0x30, content)) return {};
  std::string_view info = content;
  if (!NextDerElement(info, 0x06, content) || !NextDerElement(info, 0xA0, content)) return {};
  std::string_view explicit_content = content;
  if (!NextDerElement(explicit_content, 0x30, content)) return {};
  std::string_view signed_data = content;
  // Skips SignedData's version, digestAlgorithms and encapContentInfo in that order; a bundle
  // without the optional [0] certificates field yields an empty list.
  for (unsigned char expected : {0x02, 0x31, 0x30})
    if (!NextDerElement(signed_data, expected, content)) return {};
  if (!NextDerElement(signed_data, 0xA0, content)) return {};
  std::string_view certificates = content;
  unsigned char tag;
  while (!certificates.empty()) {
    // Any tag is taken, and one malformed element empties the whole result rather than giving a
    // partial list.
    if (!NextDerElement(certificates, tag, content, whole)) return {};
    found.push_back(whole);
  }
  return found;
}

// The certificates of a SignedData bundle, each with the bytes the bundle
// holds for it where they can be found.
std::vector<TElX509Certificate> CertificatesOfPkcs7(const PKCS7* p7, std::string_view der) {
  std::vector<TElX509Certificate> certificates;
  if (!p7 || OBJ_obj2nid(p7->type) != NID_pkcs7_signed || !p7->d.sign) return certificates;
  const STACK_OF(X509)* stack = p7->d.sign->cert;
  std::vector<std::string_view> as_read = CertificateBytesOfPkcs7(der);
  // The hand-found bytes are used only when their count equals OpenSSL's; otherwise every
  // certificate gets empty bytes rather than a possibly misaligned pairing.
  bool matched = as_read.size() == static_cast<std::size_t>(sk_X509_num(stack));
  for (int i = 0; i < sk_X509_num(stack); ++i)
    certificates.push_back(
        CertificateFromX509(sk_X509_value(stack, i), matched ? as_read[static_cast<std::size_t>(i)] : ""));
  return certificates;
}

std::string DerElement(unsigned char tag, std::string_view content) {
  std::string out(1, static_cast<char>(tag));
  std::size_t length = content.size();
  // Lengths below 128 take one byte; longer ones take a count byte with the high bit set and then
  // minimal big-endian bytes, so 300 gives 82 01 2C.
  if (length < 0x80) {
    out.push_back(static_cast<char>(length));
  } else {
    std::string digits;
    for (; length; length >>= 8) digits.insert(digits.begin(), static_cast<char>(length & 0xFF));
    out.push_back(static_cast<char>(0x80 | digits.size()));
    out += digits;
  }
  out += content;
  return out;
}

Pkcs7Ptr ParsePkcs7Der(std::string_view der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return Pkcs7Ptr(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
}

struct PemBlock {
  std::string name;
  std::string data;
};

std::vector<PemBlock> PemBlocks(std::string_view text) {
  std::vector<PemBlock> blocks;
  BioPtr bio = MemoryBio(text);
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    // Stops at the first block it cannot read, so blocks after it are not read; the name, header
    // and data OpenSSL allocates are copied and then freed.
    if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) break;
    blocks.push_back({name, std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(length))});
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
  }
  TakeErrors();  // the end of the text shows as an error
  return blocks;
}

}  // namespace
}  // namespace crypto_detail

using namespace crypto_detail;

PemContents ReadPem(std::string_view text) {
  PemContents contents;
  for (const PemBlock& block : PemBlocks(text)) {
    if (block.name == "CERTIFICATE" || block.name == "X509 CERTIFICATE") {
      if (auto certificate = TElX509Certificate::TryFromDer(block.data))
        contents.certificates.push_back(std::move(*certificate));
    } else if (block.name == "PKCS7") {
      for (auto& certificate : CertificatesOfPkcs7(ParsePkcs7Der(block.data).get(), block.data))
        contents.certificates.push_back(std::move(certificate));
    } else if (block.name == "PRIVATE KEY" || block.name == "RSA PRIVATE KEY" ||
               block.name == "EC PRIVATE KEY") {
      const auto* p = reinterpret_cast<const unsigned char*>(block.data.data());
      // d2i_AutoPrivateKey works out the key type, so PKCS #8 and the traditional RSA and EC forms
      // all decode; a block that does not decode is dropped.
      EvpPkeyPtr key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(block.data.size())));
      if (key) contents.keys.push_back(WrapPrivateKey(std::move(key)));
    }
  }
  TakeErrors();
  // Each certificate takes the first key, in text order, that it accepts; keys stay in the list,
  // so later certificates may take the same one.
  for (TElX509Certificate& certificate : contents.certificates)
    for (const PrivateKey& key : contents.keys)
      if (certificate.AttachKeyIfMatching(key)) break;
  return contents;
}

std::optional<TElX509Certificate> ReadCertificateAuto(std::string_view bytes) {
  // The marker anywhere in the bytes means PEM, and then no other format is tried.
  if (bytes.find("-----BEGIN ") != std::string_view::npos) {
    PemContents pem = ReadPem(bytes);
    if (pem.certificates.empty()) return std::nullopt;
    return std::move(pem.certificates.front());
  }
  if (auto certificate = TElX509Certificate::TryFromDer(bytes)) return certificate;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The parse only tells the format; LoadPkcs12Certificate reads the bytes again with an empty
  // password and may throw.
  if (Pkcs12Ptr p12{d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()))}) {
    TakeErrors();
    return LoadPkcs12Certificate(bytes, "");
  }
  std::vector<TElX509Certificate> bundle = CertificatesOfPkcs7(ParsePkcs7Der(bytes).get(), bytes);
  TakeErrors();
  if (bundle.empty()) return std::nullopt;
  return std::move(bundle.front());
}

TElX509Certificate ReadBase64Certificate(std::string_view utf16le) {
  auto invalid = [] { return ECertificateError("Invalid certificate data"); };
  if (utf16le.size() % 2 != 0) throw invalid();
  std::string text;
  for (std::size_t i = 0; i < utf16le.size(); i += 2) {
    // Each code unit must have a zero high byte, so only characters below U+0100 pass; the low
    // bytes make up the text.
    if (utf16le[i + 1] != 0) throw invalid();
    text += utf16le[i];
  }
  // Line breaks go anywhere; NULs (a terminator) only after the text.
  std::size_t end = text.find_last_not_of(std::string_view("\r\n\0", 3));
  text.resize(end == std::string::npos ? 0 : end + 1);
  std::string digits;
  int padding = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    if (c == '=') {
      // After the first "=" only more "=" may follow, up to two: "QQ==" passes, while "Q=Q=" and
      // "Q===" are rejected.
      if (++padding > 2) throw invalid();
    } else if (!alphabet || padding > 0) {
      throw invalid();
    }
    digits += c;
  }
  if (digits.empty() || digits.size() % 4 != 0) throw invalid();
  std::optional<std::string> der = DecodeBase64(digits);
  if (!der) throw invalid();
  if (der->size() > kMaxCertificateSize) throw ECertificateError("Certificate is too long");
  if (auto certificate = TElX509Certificate::TryFromDer(*der)) return std::move(*certificate);
  throw invalid();
}

std::optional<std::string> WritePkcs7Certificates(const TElX509Certificate& certificate) {
  // Written by hand around the certificate's own bytes: an encoder would
  // re-encode the certificate and could change what its signature covers.
  if (!certificate.parsed()) return std::nullopt;
  static constexpr std::string_view kSignedData("\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 11);
  static constexpr std::string_view kData("\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01", 11);
  static constexpr std::string_view kVersion1("\x02\x01\x01", 3);
  static constexpr std::string_view kEmptySet("\x31\x00", 2);
  // SignedData in order: version 1, empty digestAlgorithms, encapContentInfo with only its type,
  // [0] holding the certificate's stored bytes unchanged, and empty signerInfos.
  std::string signed_data = DerElement(0x30, std::string(kVersion1) + std::string(kEmptySet) +
                                                 DerElement(0x30, kData) + DerElement(0xA0, certificate.DER()) +
                                                 std::string(kEmptySet));
  return DerElement(0x30, std::string(kSignedData) + DerElement(0xA0, signed_data));
}

}  // namespace quelvo
