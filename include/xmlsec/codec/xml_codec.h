// Codecs that turn the bytes of a stream into 16-bit characters and back:
// UTF-8, UTF-16 both ways, 8-bit charsets by name and in-memory strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/stream.h"

namespace quelvo {

class TElXMLCodec {
 public:
  // The stream stays the caller's; it may be null and set later.
  explicit TElXMLCodec(TStream* stream = nullptr) : fStream(stream) {}
  virtual ~TElXMLCodec();
  TElXMLCodec(const TElXMLCodec&) = delete;
  TElXMLCodec& operator=(const TElXMLCodec&) = delete;

  // The first name of the charset's alias list: "utf-8", "utf-16",
  // "utf-16BE", "iso-8859-1", "windows-1252", ...
  virtual std::u16string Name() const = 0;

  TStream* Stream() const { return fStream; }
  void SetStream(TStream* stream) { fStream = stream; }
  // Read position: the byte of the stream after the last decoded character.
  std::int64_t sPos() const { return fPos; }
  std::int64_t sSize() const { return fStream ? fStream->Size() : 0; }
  bool sEOF();

  // --- Reading ---

  // Result of decoding one block of bytes.
  struct DecodeResult {
    std::size_t consumed;  // bytes used; an incomplete sequence at the end is left
    std::size_t produced;  // characters (16-bit units) written
  };
  // Decodes the complete characters of `bytes` into `out` (room for
  // `capacity` units; it must be at least 2). For each unit, `ends` receives
  // the byte position just after its character: `basePosition` plus the
  // offset in `bytes` (positions are 32-bit, as the tree keeps them). With `atEnd`, an incomplete sequence at the end raises
  // EElXMLEncodingError "Invalid character at position: N" (its first byte).
  // Decoding stops early when `out` is full.
  virtual DecodeResult DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                                   std::uint32_t basePosition, char16_t* out,
                                   std::uint32_t* ends, std::size_t capacity) = 0;

  // The next character of the stream (a character above U+FFFF comes as two
  // calls). EElXMLEncodingError "TElXMLCodec: unexpected end of file or
  // invalid stream position" past the end.
  virtual char16_t NextChar();
  // Hands the stream and the read position over to `other`, which goes on
  // decoding from the byte after the last character this codec returned.
  void MigrateTo(TElXMLCodec& other);

  // --- Writing ---

  // True after construction: WriteStartup writes the byte order mark.
  bool WriteBOM() const { return fWriteBOM; }
  void SetWriteBOM(bool value) { fWriteBOM = value; }
  // The byte order mark when WriteBOM is set (nothing for 8-bit charsets).
  virtual void WriteStartup();
  void WriteChar(char16_t ch) { WriteString(std::u16string_view(&ch, 1)); }
  // Encodes and buffers; a surrogate pair split over two calls is joined.
  // Characters the charset cannot hold are written as "?"; U+FEFF and
  // U+FFFE are not written by byte codecs.
  virtual void WriteString(std::u16string_view text);
  // The same for text in the writers' UTF-8 (a surrogate without its pair
  // in three bytes): what WriteString writes for its UTF-16 units.
  virtual void WriteUtf8(std::string_view text);
  // Writes the buffered bytes to the stream.
  virtual void Flush();
  // Whether U+FEFF and U+FFFE reach the bytes (see WriteString).
  virtual bool WritesFEFFAndFFFE() const { return false; }

  // --- Choosing a codec ---

  // Looks at the first bytes of `stream` (byte order mark or the first
  // characters of "<?") and returns to where it started. `skip` receives
  // the length of the byte order mark to pass over. An empty default means
  // the host's ANSI code page.
  static std::unique_ptr<TElXMLCodec> Detect(TStream& stream, const std::u16string& defaultEncoding,
                                             int* skip = nullptr);
  // By lower-cased name: "utf-8"/"utf8", "utf-16"/"utf-16le"/"utf16"/
  // "utf16le", "utf-16be"/"utf16be", else the 8-bit charset of that name,
  // and ISO-8859-1 for a name no table knows.
  static std::unique_ptr<TElXMLCodec> GetCodec(const std::u16string& name);

 protected:
  // Appends the encoded form of `text` to `out`.
  virtual void Encode(std::u16string_view text, std::string& out) = 0;
  // Encoded bytes not yet written, and writing them once a block is full.
  std::string& Out() { return fOut; }
  void WriteIfBlockFull();
  virtual std::string_view ByteOrderMark() const { return {}; }
  // A high surrogate waiting for its pair between WriteString calls.
  char16_t fPendingHigh = 0;

 private:
  bool RefillReadBuffer();

  TStream* fStream;
  std::int64_t fPos = -1;  // unknown until the first read
  bool fWriteBOM = true;
  std::string fOut;  // encoded bytes not yet written
  // NextChar's small decode buffer.
  std::string fRaw;
  std::u16string fChars;
  std::unique_ptr<std::uint32_t[]> fEnds;
  std::size_t fCharIndex = 0;
  bool fRawAtEnd = false;
};

// UTF-8. Reading is lenient: stray bytes stand for themselves, 5- and
// 6-byte forms are accepted, U+FEFF and U+FFFE are dropped.
class TElXMLUTF8Codec : public TElXMLCodec {
 public:
  explicit TElXMLUTF8Codec(TStream* stream = nullptr) : TElXMLCodec(stream) {}
  std::u16string Name() const override { return u"utf-8"; }
  DecodeResult DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                           std::uint32_t basePosition, char16_t* out, std::uint32_t* ends,
                           std::size_t capacity) override;
  // Canonical octets to be digested keep U+FEFF and U+FFFE, as Canonical
  // XML has them; a document written out leaves them out (the default).
  bool WritesFEFFAndFFFE() const override { return fWritesFEFFAndFFFE; }
  void SetWritesFEFFAndFFFE(bool value) { fWritesFEFFAndFFFE = value; }
  // Runs of characters that need no decision go out as they are.
  void WriteUtf8(std::string_view text) override;
  // A document read from a stream loses U+FEFF and U+FFFE (the default);
  // text the caller holds as UTF-8 is read with every character it has.
  void SetReadsFEFFAndFFFE(bool value) { fReadsFEFFAndFFFE = value; }
  bool ReadsFEFFAndFFFE() const { return fReadsFEFFAndFFFE; }

 protected:
  void Encode(std::u16string_view text, std::string& out) override;
  std::string_view ByteOrderMark() const override { return "\xEF\xBB\xBF"; }

 private:
  bool fWritesFEFFAndFFFE = false;
  bool fReadsFEFFAndFFFE = false;
};

// UTF-16 in either byte order.
class TElXMLUnicodeCodec : public TElXMLCodec {
 public:
  explicit TElXMLUnicodeCodec(TStream* stream = nullptr, bool bigEndian = false)
      : TElXMLCodec(stream), fBigEndian(bigEndian) {}
  bool BigEndian() const { return fBigEndian; }
  void SetBigEndian(bool value) { fBigEndian = value; }
  std::u16string Name() const override { return fBigEndian ? u"utf-16BE" : u"utf-16"; }
  DecodeResult DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                           std::uint32_t basePosition, char16_t* out, std::uint32_t* ends,
                           std::size_t capacity) override;

 protected:
  void Encode(std::u16string_view text, std::string& out) override;
  std::string_view ByteOrderMark() const override {
    return fBigEndian ? std::string_view("\xFE\xFF", 2) : std::string_view("\xFF\xFE", 2);
  }

 private:
  bool fBigEndian;
};

// A single-byte charset from the charset tables (ISO-8859-x, windows-125x...).
class TElXML8BitCodec : public TElXMLCodec {
 public:
  explicit TElXML8BitCodec(TStream* stream = nullptr,
                           const SingleByteCharset& charset = SingleByteCharset::Latin1())
      : TElXMLCodec(stream), fCharset(&charset) {}
  const SingleByteCharset& Charset() const { return *fCharset; }
  void SetCharset(const SingleByteCharset& charset) { fCharset = &charset; }
  std::u16string Name() const override;
  DecodeResult DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                           std::uint32_t basePosition, char16_t* out, std::uint32_t* ends,
                           std::size_t capacity) override;

 protected:
  void Encode(std::u16string_view text, std::string& out) override;

 private:
  const SingleByteCharset* fCharset;
};

// Reads from and writes to an in-memory 16-bit string; no byte order mark.
class TElXMLStringCodec : public TElXMLCodec {
 public:
  explicit TElXMLStringCodec(std::u16string data = u"") : fData(std::move(data)) {}
  std::u16string Name() const override { return u"UTF-16"; }
  const std::u16string& Data() const { return fData; }
  std::u16string& Data() { return fData; }
  void SetData(std::u16string data) {
    fData = std::move(data);
    fReadIndex = 0;
  }

  // Reads from Data; EElXMLEncodingError "TElXMLStringCodec: unexpected end
  // of file" past its end.
  char16_t NextChar() override;
  // Bytes as little-endian UTF-16 (for symmetry; strings are read with NextChar).
  DecodeResult DecodeBlock(const unsigned char* bytes, std::size_t count, bool atEnd,
                           std::uint32_t basePosition, char16_t* out, std::uint32_t* ends,
                           std::size_t capacity) override;
  void WriteStartup() override {}
  void WriteString(std::u16string_view text) override { fData.append(text); }
  void Flush() override {}

 protected:
  void Encode(std::u16string_view text, std::string& out) override;

 private:
  std::u16string fData;
  std::size_t fReadIndex = 0;
};

}  // namespace quelvo
