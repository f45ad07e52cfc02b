#include "platform/crypto/pkcs12.h"

#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/der_element.h"
#include "platform/crypto/openssl_support.h"
#include "platform/crypto/private_key_impl.h"
#include "platform/crypto/x509_parse.h"

namespace quelvo {
namespace crypto_detail {
namespace {

struct Password {
  const char* text;
  int length;
};

struct Contents {
  std::vector<TElX509Certificate> certificates;
  std::vector<PrivateKey> keys;
};

std::u16string FriendlyName(const PKCS12_SAFEBAG* bag) {
  const ASN1_TYPE* attribute = PKCS12_SAFEBAG_get0_attr(bag, NID_friendlyName);
  if (!attribute || attribute->type != V_ASN1_BMPSTRING) return {};
  const ASN1_STRING* value = attribute->value.bmpstring;
  const unsigned char* data = ASN1_STRING_get0_data(value);
  std::u16string name;
  for (int i = 0; i + 1 < ASN1_STRING_length(value); i += 2)
    name += static_cast<char16_t>(data[i] << 8 | data[i + 1]);
  return name;
}

// The certificate bytes a certificate bag holds, as the file holds them:
// SafeBag ::= SEQUENCE { bagId, [0] EXPLICIT CertBag, ... } and CertBag ::=
// SEQUENCE { certId, [0] EXPLICIT OCTET STRING }. Writing the bag out again
// leaves the octets as they came; empty when the bag is not of that form.
std::string CertBagBytes(const PKCS12_SAFEBAG* bag) {
  unsigned char* der = nullptr;
  int size = i2d_PKCS12_SAFEBAG(bag, &der);
  if (size <= 0) return {};
  std::string encoded(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
  OPENSSL_free(der);
  std::string_view rest = encoded, content;
  if (!NextDerElement(rest, 0x30, content)) return {};
  std::string_view safe_bag = content;
  if (!NextDerElement(safe_bag, 0x06, content) || !NextDerElement(safe_bag, 0xA0, content)) return {};
  std::string_view bag_value = content;
  if (!NextDerElement(bag_value, 0x30, content)) return {};
  std::string_view cert_bag = content;
  if (!NextDerElement(cert_bag, 0x06, content) || !NextDerElement(cert_bag, 0xA0, content)) return {};
  std::string_view cert_value = content;
  if (!NextDerElement(cert_value, 0x04, content)) return {};
  return std::string(content);
}

bool AddKey(PKCS8_PRIV_KEY_INFO* info, Contents& out) {
  EvpPkeyPtr key(info ? EVP_PKCS82PKEY(info) : nullptr);
  if (!key) return false;
  out.keys.push_back(WrapPrivateKey(std::move(key)));
  return true;
}

// Walks one list of bags (and the lists nested in it); false on a bag that
// cannot be opened with the password.
bool WalkBags(const STACK_OF(PKCS12_SAFEBAG)* bags, Password password, Contents& out) {
  for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
    const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, i);
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
      case NID_certBag: {
        if (PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate) break;
        // The bag holds the certificate's bytes; they are its encoding, and
        // parsing them once gives the certificate.
        const std::string as_read = CertBagBytes(bag);
        std::optional<TElX509Certificate> certificate;
        if (!as_read.empty()) certificate = TElX509Certificate::TryFromDer(as_read);
        if (!certificate) {
          X509Ptr x509(PKCS12_SAFEBAG_get1_cert(bag));
          if (!x509) return false;
          certificate = CertificateFromX509(x509.get(), as_read);
        }
        certificate->SetFriendlyName(FriendlyName(bag));
        out.certificates.push_back(std::move(*certificate));
        break;
      }
      case NID_keyBag:
        if (!AddKey(const_cast<PKCS8_PRIV_KEY_INFO*>(PKCS12_SAFEBAG_get0_p8inf(bag)), out))
          return false;
        break;
      case NID_pkcs8ShroudedKeyBag: {
        Pkcs8Ptr info(PKCS12_decrypt_skey(bag, password.text, password.length));
        if (!AddKey(info.get(), out)) return false;
        break;
      }
      case NID_safeContentsBag:
        if (!WalkBags(PKCS12_SAFEBAG_get0_safes(bag), password, out)) return false;
        break;
      default:
        break;  // CRL and secret bags carry nothing a load takes
    }
  }
  return true;
}

using BagStack = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), decltype([](STACK_OF(PKCS12_SAFEBAG)* s) {
                                   sk_PKCS12_SAFEBAG_pop_free(s, PKCS12_SAFEBAG_free);
                                 })>;
using Pkcs7Stack = std::unique_ptr<STACK_OF(PKCS7), decltype([](STACK_OF(PKCS7)* s) {
                                     sk_PKCS7_pop_free(s, PKCS7_free);
                                   })>;

bool WalkAuthSafes(PKCS12* p12, Password password, Contents& out) {
  Pkcs7Stack safes(PKCS12_unpack_authsafes(p12));
  if (!safes) return false;
  for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
    PKCS7* safe = sk_PKCS7_value(safes.get(), i);
    BagStack bags;
    switch (OBJ_obj2nid(safe->type)) {
      case NID_pkcs7_data: bags.reset(PKCS12_unpack_p7data(safe)); break;
      case NID_pkcs7_encrypted:
        bags.reset(PKCS12_unpack_p7encdata(safe, password.text, password.length));
        break;
      default: return false;  // public-key privacy mode is not supported
    }
    if (!bags || !WalkBags(bags.get(), password, out)) return false;
  }
  return true;
}

// The password that passes the integrity check, or nullopt.
std::optional<Password> CheckIntegrity(PKCS12* p12, std::string_view password) {
  Password given{password.data(), static_cast<int>(password.size())};
  if (!PKCS12_mac_present(p12)) return given;
  if (PKCS12_verify_mac(p12, given.text, given.length) == 1) return given;
  if (password.empty() && PKCS12_verify_mac(p12, nullptr, 0) == 1) return Password{nullptr, 0};
  return std::nullopt;
}

// Whether `issuer`'s subject is `subject`'s issuer, as names compare.
bool Issues(const TElX509Certificate& issuer, const TElX509Certificate& subject) {
  if (issuer.SubjectNameDer() == subject.IssuerNameDer()) return true;
  if (!issuer.parsed() || !subject.parsed()) return false;
  return X509_NAME_cmp(X509_get_subject_name(issuer.parsed()->x509.get()),
                       X509_get_issuer_name(subject.parsed()->x509.get())) == 0;
}

}  // namespace
}  // namespace crypto_detail

using namespace crypto_detail;

std::optional<std::vector<TElX509Certificate>> ReadPkcs12(std::string_view bytes,
                                                          std::string_view password) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  std::optional<Password> checked = p12 ? CheckIntegrity(p12.get(), password) : std::nullopt;
  Contents contents;
  bool read = checked && WalkAuthSafes(p12.get(), *checked, contents);
  // The password passed the integrity check but a bag did not open: an old
  // file whose cipher (RC2-40, say) only the legacy provider has.
  if (checked && !read && EnableLegacyProvider()) {
    contents = {};
    read = WalkAuthSafes(p12.get(), *checked, contents);
  }
  TakeErrors();
  if (!read) return std::nullopt;
  for (TElX509Certificate& certificate : contents.certificates)
    for (const PrivateKey& key : contents.keys)
      if (certificate.AttachKeyIfMatching(key)) break;
  return std::move(contents.certificates);
}

std::size_t SelectPkcs12Certificate(const std::vector<TElX509Certificate>& certificates) {
  const std::size_t n = certificates.size();
  if (n <= 1) return 0;
  auto issues = [&](std::size_t issuer, std::size_t subject) {
    return Issues(certificates[issuer], certificates[subject]);
  };
  auto first = [&](auto&& accept) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < n; ++i)
      if (accept(i)) return i;
    return std::nullopt;
  };
  auto issues_another = [&](std::size_t i) {
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && issues(i, j)) return true;
    return false;
  };
  auto issues_any = [&](std::size_t i) {
    for (std::size_t j = 0; j < n; ++j)
      if (issues(i, j)) return true;
    return false;
  };
  if (auto i = first([&](std::size_t i) { return !issues_another(i); })) return *i;
  if (auto i = first([&](std::size_t i) { return certificates[i].HasPrivateKey(); })) return *i;
  if (auto i = first([&](std::size_t i) { return !issues_any(i); })) return *i;
  return 0;
}

std::optional<TElX509Certificate> LoadPkcs12Certificate(std::string_view bytes,
                                                        std::string_view password) {
  auto certificates = ReadPkcs12(bytes, password);
  if (!certificates) return std::nullopt;
  if (certificates->empty()) throw ECertificateError("No certificate found");
  TElX509Certificate& chosen = (*certificates)[SelectPkcs12Certificate(*certificates)];
  // A friendly name is a store's property; a file read directly has none.
  chosen.SetFriendlyName({});
  return std::move(chosen);
}

}  // namespace quelvo
