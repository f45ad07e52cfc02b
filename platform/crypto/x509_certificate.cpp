/*
 * Turns DER certificates into TElX509Certificate values. OpenSSL parses the DER once into a shared
 * Parsed holder, and FromParsed copies out the subject and issuer (decoded and as DER), the
 * serial, the validity times, the public key info and the key algorithm. The OpenSSL object stays
 * reachable through parsed_ for SharedX509 and AttachKeyIfMatching. TryFromDer and FromParsed
 * report a failure as nullopt and FromDer raises an Exception, with the error queue cleared either
 * way.
 */
#include "platform/crypto/x509_certificate.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <ctime>

#include "platform/crypto/openssl_support.h"
#include "platform/crypto/private_key_impl.h"
#include "platform/crypto/x509_parse.h"
#include "platform/exception.h"
#include "platform/unicode.h"

namespace quelvo {
namespace crypto_detail {
namespace {

template <typename T, typename I2D>
std::string Encode(const T* object, I2D i2d) {
  unsigned char* out = nullptr;
  int size = i2d(object, &out);
  if (size < 0) RaiseOpenSslError("Invalid certificate data");
  std::string bytes(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
  OPENSSL_free(out);
  return bytes;
}

// A code point of a UniversalString; what is no Unicode scalar value
// becomes U+FFFD.
void AppendCodePoint(std::u16string& out, char32_t c) {
  // Values past U+10FFFF and surrogate code points are replaced, so 0x110000 or 0xD800 both become
  // U+FFFD.
  AppendUtf16(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c);
}

// Decodes an attribute value by its ASN.1 string type.
std::u16string DecodeValue(int type, std::string_view bytes) {
  // BMPString is read as big-endian UTF-16 units and UniversalString as big-endian 32-bit code
  // points. A trailing partial unit is dropped, so a BMPString of the bytes 00 41 00 gives just
  // "A". Any other type, such as PrintableString or IA5String, is read one byte per character as
  // Latin-1.
  std::u16string text;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  switch (type) {
    case V_ASN1_UTF8STRING:
      // Malformed UTF-8 is shown byte by byte rather than refused.
      if (auto decoded = TryUtf8ToUtf16(bytes)) return *decoded;
      return Latin1ToUtf16(bytes);
    case V_ASN1_BMPSTRING:
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(byte(i) << 8 | byte(i + 1));
      return text;
    case V_ASN1_UNIVERSALSTRING:
      for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        AppendCodePoint(text, char32_t(byte(i)) << 24 | char32_t(byte(i + 1)) << 16 |
                                  char32_t(byte(i + 2)) << 8 | char32_t(byte(i + 3)));
      return text;
    default:
      return Latin1ToUtf16(bytes);
  }
}

std::vector<TElX509Certificate::NameAttribute> ReadName(const X509_NAME* name) {
  std::vector<TElX509Certificate::NameAttribute> attributes;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    char oid[128];
    OBJ_obj2txt(oid, sizeof oid, X509_NAME_ENTRY_get_object(entry), 1);
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
    std::string_view bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                           static_cast<std::size_t>(ASN1_STRING_length(value)));
    // The ASN.1 string type is kept next to the decoded text, so callers can still tell the
    // encodings apart.
    attributes.push_back({oid, ASN1_STRING_type(value), DecodeValue(ASN1_STRING_type(value), bytes)});
  }
  return attributes;
}

CertificateTime ReadTime(const ASN1_TIME* time) {
  // ASN1_TIME_to_tm reads both UTCTime and GeneralizedTime. tm counts years from 1900 and months
  // from 0, so both fields are shifted back to calendar values.
  std::tm tm{};
  if (ASN1_TIME_to_tm(time, &tm) != 1) RaiseOpenSslError("Invalid certificate data");
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string PublicKeyAlgorithmOid(const X509_PUBKEY* key) {
  // The algorithm comes back in dotted form, for example "1.2.840.113549.1.1.1" for rsaEncryption.
  // A length of zero or less, or one that fills the buffer, raises rather than returning a cut-off
  // OID.
  ASN1_OBJECT* algorithm = nullptr;
  if (X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, key) != 1 || !algorithm)
    RaiseOpenSslError("Invalid certificate data");
  char oid[128];
  int length = OBJ_obj2txt(oid, sizeof oid, algorithm, 1);
  if (length <= 0 || length >= static_cast<int>(sizeof oid)) RaiseOpenSslError("Invalid certificate data");
  return std::string(oid, static_cast<std::size_t>(length));
}

// The content octets of an INTEGER, as its DER encoding carries them.
std::string IntegerContent(const ASN1_INTEGER* integer) {
  // The integer is re-encoded and its tag and length are skipped, so the content keeps its two's
  // complement form: serial 128 gives the bytes 00 80. Bit 0x80 in the result of ASN1_get_object
  // is its error flag.
  std::string der = Encode(integer, i2d_ASN1_INTEGER);
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  long length = 0;
  int tag = 0, xclass = 0;
  if (ASN1_get_object(&p, &length, &tag, &xclass, static_cast<long>(der.size())) & 0x80)
    RaiseOpenSslError("Invalid certificate data");
  return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
}

}  // namespace
}  // namespace crypto_detail

using namespace crypto_detail;

namespace crypto_detail {

X509Ptr ParseX509Der(std::string_view der) {
  // Any bytes left after the first certificate cause a rejection, so `der` must hold exactly one
  // certificate.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509Ptr x509(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (x509 && p != reinterpret_cast<const unsigned char*>(der.data() + der.size())) x509.reset();
  return x509;
}

TElX509Certificate CertificateFromX509(const X509* x509, std::string_view asRead) {
  // The bytes the certificate was read as are kept only when they parse to the same certificate;
  // otherwise the X509 is encoded again. If they match but a field fails to read, the call raises
  // instead of falling back.
  if (!asRead.empty()) {
    X509Ptr parsed = ParseX509Der(asRead);
    if (parsed && X509_cmp(parsed.get(), x509) == 0) {
      std::shared_ptr<const TElX509Certificate::Parsed> shared =
          std::make_shared<TElX509Certificate::Parsed>(TElX509Certificate::Parsed{std::move(parsed)});
      if (auto cert = TElX509Certificate::FromParsed(std::move(shared), asRead)) return std::move(*cert);
      throw Exception("Invalid certificate data");
    }
    TakeErrors();
  }
  return TElX509Certificate::FromDer(Encode(x509, i2d_X509));
}

X509Ptr SharedX509(const TElX509Certificate& certificate) {
  // A certificate with no parsed form gives null. Otherwise the up_ref lets the returned pointer
  // outlive the certificate.
  if (!certificate.parsed()) return nullptr;
  X509* x509 = certificate.parsed()->x509.get();
  X509_up_ref(x509);
  return X509Ptr(x509);
}

}  // namespace crypto_detail

TElX509Certificate TElX509Certificate::FromDer(std::string_view der) {
  if (auto cert = TryFromDer(der)) return std::move(*cert);
  throw Exception("Invalid certificate data");
}

std::optional<TElX509Certificate> TElX509Certificate::TryFromDer(std::string_view der) {
  X509Ptr x509 = ParseX509Der(der);
  // The error queue is cleared before returning nullopt, so a caller that raises later reports its
  // own error.
  if (!x509) {
    TakeErrors();
    return std::nullopt;
  }
  return FromParsed(std::make_shared<Parsed>(Parsed{std::move(x509)}), der);
}

std::optional<TElX509Certificate> TElX509Certificate::FromParsed(std::shared_ptr<const Parsed> parsed,
                                                                 std::string_view der) {
  // Fields are filled into a local value, and parsed_ is set only after every field has read. A
  // failure therefore returns nullopt and no half-filled certificate escapes.
  TElX509Certificate cert;
  try {
    cert.der_ = std::string(der);
    const X509* x = parsed->x509.get();
    cert.subject_ = ReadName(X509_get_subject_name(x));
    cert.issuer_ = ReadName(X509_get_issuer_name(x));
    cert.subject_der_ = Encode(X509_get_subject_name(x), i2d_X509_NAME);
    cert.issuer_der_ = Encode(X509_get_issuer_name(x), i2d_X509_NAME);
    cert.serial_ = IntegerContent(X509_get0_serialNumber(x));
    cert.not_before_ = ReadTime(X509_get0_notBefore(x));
    cert.not_after_ = ReadTime(X509_get0_notAfter(x));
    cert.spki_ = Encode(X509_get_X509_PUBKEY(x), i2d_X509_PUBKEY);
    cert.public_key_algorithm_ = PublicKeyAlgorithmOid(X509_get_X509_PUBKEY(x));
  } catch (const Exception&) {
    // Parsed, but with a field that does not read (a malformed time).
    TakeErrors();
    return std::nullopt;
  }
  cert.parsed_ = std::move(parsed);
  return cert;
}

std::u16string TElX509Certificate::LastValue(const std::vector<NameAttribute>& name,
                                             std::string_view oid) {
  // Searching from the end makes the last matching attribute win: a subject with two common names
  // gives the second. An absent OID and an empty value both return an empty string.
  for (auto it = name.rbegin(); it != name.rend(); ++it)
    if (it->oid == oid) return it->value;
  return {};
}

bool TElX509Certificate::AttachKeyIfMatching(const PrivateKey& key) {
  // A certificate with no parsed form never takes a key.
  if (!parsed_) return false;
  // The public key was decoded with the certificate; OpenSSL keeps it.
  const EVP_PKEY* public_key = X509_get0_pubkey(parsed_->x509.get());
  // A key that does not match leaves `key_` as it was. The error queue is cleared either way, so a
  // comparison between different key types leaves no error behind.
  bool match = public_key && EVP_PKEY_eq(public_key, key.impl().key.get()) == 1;
  TakeErrors();
  if (!match) return false;
  key_ = key;
  return true;
}

}  // namespace quelvo
