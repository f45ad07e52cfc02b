/*
 * Brings envelope bytes to UTF-8 and ties engine parses back to the text. EnvelopeTextAsUtf8 keeps
 * UTF-8 bytes as they are after checking them, and sends other encodings through the engine's
 * decoder. Utf8Length and LineAt turn UTF-16 positions and byte offsets into envelope terms.
 * TParsedPiece parses a piece with the span of each node recorded, and turns a parse failure into
 * a message with its line.
 */
#include "x509cert/internal/envelope_text.h"

#include <algorithm>

#include "platform/charset.h"
#include "platform/unicode.h"
#include "x509cert/cfe_envelope_errors.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_parse_reason.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// Where the declaration's encoding value stands: [begin, end), or empty.
std::pair<std::size_t, std::size_t> DeclaredEncodingValue(std::string_view text) {
  if (!text.starts_with("<?xml")) return {0, 0};
  std::string_view head = text.substr(0, text.find("?>"));
  std::size_t at = head.find("encoding");
  if (at == std::string_view::npos) return {0, 0};
  at = head.find_first_of("\"'", at);
  if (at == std::string_view::npos) return {0, 0};
  std::size_t end = head.find(head[at], at + 1);
  if (end == std::string_view::npos) return {0, 0};
  // This is the value without its quotes. An empty value such as encoding="" also yields begin ==
  // end, which is read as no declared encoding.
  return {at + 1, end};
}

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    int more = (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : (*p & 0xF8) == 0xF0 ? 3 : -1;
    // Lead bytes C0 and C1 can only start overlong forms and are refused, as is a sequence cut off
    // by the end of the bytes.
    if (more < 0 || (*p & 0xFE) == 0xC0 || end - p <= more) return false;
    for (int k = 1; k <= more; ++k)
      if ((p[k] & 0xC0) != 0x80) return false;
    p += more + 1;
  }
  return true;
}

// The text with its declaration naming UTF-8.
std::string DeclaringUtf8(std::string text) {
  auto [begin, end] = DeclaredEncodingValue(text);
  // Only the quoted value changes: encoding="ISO-8859-1" becomes encoding="UTF-8".
  if (begin != end) text.replace(begin, end - begin, "UTF-8");
  return text;
}

}  // namespace

std::string EnvelopeTextAsUtf8(std::string bytes) {
  // UTF-8, the common case, is taken as it came: no copy, no conversion.
  bool marked = bytes.starts_with("\xEF\xBB\xBF");
  if (marked) bytes.erase(0, 3);
  bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  auto [begin, end] = DeclaredEncodingValue(bytes);
  // The bytes are read as UTF-8 when there is no UTF-16 mark and there is a UTF-8 mark, no
  // declared encoding, or a declared name meaning UTF-8.
  if (!utf16 && (marked || begin == end || IsUtf8CharsetName(std::string_view(bytes).substr(begin, end - begin)))) {
    if (!IsUtf8(bytes)) throw EEnvelopeError("The envelope is not UTF-8 text");
    return bytes;
  }
  try {
    return DeclaringUtf8(Utf16ToUtf8(DecodeXmlText(bytes)));
  } catch (const EDOMParseError& e) {
    const std::string& message = e.Message();
    // Only the message's first line, up to a carriage return, is kept.
    throw EEnvelopeError("The envelope cannot be read: " + message.substr(0, message.find('\r')));
  }
}

std::size_t Utf8Length(std::u16string_view text) {
  std::size_t length = 0;
  for (char16_t c : text) {
    bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;  // a pair is four bytes
    // A high surrogate counts the pair's four bytes and the low half none: "é😀" is 2 + 4 + 0 = 6
    // bytes.
    length += c < 0x80 ? 1 : c < 0x800 ? 2 : high ? 4 : low ? 0 : 3;
  }
  return length;
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

TParsedPiece::TParsedPiece(std::u16string text, const std::string& what,
                           const std::function<std::size_t()>& firstLine)
    : text_(std::move(text)), document_(std::make_unique<TElXMLDOMDocument>()) {
  TElXMLTextParseOptions options;
  options.spans = &spans_;
  TElXMLParser parser(*document_, text_, options);
  try {
    parser.Parse();
  } catch (const EXMLDOMParseError& e) {
    std::size_t at = std::min(e.Failure().textIndex, text_.size());
    // The failure's line within the piece, shifted by firstLine(), which is called only here.
    std::size_t line = firstLine() + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + at, u'\n'));
    throw EEnvelopeError(what + ": " + ParseFailureReason(e.Failure()) + " (line " + std::to_string(line) + ")");
  }
}

const TElXMLSourceSpan& TParsedPiece::SpanOf(const TElXMLDOMNode* node) const {
  // This is a linear search; nodes created after parsing have no span.
  for (std::size_t i = 0; i < spans_.size(); ++i)
    if (spans_[i].node == node) return spans_[i];
  throw EEnvelopeError("Internal error: a node of the envelope has no place in its text");
}

}  // namespace quelvo
