/*
 * Holds the stream handling shared by the codecs. Reading fills a buffer of raw bytes, has the
 * concrete DecodeBlock turn it into UTF-16 units with the stream position after each one, and
 * hands them out one at a time. Writing encodes into an output buffer that goes to the stream in
 * 64 KiB blocks and on Flush. Detect picks a codec from a byte order mark or from "<?" in UTF-16,
 * else from the default encoding name; GetCodec picks one by name alone.
 */
#include "xmlsec/codec/xml_codec.h"

#include <algorithm>

#include "platform/ascii.h"
#include "xmlsec/dom/xml_utf8_scan.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

constexpr std::size_t kReadBlock = 16 * 1024;
constexpr std::size_t kWriteBlock = 64 * 1024;

// A name with any non-ASCII unit becomes empty, which no lookup matches, so GetCodec falls back to
// Latin-1.
std::string LowerAscii(const std::u16string& name) {
  std::string out;
  out.reserve(name.size());
  for (char16_t c : name) {
    if (c > 0x7F) return std::string();  // no charset has such a name
    out.push_back(static_cast<char>(AsciiLower(c)));
  }
  return out;
}

}  // namespace

TElXMLCodec::~TElXMLCodec() = default;

bool TElXMLCodec::sEOF() {
  if (fCharIndex < fChars.size()) return false;
  return !RefillReadBuffer();
}

bool TElXMLCodec::RefillReadBuffer() {
  if (!fStream) return false;
  // A negative position means not yet known; it is taken from the stream at the first refill.
  if (fPos < 0) fPos = fStream->Position();
  fChars.clear();
  fCharIndex = 0;
  if (!fEnds) fEnds.reset(new std::uint32_t[kReadBlock + 2]);
  std::u16string out(kReadBlock + 2, u'\0');
  // Loops because a decoded block can consume bytes, or none, without producing a unit; more bytes
  // are read until something comes out.
  while (fChars.empty()) {
    // Raw bytes are topped up only while less than one block is held, and a read of zero bytes
    // marks the end of input.
    if (!fRawAtEnd && fRaw.size() < kReadBlock) {
      char block[kReadBlock];
      std::size_t got = fStream->Read(block, sizeof block);
      if (got == 0) fRawAtEnd = true;
      fRaw.append(block, got);
    }
    if (fRaw.empty()) return false;
    // Positions: the raw buffer starts right after the last returned character.
    DecodeResult r = DecodeBlock(reinterpret_cast<const unsigned char*>(fRaw.data()), fRaw.size(), fRawAtEnd,
                                 static_cast<std::uint32_t>(fPos), out.data(), fEnds.get(), out.size());
    fRaw.erase(0, r.consumed);
    fChars.assign(out.data(), r.produced);
    // At the end of input, a decoder that makes no progress ends the read instead of looping.
    if (r.produced == 0 && r.consumed == 0 && fRawAtEnd) return false;
  }
  return true;
}

char16_t TElXMLCodec::NextChar() {
  if (fCharIndex >= fChars.size() && !RefillReadBuffer())
    throw EElXMLEncodingError("TElXMLCodec: unexpected end of file or invalid stream position");
  // fPos follows the end of each returned unit, so it marks the stream position right after the
  // last character read, which MigrateTo relies on.
  fPos = fEnds[fCharIndex];
  return fChars[fCharIndex++];
}

void TElXMLCodec::MigrateTo(TElXMLCodec& other) {
  other.fStream = fStream;
  // Rewinds the stream to just after the last returned character, so any read-ahead held here is
  // decoded anew by the other codec; both codecs' buffers are emptied.
  if (fStream && fPos >= 0) fStream->SetPosition(fPos);
  other.fPos = fStream ? fStream->Position() : -1;
  other.fRaw.clear();
  other.fChars.clear();
  other.fCharIndex = 0;
  other.fRawAtEnd = false;
  fRaw.clear();
  fChars.clear();
  fCharIndex = 0;
}

void TElXMLCodec::WriteStartup() {
  // The BOM only goes into the buffer; it reaches the stream with the first full block or with
  // Flush.
  if (fWriteBOM) fOut.append(ByteOrderMark());
}

void TElXMLCodec::WriteString(std::u16string_view text) {
  Encode(text, fOut);
  WriteIfBlockFull();
}

void TElXMLCodec::WriteUtf8(std::string_view text) {
  std::u16string units;
  // Stored text is converted to UTF-16 first, so every codec encodes from the same form.
  AppendWindowTextAsUtf16(units, text);
  WriteString(units);
}

void TElXMLCodec::WriteIfBlockFull() {
  // Without a stream the output only accumulates in fOut.
  if (fOut.size() >= kWriteBlock && fStream) {
    fStream->WriteBuffer(fOut.data(), fOut.size());
    fOut.clear();
  }
}

void TElXMLCodec::Flush() {
  // A high surrogate left over from the last Encode call is written as '?'.
  if (fPendingHigh) {
    fPendingHigh = 0;
    fOut.push_back('?');
  }
  if (fStream && !fOut.empty()) {
    fStream->WriteBuffer(fOut.data(), fOut.size());
    fOut.clear();
  }
}

std::unique_ptr<TElXMLCodec> TElXMLCodec::Detect(TStream& stream, const std::u16string& defaultEncoding,
                                                 int* skip) {
  // Peeks at up to four bytes and rewinds, so the stream position is unchanged and `skip` tells
  // the caller how many BOM bytes to pass over.
  std::int64_t start = stream.Position();
  unsigned char b[4] = {0, 0, 0, 0};
  std::size_t n = 0;
  while (n < 4) {
    std::size_t got = stream.Read(b + n, 4 - n);
    if (got == 0) break;
    n += got;
  }
  stream.SetPosition(start);
  auto result = [&](std::unique_ptr<TElXMLCodec> codec, int bytes) {
    if (skip) *skip = bytes;
    codec->SetStream(&stream);
    return codec;
  };
  // A UTF-16 BOM counts only when it is followed by a nonzero third byte or a nonzero fourth one.
  bool tail_not_zero = n >= 3 && (b[2] != 0 || (n >= 4 && b[3] != 0));
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF && tail_not_zero)
    return result(std::make_unique<TElXMLUnicodeCodec>(nullptr, true), 2);
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE && tail_not_zero)
    return result(std::make_unique<TElXMLUnicodeCodec>(nullptr, false), 2);
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return result(std::make_unique<TElXMLUTF8Codec>(), 3);
  // Without a BOM, "<?" in UTF-16 of either byte order picks that codec and nothing is skipped.
  if (n == 4 && b[0] == 0x00 && b[1] == 0x3C && b[2] == 0x00 && b[3] == 0x3F)
    return result(std::make_unique<TElXMLUnicodeCodec>(nullptr, true), 0);
  if (n == 4 && b[0] == 0x3C && b[1] == 0x00 && b[2] == 0x3F && b[3] == 0x00)
    return result(std::make_unique<TElXMLUnicodeCodec>(nullptr, false), 0);
  // UTF-7 input ("+ADw") is not supported; such bytes go the default way.
  if (defaultEncoding.empty())
    return result(std::make_unique<TElXML8BitCodec>(nullptr, SingleByteCharset::Ansi()), 0);
  // Any name other than utf-8 goes through GetCodec, so unknown names are read as Latin-1.
  std::string name = LowerAscii(defaultEncoding);
  if (name != "utf-8" && name != "utf8") return result(GetCodec(defaultEncoding), 0);
  return result(std::make_unique<TElXMLUTF8Codec>(), 0);
}

std::unique_ptr<TElXMLCodec> TElXMLCodec::GetCodec(const std::u16string& name) {
  std::string lower = LowerAscii(name);
  if (lower == "utf-8" || lower == "utf8") return std::make_unique<TElXMLUTF8Codec>();
  // Plain utf-16 means little-endian.
  if (lower == "utf-16" || lower == "utf-16le" || lower == "utf16" || lower == "utf16le")
    return std::make_unique<TElXMLUnicodeCodec>(nullptr, false);
  if (lower == "utf-16be" || lower == "utf16be") return std::make_unique<TElXMLUnicodeCodec>(nullptr, true);
  const SingleByteCharset* charset = lower.empty() ? nullptr : SingleByteCharset::Find(lower);
  // An unknown or empty name gives Latin-1.
  return std::make_unique<TElXML8BitCodec>(nullptr, charset ? *charset : SingleByteCharset::Latin1());
}

}  // namespace quelvo
