/*
 * Converts between UTF-16 and a single-byte charset. Decoding maps each byte to one unit through
 * the charset, and encoding maps each unit back, writing '?' for anything the charset lacks.
 */
#include <algorithm>

#include "platform/unicode.h"
#include "xmlsec/codec/xml_codec.h"

namespace quelvo {

std::u16string TElXML8BitCodec::Name() const {
  const std::string& name = fCharset->Name();
  return std::u16string(name.begin(), name.end());
}

TElXMLCodec::DecodeResult TElXML8BitCodec::DecodeBlock(const unsigned char* bytes, std::size_t count, bool,
                                                       std::uint32_t basePosition, char16_t* out,
                                                       std::uint32_t* ends, std::size_t capacity) {
  // One unit per byte: ends[i] is the stream position after byte i, and a block consumes and
  // produces the same count. The end-of-input flag does not matter here.
  std::size_t n = std::min(count, capacity);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = fCharset->ToUnicode(bytes[i]);
    ends[i] = basePosition + static_cast<std::uint32_t>(i + 1);
  }
  return {n, n};
}

void TElXML8BitCodec::Encode(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // ASCII runs are copied in bulk when the charset agrees with ASCII, but only once no high
    // surrogate is pending.
    if (!fPendingHigh && fCharset->IsAsciiCompatible()) {
      i = AppendAsciiRun(out, text, i);
      if (i == text.size()) break;
    }
    char16_t c = text[i];
    // The high surrogate may come from the previous call, so a pair split across calls still gives
    // one '?'. A low surrogate right after it is taken with it; anything else is then encoded on
    // its own.
    if (fPendingHigh) {
      fPendingHigh = 0;
      // A surrogate pair is one character, which no 8-bit charset holds.
      out.push_back('?');
      if (c >= 0xDC00 && c <= 0xDFFF) continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      fPendingHigh = c;
      continue;
    }
    // Byte order marks and U+FFFE are dropped.
    if (c == 0xFEFF || c == 0xFFFE) continue;
    unsigned char byte;
    out.push_back(fCharset->FromUnicode(c, byte) ? static_cast<char>(byte) : '?');
  }
}

}  // namespace quelvo
