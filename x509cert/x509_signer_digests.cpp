// TX509Signer's digests as text for the hand-built signature path, and its
// base64 decoder.
#include "platform/base64.h"
#include "platform/base64_decoder.h"
#include "platform/charset.h"
#include "platform/crypto/digest.h"
#include "platform/unicode.h"
#include "x509cert/node_text.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

// Each UTF-16 unit becomes two bytes, low byte first, so u"A" (0x0041) gives 0x41 0x00; a
// surrogate pair is written as its two units.
std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Base64 output is ASCII, so widening each byte to one char16_t gives the same text.
std::u16string Base64Text(const std::string& bytes) {
  std::string text = EncodeBase64(bytes);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

// The digest covers the UTF-16LE bytes of the text, not UTF-8, so it differs from a SHA-1 of the
// same text's UTF-8 form once any character is used.
std::u16string TX509Signer::Sha1Base64(const std::u16string& text) {
  return Base64Text(ComputeDigest(DigestAlgorithm::SHA1, Utf16LeBytes(text)));
}

std::u16string TX509Signer::sha1ENC(const std::u16string& Input) { return Sha1Base64(Input); }

std::u16string TX509Signer::md5ENC(const std::u16string& Input) {
  return Base64Text(ComputeDigest(DigestAlgorithm::MD5, Utf16LeBytes(Input)));
}

// Every unit from 0x80 up becomes '?', so u"é" and u"ñ" hash alike; the 16-byte MD5 digest comes
// out as 32 lowercase hex digits, unlike md5ENC's base64.
std::u16string TX509Signer::md5(const std::u16string& Input) {
  std::string bytes(Input.size(), '?');
  for (std::size_t i = 0; i < Input.size(); ++i)
    if (Input[i] < 0x80) bytes[i] = static_cast<char>(Input[i]);
  static constexpr char kHex[] = "0123456789abcdef";
  std::u16string hex;
  for (unsigned char b : ComputeDigest(DigestAlgorithm::MD5, bytes)) {
    hex += static_cast<char16_t>(kHex[b >> 4]);
    hex += static_cast<char16_t>(kHex[b & 15]);
  }
  return hex;
}

std::u16string TX509Signer::HashNode(const TXMLNode& node) { return sha1ENC(NodeToCompactText(node)); }

// A null stream gives empty text.
std::u16string TX509Signer::MemoryStreamToString(const TMemoryStream* M) {
  return M ? AnsiToUnicode(M->Data()) : std::u16string();
}

// Rewinds first, so the whole stream is digested wherever the caller left its position; its bytes
// are read as ANSI and then digested as UTF-16LE.
std::u16string TX509Signer::Sha1Body(TStream& Request) {
  Request.SetPosition(0);
  TMemoryStream whole(Request.ReadAll());
  return Sha1Base64(MemoryStreamToString(&whole));
}

// Each decoded byte becomes the Latin-1 character of the same value.
std::u16string TX509Signer::Decode(const std::u16string& texto) {
  return Latin1ToUtf16(DecodeBase64Loose(texto));
}

}  // namespace quelvo
