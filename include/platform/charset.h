// Single-byte character sets by name (ISO-8859-x, windows-125x, ...), and the
// host's ANSI code page, which is a setting on this platform.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quelvo {

struct Settings;

class SingleByteCharset {
 public:
  // The charset known under `name` (case-insensitive; aliases such as
  // "latin1", "cp1252" or "1252" are accepted), or nullptr when unknown.
  // Tables are built once per name and live for the whole process.
  static const SingleByteCharset* Find(std::string_view name);
  static const SingleByteCharset& Latin1();
  // The charset to read bytes with that a document declares by `name`:
  // ISO-8859-1 reads as windows-1252, whose letters at 0x80 to 0x9F (euro
  // sign, typographic quotes, dashes) are what programs that declare
  // ISO-8859-1 write there; the rest as Find.
  static const SingleByteCharset* ForDeclaredEncoding(std::string_view name);
  // The host's ANSI code page: the one the settings in force name (an
  // AnsiCodePageScope's; outside any, the process's QUELVO_ANSI_CODEPAGE),
  // windows-1252 when they name none or one unknown.
  static const SingleByteCharset& Ansi();
  // The code page a QUELVO_ANSI_CODEPAGE value names, as Ansi() takes it.
  static const SingleByteCharset& AnsiNamed(std::string_view name);

  // Canonical lower-case name, e.g. "iso-8859-1", "windows-1252".
  const std::string& Name() const { return name_; }

  // Byte to character. Bytes the charset leaves undefined map to the
  // character of the same value, as the Windows conversion does.
  char16_t ToUnicode(unsigned char byte) const { return to_unicode_[byte]; }
  // Character to byte; false when the charset cannot hold it.
  bool FromUnicode(char16_t ch, unsigned char& byte) const {
    if (ch < 0x100) {
      if (from_latin1_[ch] < 0) return false;
      byte = static_cast<unsigned char>(from_latin1_[ch]);
      return true;
    }
    return FromUnicodeAbove(ch, byte);
  }
  // True when every ASCII character is its own byte, as in all the ISO-8859
  // and Windows code pages (not in EBCDIC ones).
  bool IsAsciiCompatible() const { return ascii_compatible_; }
  // Whether the charset itself defines a byte for `ch`: unlike FromUnicode,
  // false for the characters that only pass through an undefined byte
  // (U+0081 in windows-1252), which readers of the charset do not expect.
  bool Defines(char16_t ch) const {
    unsigned char byte;
    return FromUnicode(ch, byte) && defined_[byte];
  }

  std::u16string Decode(std::string_view bytes) const;
  // Characters the charset cannot hold become `substitute`; a surrogate
  // pair counts as one character.
  std::string Encode(std::u16string_view text, char substitute = '?') const;

 private:
  SingleByteCharset(std::string name, const std::array<char16_t, 256>& table, const std::array<bool, 256>& defined);
  bool FromUnicodeAbove(char16_t ch, unsigned char& byte) const;

  std::string name_;
  std::array<char16_t, 256> to_unicode_;
  std::array<bool, 256> defined_;
  // Characters up to U+00FF, the bulk of what is encoded, by table (-1: not
  // held); the others by map.
  std::array<short, 256> from_latin1_;
  std::unordered_map<char16_t, unsigned char> from_unicode_;
  bool ascii_compatible_ = true;
};

// True for the names of UTF-8 ("utf-8", "utf8"), in any case.
bool IsUtf8CharsetName(std::string_view name);

// True for UTF-8 and every single-byte charset Find knows.
bool IsKnownCharsetName(std::string_view name);

// Puts the ANSI code page of `settings` in force on this thread while it
// lives (one request of a persistent process), and the one before back
// afterwards, so nothing of one request's setting reaches the next.
class AnsiCodePageScope {
 public:
  explicit AnsiCodePageScope(const Settings& settings);
  ~AnsiCodePageScope();
  AnsiCodePageScope(const AnsiCodePageScope&) = delete;
  AnsiCodePageScope& operator=(const AnsiCodePageScope&) = delete;

 private:
  const SingleByteCharset* previous_;
};

// Shorthands for the host's ANSI code page.
std::u16string AnsiToUnicode(std::string_view bytes);
std::string UnicodeToAnsi(std::u16string_view text);

}  // namespace quelvo
