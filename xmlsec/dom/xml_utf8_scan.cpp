#include "xmlsec/dom/xml_utf8_scan.h"

#include "platform/unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quelvo {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

bool HasByte(std::uint64_t word, unsigned char byte) {
  std::uint64_t x = word ^ (kOnes * byte);
  return ((x - kOnes) & ~x & kHighBits) != 0;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the shortest-form sequence at `p` (at most `count` bytes
// there), or 0.
std::size_t WellFormedLength(const unsigned char* p, std::size_t count) {
  const unsigned char lead = p[0];
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return count >= 2 && IsContinuation(p[1]) ? 2 : 0;
  if (lead < 0xF0) {
    if (count < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    return lead == 0xE0 && p[1] < 0xA0 ? 0 : 3;
  }
  if (lead > 0xF4 || count < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3]))
    return 0;
  if (lead == 0xF0 && p[1] < 0x90) return 0;
  if (lead == 0xF4 && p[1] > 0x8F) return 0;
  return 4;
}

// A control character that may not stand in a document (TAB, LF and CR may).
bool IsRefusedControl(unsigned char b) { return b < 0x20 && ((0x2600u >> b) & 1) == 0; }

// Widens the ASCII bytes at the start of the `count` bytes at `p` into
// `out`; returns how many there were. `refused` is set when one of them is
// a refused control character.
std::size_t WidenAscii(const unsigned char* p, std::size_t count, char16_t* out, bool& refused) {
  std::size_t n = 0;
  int controls = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  auto refused_in = [&](__m128i v) {
    __m128i allowed = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    return _mm_movemask_epi8(_mm_andnot_si128(allowed, _mm_cmplt_epi8(v, space)));
  };
  for (; n + 16 <= count; n += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    if (_mm_movemask_epi8(v)) break;
    controls |= refused_in(v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 8), _mm_unpackhi_epi8(v, zero));
  }
  for (; n + 8 <= count; n += 8) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n));
    if (_mm_movemask_epi8(v) & 0xFF) break;
    controls |= refused_in(v) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_unpacklo_epi8(v, zero));
  }
#endif
  for (; n < count && p[n] < 0x80; ++n) {
    out[n] = p[n];
    controls |= IsRefusedControl(p[n]);
  }
  refused = controls != 0;
  return n;
}

}  // namespace

std::size_t WellFormedUtf8Run(const unsigned char* bytes, std::size_t count, bool stopAtCR, bool stopAtFEFF) {
  std::size_t n = 0;
  while (n < count) {
    // Eight ASCII bytes at a time: most of any document.
    while (n + 8 <= count) {
      std::uint64_t word;
      std::memcpy(&word, bytes + n, 8);
      if ((word & kHighBits) || (stopAtCR && HasByte(word, '\r'))) break;
      n += 8;
    }
    if (n == count) break;
    const unsigned char b = bytes[n];
    if (b < 0x80) {
      if (b == '\r' && stopAtCR) break;
      ++n;
      continue;
    }
    std::size_t length = WellFormedLength(bytes + n, count - n);
    if (length == 0) break;
    if (stopAtFEFF && length == 3 && b == 0xEF &&
        ((bytes[n + 1] == 0xBB && bytes[n + 2] == 0xBF) || (bytes[n + 1] == 0xBF && bytes[n + 2] == 0xBE)))
      break;
    n += length;
  }
  return n;
}

std::size_t WindowTextToUtf16(std::string_view run, char16_t* out, char32_t& bad) {
  const auto* p = reinterpret_cast<const unsigned char*>(run.data());
  const std::size_t n = run.size();
  std::size_t i = 0, o = 0;
  bad = kNoBadCharacter;
  while (i < n) {
    // ASCII widens sixteen bytes at a time; a refused control is looked
    // for only when there is one.
    bool refused;
    const std::size_t ascii = WidenAscii(p + i, n - i, out + o, refused);
    if (refused && bad == kNoBadCharacter)
      for (std::size_t k = 0; k < ascii; ++k)
        if (IsRefusedControl(p[i + k])) {
          bad = p[i + k];
          break;
        }
    i += ascii;
    o += ascii;
    if (i == n) break;
    const std::size_t length = Utf8SequenceLength(p[i]);
    char32_t code = DecodeUtf8Char(p + i, length);
    i += length;
    if (code < 0x10000) {
      if (code >= 0xFFFE && bad == kNoBadCharacter) bad = code;
      out[o++] = static_cast<char16_t>(code);
    } else {
      code -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (code >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
  }
  return o;
}

char32_t AppendWindowTextAsUtf16(std::u16string& out, std::string_view run) {
  const std::size_t at = out.size();
  out.resize(at + run.size());  // never more units than bytes
  char32_t bad;
  out.resize(at + WindowTextToUtf16(run, out.data() + at, bad));
  return bad;
}

std::size_t WindowTextUtf16Length(std::string_view run) {
  std::size_t units = 0;
  for (const char c : run) {
    const auto b = static_cast<unsigned char>(c);
    // A lead byte counts one unit, a four-byte lead two; continuations none.
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

char32_t CheckWindowText(std::string_view run, bool& ascii) {
  const auto* p = reinterpret_cast<const unsigned char*>(run.data());
  const std::size_t n = run.size();
  // Bytes below 0x20 are found eight at a time (in a word without high bits).
  constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
  std::size_t i = 0;
  bool high = false;
  while (i < n) {
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & kHighBits) || ((word - kSpaces) & ~word & kHighBits)) break;
      i += 8;
    }
    if (i == n) break;
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (IsRefusedControl(b)) {
        ascii = false;  // of no use: the text is refused
        return b;
      }
      ++i;
      continue;
    }
    high = true;
    // U+FFFE and U+FFFF are the only refused characters from 0x80 up.
    if (b == 0xEF && i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF)) {
      ascii = false;
      return p[i + 2] == 0xBE ? 0xFFFE : 0xFFFF;
    }
    i += Utf8SequenceLength(b);
  }
  ascii = !high;
  return kNoBadCharacter;
}

bool AppendUtf16AsWindowUtf8(std::string& out, std::u16string_view text) {
  bool ascii = true;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Runs of ASCII (most of any text) go in one step.
    i = AppendAsciiRun(out, text, i);
    if (i == n) break;
    char32_t code = text[i];
    ascii = false;
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    char bytes[4];
    out.append(bytes, EncodeUtf8Unit(code, bytes));
  }
  return ascii;
}

}  // namespace quelvo
