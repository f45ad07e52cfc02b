// Keeps a signed document intact on its way into a single-byte code page:
// characters the code page cannot hold would become "?" and break the
// signature, so in character data and attribute values they are written as
// numeric character references, which denote the same document.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace quelvo {

// Encodes XML text into `charset`, appending to `out`, with every character
// that the charset cannot hold (or holds only through a byte it leaves
// undefined), inside text or an attribute value, written as "&#N;" (a
// surrogate pair as one reference); in a CDATA section the reference goes
// between two sections. A name or processing instruction with such a
// character, where no reference can stand, raises EElXMLUnencodableError.
// Comments and the document type are encoded as they are ("?" for what the
// charset lacks).
//
// The text may come in pieces of any size: a tag, a section or a surrogate
// pair cut at the end of one piece goes on in the next.
class TCharacterReferenceEncoder {
 public:
  // ASCII characters that end a run copied in one step.
  struct Stops {
    bool at[0x80];
  };

  TCharacterReferenceEncoder(const SingleByteCharset& charset, std::string& out);

  void Write(std::u16string_view text);
  // The end of the text: what is still held back is written.
  void Finish();

 private:
  enum class Mode { kText, kMarkup, kTag, kComment, kCData, kInstruction, kDeclaration };

  void Process(std::u16string_view s);
  std::size_t Text(std::u16string_view s, std::size_t i);
  std::size_t Markup(std::u16string_view s, std::size_t i);
  void DecideMarkup(bool atEnd);
  void StartInstruction();
  void Replay(Mode mode);
  std::size_t Tag(std::u16string_view s, std::size_t i);
  std::size_t Comment(std::u16string_view s, std::size_t i);
  std::size_t CData(std::u16string_view s, std::size_t i);
  void CDataContent(std::u16string_view s, std::size_t& i);
  void FlushCDataBrackets(std::size_t count);
  std::size_t Instruction(std::u16string_view s, std::size_t i);
  std::size_t Declaration(std::u16string_view s, std::size_t i);

  // The length of the run from `i` of ASCII characters other than `stops`.
  static std::size_t AsciiRun(std::u16string_view s, std::size_t i, const Stops& stops);
  void AppendAscii(std::u16string_view run);
  void AppendLiteral(std::string_view ascii);
  // Whether the charset holds the character (ASCII always counts as held);
  // its byte in `byte`.
  bool Held(char16_t c, char& byte) const;
  // One character of text or of an attribute value, or its reference.
  std::size_t Escape(std::u16string_view s, std::size_t i);
  // One character as it is, "?" when the charset lacks it.
  std::size_t Substitute(std::u16string_view s, std::size_t i);
  void AppendReference(char32_t code);
  [[noreturn]] void Refuse(const char* what, std::u16string_view s, std::size_t i) const;

  const SingleByteCharset& charset_;
  std::string& out_;
  char ascii_[0x80];
  bool asciiTransparent_;

  Mode mode_ = Mode::kText;
  std::u16string lookahead_;  // "<" and what follows, until the markup is known
  char16_t quote_ = 0;        // in a tag: the quote of the open attribute value
  std::size_t count_ = 0;     // dashes, "]"s or "?" just seen; brackets in a declaration
  int depth_ = 0;
  bool cdataOpen_ = false;
  bool cdataEmpty_ = false;
  char16_t pendingHigh_ = 0;  // a high surrogate at the end of a piece
};

// The whole of `xml` through TCharacterReferenceEncoder.
std::string EncodeWithCharacterReferences(std::u16string_view xml, const SingleByteCharset& charset);

}  // namespace quelvo
