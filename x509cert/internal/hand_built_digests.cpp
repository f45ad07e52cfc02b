/*
 * Hashes text in fixed byte forms. SHA-1 and MD5 are taken over the UTF-16LE bytes and returned as
 * Base64, and MD5 over an ASCII-narrowed copy is returned as lowercase hex. The stream helpers
 * decode bytes with AnsiToUnicode before hashing them the same way.
 */
#include "x509cert/internal/hand_built_digests.h"

#include "platform/base64.h"
#include "platform/base64_decoder.h"
#include "platform/charset.h"
#include "platform/crypto/digest.h"
#include "platform/unicode.h"
#include "x509cert/node_text.h"

namespace quelvo {
namespace {

std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    // The low byte comes first whatever the host's byte order: u"A" gives 41 00.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::u16string Base64Text(const std::string& bytes) {
  std::string text = EncodeBase64(bytes);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string Utf16Sha1Base64(const std::u16string& text) {
  return Base64Text(ComputeDigest(DigestAlgorithm::SHA1, Utf16LeBytes(text)));
}

std::u16string Utf16Md5Base64(const std::u16string& text) {
  return Base64Text(ComputeDigest(DigestAlgorithm::MD5, Utf16LeBytes(text)));
}

std::u16string AsciiMd5Hex(const std::u16string& text) {
  std::string bytes(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] < 0x80) bytes[i] = static_cast<char>(text[i]);
  static constexpr char kHex[] = "0123456789abcdef";
  std::u16string hex;
  for (unsigned char b : ComputeDigest(DigestAlgorithm::MD5, bytes)) {
    hex += static_cast<char16_t>(kHex[b >> 4]);
    hex += static_cast<char16_t>(kHex[b & 15]);
  }
  return hex;
}

std::u16string CompactNodeSha1Base64(const TXMLNode& node) { return Utf16Sha1Base64(NodeToCompactText(node)); }

std::u16string AnsiTextOf(const TMemoryStream* stream) {
  // A null stream gives empty text.
  return stream ? AnsiToUnicode(stream->Data()) : std::u16string();
}

std::u16string AnsiStreamSha1Base64(TStream& stream) {
  // The stream is rewound first, so all of it is hashed whatever its position.
  stream.SetPosition(0);
  TMemoryStream whole(stream.ReadAll());
  return Utf16Sha1Base64(AnsiTextOf(&whole));
}

std::u16string DecodeBase64ToLatin1(const std::u16string& text) { return Latin1ToUtf16(DecodeBase64Loose(text)); }

}  // namespace quelvo
