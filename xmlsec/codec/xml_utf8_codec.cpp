#include "xmlsec/codec/xml_codec.h"
#include <algorithm>
#include <cstring>

#include "platform/unicode.h"
#include "xmlsec/codec/lenient_utf8.h"
#include "xmlsec/dom/xml_utf8_scan.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

// Lenient on purpose (see lenient_utf8.h): only a sequence cut by the end of
// the input is an error.
TElXMLCodec::DecodeResult TElXMLUTF8Codec::DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                                                       std::uint32_t basePosition, char16_t* out,
                                                       std::uint32_t* ends, std::size_t capacity) {
  std::size_t i = 0, o = 0;
  while (i < count && o + 2 <= capacity) {
    unsigned char b = bytes[i];
    if (b < 0xC0) {
      // Runs of single bytes (ASCII and stray bytes) are the common case.
      std::size_t limit = std::min(count - i, capacity - o);
      std::size_t k = 0;
      while (k < limit && bytes[i + k] < 0xC0) {
        out[o + k] = bytes[i + k];
        ends[o + k] = basePosition + static_cast<std::uint32_t>(i + k + 1);
        ++k;
      }
      i += k;
      o += k;
      continue;
    }
    const LenientUtf8Sequence sequence = ReadLenientUtf8Sequence(bytes, i, count);
    if (sequence.kind == LenientUtf8Sequence::kLeadAlone) {
      out[o] = b;
      ends[o++] = basePosition + static_cast<std::uint32_t>(++i);
      continue;
    }
    if (sequence.kind == LenientUtf8Sequence::kCut) {
      if (atEnd) throw EElXMLEncodingError("Invalid character at position: " + std::to_string(basePosition + static_cast<std::uint32_t>(i)));
      break;
    }
    char32_t cp = sequence.code;
    i += sequence.length;
    std::uint32_t end = basePosition + static_cast<std::uint32_t>(i);
    if ((cp == 0xFEFF || cp == 0xFFFE) && !fReadsFEFFAndFFFE) continue;
    if (cp > 0x10FFFF) {
      out[o] = u'?';
      ends[o++] = end;
    } else if (cp > 0xFFFF) {
      cp -= 0x10000;
      out[o] = static_cast<char16_t>(0xD800 + (cp >> 10));
      ends[o++] = end;
      out[o] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      ends[o++] = end;
    } else {
      out[o] = static_cast<char16_t>(cp);
      ends[o++] = end;
    }
  }
  return {i, o};
}

void TElXMLUTF8Codec::Encode(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!fPendingHigh) {
      i = AppendAsciiRun(out, text, i);
      if (i == text.size()) break;
    }
    char16_t c = text[i++];
    if (fPendingHigh) {
      char16_t high = fPendingHigh;
      fPendingHigh = 0;
      if (c >= 0xDC00 && c <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (c - 0xDC00));
        continue;
      }
      out.push_back('?');
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      fPendingHigh = c;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      out.push_back('?');
    } else if ((c != 0xFEFF && c != 0xFFFE) || fWritesFEFFAndFFFE) {
      AppendUtf8(out, c);
    }
  }
}

// The writers' UTF-8 is the shortest form of every character, so all but a
// surrogate (lead byte 0xED) and U+FEFF and U+FFFE (lead byte 0xEF) are
// written as they are; those, and the character after a high surrogate,
// go through Encode as their UTF-16 units.
void TElXMLUTF8Codec::WriteUtf8(std::string_view text) {
  std::string& out = Out();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = i;
    if (!fPendingHigh) {
      for (;;) {
        // Eight ASCII bytes at a time.
        while (run + 8 <= n) {
          std::uint64_t word;
          std::memcpy(&word, p + run, 8);
          if (word & 0x8080808080808080ull) break;
          run += 8;
        }
        if (run == n || p[run] == 0xED || p[run] == 0xEF) break;
        ++run;
      }
    }
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(p[i]);
    char32_t code = DecodeUtf8Char(p + i, length);
    i += length;
    char16_t units[2] = {static_cast<char16_t>(code), 0};
    std::size_t count = 1;
    if (code > 0xFFFF) {
      code -= 0x10000;
      units[0] = static_cast<char16_t>(0xD800 + (code >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      count = 2;
    }
    Encode(std::u16string_view(units, count), out);
  }
  WriteIfBlockFull();
}

}  // namespace quelvo
