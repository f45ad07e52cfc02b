// ASCII character rules: the case folding, blanks and digits of XML names,
// HTTP fields, charset names and file names, which leave every character
// outside ASCII as it is. For bytes (char) and UTF-16 code units (char16_t).
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

template <class Char>
constexpr Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <class Char>
constexpr Char AsciiUpper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - ('a' - 'A')) : c;
}

// XML's white space: space, tab, line feed, carriage return.
template <class Char>
constexpr bool IsXmlBlank(Char c) {
  return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\r');
}

template <class Char>
constexpr bool IsAsciiLetter(Char c) {
  return (c >= Char('a') && c <= Char('z')) || (c >= Char('A') && c <= Char('Z'));
}

template <class Char>
constexpr bool IsAsciiDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// The value of a hexadecimal digit of either case, -1 for anything else.
template <class Char>
constexpr int HexDigitValue(Char c) {
  if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
  if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
  if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
  return -1;
}

// Whether `text` is empty or XML white space only (UTF-8 is read byte by
// byte: no byte of a character outside ASCII is white space).
template <class Char>
constexpr bool IsXmlBlankTextOf(std::basic_string_view<Char> text) {
  for (Char c : text)
    if (!IsXmlBlank(c)) return false;
  return true;
}
constexpr bool IsXmlBlankText(std::u16string_view text) { return IsXmlBlankTextOf(text); }
constexpr bool IsXmlBlankText(std::string_view utf8) { return IsXmlBlankTextOf(utf8); }

template <class Char>
std::basic_string<Char> AsciiLowered(std::basic_string_view<Char> text) {
  std::basic_string<Char> out(text);
  for (Char& c : out) c = AsciiLower(c);
  return out;
}
inline std::string AsciiLowered(const char* text) { return AsciiLowered(std::string_view(text)); }
inline std::string AsciiLowered(const std::string& text) { return AsciiLowered(std::string_view(text)); }
inline std::u16string AsciiLowered(const std::u16string& text) { return AsciiLowered(std::u16string_view(text)); }

// Equality without regard to the case of ASCII letters.
template <class Char>
constexpr bool EqualsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}
inline bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return EqualsIgnoringAsciiCase<char16_t>(a, b);
}
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return EqualsIgnoringAsciiCase<char>(a, b);
}

}  // namespace quelvo
