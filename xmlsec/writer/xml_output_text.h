// The text a writer builds: UTF-8 in the form the tree stores its texts (a
// surrogate without its pair in three bytes, see TElXMLStoredText), so that
// stored texts go out as they are and every UTF-16 unit written by program
// comes back as it was.
#pragma once

#include <string>
#include <string_view>

#include "xmlsec/dom/xml_utf8_scan.h"

namespace quelvo {

class TElXMLOutputText {
 public:
  // Bytes already in the stored form.
  TElXMLOutputText& AppendUtf8(std::string_view utf8) {
    bytes_.append(utf8);
    return *this;
  }
  TElXMLOutputText& append(std::u16string_view text) {
    AppendUtf16AsWindowUtf8(bytes_, text);
    return *this;
  }
  void push_back(char16_t unit) {
    if (unit < 0x80) bytes_.push_back(static_cast<char>(unit));
    else AppendUtf16AsWindowUtf8(bytes_, std::u16string_view(&unit, 1));
  }

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  void clear() { bytes_.clear(); }
  std::string& Bytes() { return bytes_; }
  // The UTF-16 units written.
  std::u16string Utf16() const {
    std::u16string out;
    AppendWindowTextAsUtf16(out, bytes_);
    return out;
  }

 private:
  std::string bytes_;
};

}  // namespace quelvo
