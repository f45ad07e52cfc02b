/*
 * Encodes bytes to padded standard base64 and decodes it strictly. Decoding uses a reverse table
 * built at compile time from the same alphabet.
 */
#include "platform/base64.h"

#include <array>

namespace quelvo {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, and each alphabet character maps to its index 0 to
// 63.
constexpr std::array<signed char, 256> MakeReverse() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kReverse = MakeReverse();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  // Four characters are reserved for each started group of three bytes: 4 bytes need 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The bytes are read as unsigned char, so high bytes do not sign-extend into the 24-bit group.
    unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One leftover byte gives two characters and "==", and two leftover bytes give three characters
  // and "=". For example, "M" encodes to "TQ==".
  if (std::size_t rest = bytes.size() - i) {
    unsigned v = p[i] << 16;
    if (rest == 2) v |= p[i + 1] << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned acc = 0;
  int bits = 0;
  int padding = 0;
  std::size_t symbols = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // "=" counts toward the length but adds no bits. Any alphabet character after it makes the
    // input invalid.
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    if (padding || kReverse[c] < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<unsigned>(kReverse[c]);
    bits += 6;
    ++symbols;
    // `acc` is never masked. Old high bits fall off through unsigned wraparound, and only the low
    // bits+8 bits are read. Bits left over after the last symbol are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // The symbol count includes padding and must be a multiple of four: "TQ=" fails, while "TQ=="
  // gives "M".
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  return out;
}

}  // namespace quelvo
