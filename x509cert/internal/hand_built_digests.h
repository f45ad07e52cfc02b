// The digests the hand-built signature path works with, as text: SHA-1 and
// MD5 of a text's UTF-16LE bytes in base64, MD5 of its 7-bit bytes in hex,
// a stream read as ANSI text, and base64 decoded into 8-bit characters.
// TX509Signer's sha1ENC, md5ENC, md5, HashNode, Sha1Body,
// MemoryStreamToString and Decode. None keeps state.
#pragma once

#include <string>

#include "platform/stream.h"
#include "xmldoc/xml_document.h"

namespace quelvo {

// SHA-1 and MD5 of the text's UTF-16LE bytes, base64.
std::u16string Utf16Sha1Base64(const std::u16string& text);
std::u16string Utf16Md5Base64(const std::u16string& text);
// MD5 of the text as 7-bit bytes ("?" for every code unit above U+007F),
// lower-case hex.
std::u16string AsciiMd5Hex(const std::u16string& text);
// Utf16Sha1Base64 of the node's NodeToCompactText.
std::u16string CompactNodeSha1Base64(const TXMLNode& node);
// The whole content of `stream` whatever its position, as ANSI text; empty
// for no stream.
std::u16string AnsiTextOf(const TMemoryStream* stream);
// Utf16Sha1Base64 of the whole stream, from its first byte, read as ANSI
// text.
std::u16string AnsiStreamSha1Base64(TStream& stream);
// Base64 decoded as the signing action decodes a body, each byte becoming
// the character of the same value.
std::u16string DecodeBase64ToLatin1(const std::u16string& text);

}  // namespace quelvo
