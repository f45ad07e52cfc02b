#include "platform/crypto/cert_reader.h"

#include <openssl/pem.h>

#include "platform/base64.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/openssl_support.h"
#include "platform/crypto/pkcs12.h"
#include "platform/crypto/private_key_impl.h"
#include "platform/crypto/x509_parse.h"

namespace quelvo {
namespace crypto_detail {
namespace {

constexpr std::size_t kMaxCertificateSize = 32768;

std::vector<TElX509Certificate> CertificatesOfPkcs7(const PKCS7* p7) {
  std::vector<TElX509Certificate> certificates;
  if (!p7 || OBJ_obj2nid(p7->type) != NID_pkcs7_signed || !p7->d.sign) return certificates;
  const STACK_OF(X509)* stack = p7->d.sign->cert;
  for (int i = 0; i < sk_X509_num(stack); ++i)
    certificates.push_back(CertificateFromX509(sk_X509_value(stack, i)));
  return certificates;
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
  EnsureProviders();
  PemContents contents;
  for (const PemBlock& block : PemBlocks(text)) {
    if (block.name == "CERTIFICATE" || block.name == "X509 CERTIFICATE") {
      if (auto certificate = TElX509Certificate::TryFromDer(block.data))
        contents.certificates.push_back(std::move(*certificate));
    } else if (block.name == "PKCS7") {
      for (auto& certificate : CertificatesOfPkcs7(ParsePkcs7Der(block.data).get()))
        contents.certificates.push_back(std::move(certificate));
    } else if (block.name == "PRIVATE KEY" || block.name == "RSA PRIVATE KEY" ||
               block.name == "EC PRIVATE KEY") {
      const auto* p = reinterpret_cast<const unsigned char*>(block.data.data());
      EvpPkeyPtr key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(block.data.size())));
      if (key) contents.keys.push_back(WrapPrivateKey(std::move(key)));
    }
  }
  TakeErrors();
  for (TElX509Certificate& certificate : contents.certificates)
    for (const PrivateKey& key : contents.keys)
      if (certificate.AttachKeyIfMatching(key)) break;
  return contents;
}

std::optional<TElX509Certificate> ReadCertificateAuto(std::string_view bytes) {
  EnsureProviders();
  if (bytes.find("-----BEGIN ") != std::string_view::npos) {
    PemContents pem = ReadPem(bytes);
    if (pem.certificates.empty()) return std::nullopt;
    return std::move(pem.certificates.front());
  }
  if (auto certificate = TElX509Certificate::TryFromDer(bytes)) return certificate;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (Pkcs12Ptr p12{d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()))}) {
    TakeErrors();
    return LoadPkcs12Certificate(bytes, "");
  }
  std::vector<TElX509Certificate> bundle = CertificatesOfPkcs7(ParsePkcs7Der(bytes).get());
  TakeErrors();
  if (bundle.empty()) return std::nullopt;
  return std::move(bundle.front());
}

TElX509Certificate ReadBase64Certificate(std::string_view utf16le) {
  auto invalid = [] { return ECertificateError("Invalid certificate data"); };
  if (utf16le.size() % 2 != 0) throw invalid();
  std::string text;
  for (std::size_t i = 0; i < utf16le.size(); i += 2) {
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
  X509Ptr x509 = ParseX509Der(certificate.DER());
  Pkcs7Ptr p7(PKCS7_new());
  bool built = x509 && p7 && PKCS7_set_type(p7.get(), NID_pkcs7_signed) == 1 &&
               ASN1_INTEGER_set(p7->d.sign->version, 1) == 1 &&
               PKCS7_add_certificate(p7.get(), x509.get()) == 1;
  if (built) {
    // A content type with the content itself absent, as certificates-only bundles carry it.
    p7->d.sign->contents->type = OBJ_nid2obj(NID_pkcs7_data);
  }
  std::optional<std::string> der;
  unsigned char* out = nullptr;
  int size = built ? i2d_PKCS7(p7.get(), &out) : -1;
  if (size > 0) der.emplace(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
  OPENSSL_free(out);
  TakeErrors();
  return der;
}

}  // namespace quelvo
