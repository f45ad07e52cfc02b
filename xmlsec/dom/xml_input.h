// The parser's view of its input: the stream read in large blocks and
// turned, 16 KiB at a time, into a window of UTF-8 bytes that the parser
// scans directly. UTF-8 input is copied as it is where it is well formed;
// every other form (lenient UTF-8, UTF-16, single-byte charsets) is
// transcoded into UTF-8 on the way in, with optional line-end normalisation.
// Byte positions in the stream are not kept per character: a small map
// records where the window stops running in step with the stream, and a
// position is computed from it when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "xmlsec/codec/xml_codec.h"

namespace quelvo {

class TElXMLInput {
 public:
  static constexpr std::size_t kWindow = 262144;      // bytes of UTF-8
  static constexpr std::size_t kDecodeBlock = 16384;  // input bytes per decode step
  static constexpr std::size_t kKeep = 64;            // bytes kept behind on a slide

  // Starts reading `stream` at its position plus `skip` bytes (a byte order
  // mark) with `codec`, which is kept and owned.
  TElXMLInput(TStream& stream, std::unique_ptr<TElXMLCodec> codec, int skip, bool normalizeNEL);
  // Reads `text` itself (an entity's replacement text), positions counting
  // its UTF-16 units; there is no codec to switch.
  explicit TElXMLInput(std::u16string_view text);

  // The bytes [Cur(), End()) are decoded and may be read directly; a
  // character is never cut at End().
  const char* Data() const { return window_.get(); }
  std::size_t Cur() const { return cur_; }
  std::size_t End() const { return end_; }
  void SetCur(std::size_t cur) { cur_ = cur; }
  void Advance(std::size_t n = 1) { cur_ += n; }

  // Decodes more; may slide the window (indices before Cur() - kKeep go).
  // False when the input is exhausted.
  bool Refill();
  // At least `n` bytes available from Cur(), unless the input ends.
  bool Ensure(std::size_t n) {
    while (end_ - cur_ < n)
      if (!Refill()) return false;
    return true;
  }
  bool AtEnd() { return cur_ == end_ && !Refill(); }
  // Whether the bytes at Cur() are `text` (without consuming them).
  bool LookingAt(std::string_view text);

  // The byte position in the stream just after the character at Cur() (or
  // after the decoded input when there is none).
  std::int64_t PositionAfterCurrent() const;
  // The byte position just after the last character before Cur().
  std::int64_t PositionBeforeCurrent() const;

  TElXMLCodec& Codec() { return *codec_; }
  // Decodes everything from Cur() on again with `codec`.
  void SwitchCodec(std::unique_ptr<TElXMLCodec> codec);

 private:
  // From there on, the window's byte `index` (counted from the start of the
  // input) ends at stream position `end`, and each later byte one further.
  struct Step {
    std::int64_t index;
    std::int64_t end;
  };

  bool ReadRaw();
  void ChooseDecoder();
  // Turns raw bytes into window bytes; both return the bytes consumed.
  std::size_t CopyUtf8(const unsigned char* bytes, std::size_t count, bool atEnd, std::int64_t position);
  std::size_t Transcode(const unsigned char* bytes, std::size_t count, bool atEnd, std::int64_t position);
  // Appends one character's UTF-8 form that ends at stream position `end`.
  void Put(char32_t code, std::int64_t end);
  // The same after line-end normalisation (a CR LF pair is one LF that ends
  // where the CR does).
  void PutNormalized(char32_t code, std::int64_t end);
  void NoteEnd(std::int64_t lastByte, std::int64_t end);
  std::int64_t EndOf(std::int64_t index) const;
  void Slide();

  TStream* stream_;
  std::unique_ptr<TElXMLCodec> codec_;
  bool utf8_ = false;            // the codec is UTF-8: well-formed runs are copied
  bool keeps_feff_ = false;      // UTF-8 that keeps U+FEFF and U+FFFE
  bool normalize_nel_;
  bool skip_lf_ = false;  // a CR ended the last decoded block

  std::vector<unsigned char> raw_;
  std::size_t raw_pos_ = 0, raw_len_ = 0;
  std::int64_t raw_base_ = 0;  // stream position of raw_[0]
  bool stream_done_ = false;
  bool input_done_ = false;

  std::unique_ptr<char[]> window_;
  std::size_t capacity_ = 0;
  std::size_t cur_ = 0, end_ = 0;
  std::int64_t window_base_ = 0;  // input index of window_[0]
  std::int64_t decoded_to_ = 0;   // stream position after the decoded input
  std::vector<Step> steps_;       // in index order; the first holds for the window's start

  // Scratch of the transcoding path: one block's characters and their ends.
  std::u16string units_;
  std::unique_ptr<std::uint32_t[]> unit_ends_;
};

}  // namespace quelvo
