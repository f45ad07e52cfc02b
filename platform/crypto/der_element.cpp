/*
 * Takes one DER element at a time off the front of a byte view, giving tag, content and whole
 * element as views into the same bytes; the tag-checking form works on a copy, so a mismatch
 * leaves the input untouched.
 */
#include "platform/crypto/der_element.h"

#include <cstddef>

namespace quelvo::crypto_detail {

bool NextDerElement(std::string_view& in, unsigned char& tag, std::string_view& content,
                    std::string_view& whole) {
  if (in.size() < 2 || (static_cast<unsigned char>(in[0]) & 0x1F) == 0x1F) return false;
  std::size_t length = static_cast<unsigned char>(in[1]);
  std::size_t header = 2;
  if (length & 0x80) {
    std::size_t bytes = length & 0x7F;
    // The long form takes one to four length bytes: 82 01 2C gives 300 with a 4-byte header; the
    // indefinite form 0x80 is refused.
    if (bytes == 0 || bytes > 4 || in.size() < 2 + bytes) return false;
    length = 0;
    for (std::size_t k = 0; k < bytes; ++k) length = length << 8 | static_cast<unsigned char>(in[2 + k]);
    header += bytes;
  }
  if (in.size() - header < length) return false;
  tag = static_cast<unsigned char>(in[0]);
  content = in.substr(header, length);
  whole = in.substr(0, header + length);
  in.remove_prefix(header + length);
  return true;
}

bool NextDerElement(std::string_view& in, unsigned char tag, std::string_view& content) {
  std::string_view rest = in, whole;
  unsigned char found = 0;
  if (!NextDerElement(rest, found, content, whole) || found != tag) return false;
  in = rest;
  return true;
}

}  // namespace quelvo::crypto_detail
