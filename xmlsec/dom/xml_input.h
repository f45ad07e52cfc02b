// The parser's view of its input: the stream read in large blocks, decoded
// 16 KiB at a time into a window of characters that remembers the byte
// position after each one, with optional line-end normalisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "xmlsec/codec/xml_codec.h"

namespace quelvo {

class TElXMLInput {
 public:
  static constexpr std::size_t kWindow = 262144;   // characters
  static constexpr std::size_t kDecodeBlock = 16384;  // bytes per decode step
  static constexpr std::size_t kKeep = 64;          // characters kept behind on a slide

  // Starts reading `stream` at its position plus `skip` bytes (a byte order
  // mark) with `codec`, which is kept and owned.
  TElXMLInput(TStream& stream, std::unique_ptr<TElXMLCodec> codec, int skip, bool normalizeNEL);
  // Reads `text` itself (an entity's replacement text), positions counting
  // characters; there is no codec to switch.
  explicit TElXMLInput(std::u16string_view text);

  // The characters [Cur(), End()) are decoded and may be read directly.
  const char16_t* Data() const { return chars_.get(); }
  std::size_t Cur() const { return cur_; }
  std::size_t End() const { return end_; }
  void SetCur(std::size_t cur) { cur_ = cur; }
  void Advance(std::size_t n = 1) { cur_ += n; }

  // Decodes more; may slide the window (indices before Cur() - kKeep go).
  // False when the input is exhausted.
  bool Refill();
  // At least `n` characters available from Cur(), unless the input ends.
  bool Ensure(std::size_t n) {
    while (end_ - cur_ < n)
      if (!Refill()) return false;
    return true;
  }
  bool AtEnd() { return cur_ == end_ && !Refill(); }
  // Whether the characters at Cur() are `text` (without consuming them).
  bool LookingAt(std::u16string_view text);

  // The byte position just after the character at Cur() (or after the
  // decoded input when there is none).
  std::int64_t PositionAfterCurrent() const;
  // The byte position just after the last character before Cur().
  std::int64_t PositionBeforeCurrent() const;

  TElXMLCodec& Codec() { return *codec_; }
  // Decodes everything from Cur() on again with `codec`.
  void SwitchCodec(std::unique_ptr<TElXMLCodec> codec);

 private:
  bool ReadRaw();
  std::size_t Normalize(std::size_t from, std::size_t to);

  TStream* stream_;
  std::unique_ptr<TElXMLCodec> codec_;
  bool normalize_nel_;
  bool skip_lf_ = false;  // a CR ended the last decoded block

  std::vector<unsigned char> raw_;
  std::size_t raw_pos_ = 0, raw_len_ = 0;
  std::int64_t raw_base_ = 0;  // stream position of raw_[0]
  bool stream_done_ = false;
  bool input_done_ = false;

  std::unique_ptr<char16_t[]> chars_;
  std::unique_ptr<std::uint32_t[]> ends_;  // byte positions, 32-bit like the tree's
  std::size_t cur_ = 0, end_ = 0;
  std::int64_t decoded_to_ = 0;  // byte position after the decoded input
  std::int64_t window_base_ = 0;  // byte position before chars_[0]
};

}  // namespace quelvo
