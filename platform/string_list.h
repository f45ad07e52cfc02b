// A list of text lines, with the name=value lookup and the CR LF text form
// that request fields, the configuration file and documents share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

class TStringList {
 public:
  std::size_t Count() const { return lines_.size(); }
  const std::u16string& operator[](std::size_t index) const { return lines_[index]; }
  const std::vector<std::u16string>& Lines() const { return lines_; }
  void Add(std::u16string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }

  // The rest of the first line whose text before its first "=" equals
  // `name`, ASCII letters compared without regard to case; lines without "="
  // never match; nothing is trimmed. Empty when no line matches.
  std::u16string Values(std::u16string_view name) const;

  // Every line followed by CR LF.
  std::u16string Text() const;
  // Replaces the lines with `text` split at CR LF, lone CR and lone LF; a
  // break at the very end adds no empty line.
  void SetText(std::u16string_view text);
  // Decodes `bytes` by their byte-order mark (UTF-8, UTF-16 LE or BE, the
  // mark dropped) or else in the host's ANSI code page, then as SetText.
  void LoadFromBytes(std::string_view bytes);
  // LoadFromBytes over a file's contents; raises EFOpenError.
  void LoadFromFile(const std::string& path);

 private:
  std::vector<std::u16string> lines_;
};

// Text from bytes by the byte-order mark rule of LoadFromBytes. A UTF-8
// mark followed by malformed UTF-8 raises EEncodingError.
std::u16string DecodeTextByBom(std::string_view bytes);

}  // namespace quelvo
