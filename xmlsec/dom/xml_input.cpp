#include "xmlsec/dom/xml_input.h"

#include <algorithm>
#include <cstring>

#include "xmlsec/codec/lenient_utf8.h"
#include "xmlsec/dom/xml_utf8_scan.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

constexpr std::size_t kRawBlock = 64 * 1024;
// No input byte becomes more than three bytes of UTF-8 (a single-byte
// charset's character above U+07FF, or a UTF-16 unit).
constexpr std::size_t kMaxGrowth = 3;

}  // namespace

TElXMLInput::TElXMLInput(TStream& stream, std::unique_ptr<TElXMLCodec> codec, int skip, bool normalizeNEL)
    : stream_(&stream), codec_(std::move(codec)), normalize_nel_(normalizeNEL), raw_(kRawBlock) {
  capacity_ = kWindow;
  window_.reset(new char[capacity_]);
  raw_base_ = stream.Position() + skip;
  if (skip) stream.SetPosition(raw_base_);
  decoded_to_ = raw_base_;
  steps_.push_back({-1, raw_base_});
  ChooseDecoder();
}

TElXMLInput::TElXMLInput(std::u16string_view text) : stream_(nullptr), normalize_nel_(false) {
  capacity_ = text.size() * kMaxGrowth + 1;
  window_.reset(new char[capacity_]);
  steps_.push_back({-1, 0});
  for (std::size_t i = 0; i < text.size(); ++i) Put(text[i], static_cast<std::int64_t>(i + 1));
  decoded_to_ = static_cast<std::int64_t>(text.size());
  stream_done_ = input_done_ = true;
}

void TElXMLInput::ChooseDecoder() {
  auto* utf8 = dynamic_cast<TElXMLUTF8Codec*>(codec_.get());
  utf8_ = utf8 != nullptr;
  keeps_feff_ = utf8 && utf8->ReadsFEFFAndFFFE();
  if (!utf8_ && !unit_ends_) {
    units_.resize(kDecodeBlock + 2);
    unit_ends_.reset(new std::uint32_t[kDecodeBlock + 2]);
  }
}

bool TElXMLInput::ReadRaw() {
  if (stream_done_) return false;
  if (raw_pos_ > 0) {
    std::memmove(raw_.data(), raw_.data() + raw_pos_, raw_len_ - raw_pos_);
    raw_base_ += static_cast<std::int64_t>(raw_pos_);
    raw_len_ -= raw_pos_;
    raw_pos_ = 0;
  }
  std::size_t got = stream_->Read(raw_.data() + raw_len_, raw_.size() - raw_len_);
  if (got == 0) {
    stream_done_ = true;
    return false;
  }
  raw_len_ += got;
  return true;
}

// ---- positions ----

void TElXMLInput::NoteEnd(std::int64_t lastByte, std::int64_t end) {
  const Step& step = steps_.back();
  if (step.end + (lastByte - step.index) != end) steps_.push_back({lastByte, end});
}

std::int64_t TElXMLInput::EndOf(std::int64_t index) const {
  const Step* step = &steps_.back();
  if (step->index > index) {
    auto after = std::upper_bound(steps_.begin(), steps_.end(), index,
                                  [](std::int64_t i, const Step& s) { return i < s.index; });
    step = &*(after - 1);
  }
  return step->end + (index - step->index);
}

std::int64_t TElXMLInput::PositionAfterCurrent() const {
  if (cur_ >= end_) return decoded_to_;
  std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(window_[cur_]));
  return EndOf(window_base_ + static_cast<std::int64_t>(cur_ + length) - 1);
}

std::int64_t TElXMLInput::PositionBeforeCurrent() const {
  return EndOf(window_base_ + static_cast<std::int64_t>(cur_) - 1);
}

// ---- decoding ----

void TElXMLInput::Put(char32_t code, std::int64_t end) {
  end_ += EncodeUtf8Unit(code, window_.get() + end_);
  NoteEnd(window_base_ + static_cast<std::int64_t>(end_) - 1, end);
}

void TElXMLInput::PutNormalized(char32_t code, std::int64_t end) {
  if (skip_lf_) {
    skip_lf_ = false;
    if (code == u'\n') return;  // the LF of a CR LF pair; the CR's position stays
  }
  if (code == u'\r' && normalize_nel_) {
    code = u'\n';
    skip_lf_ = true;
  }
  Put(code, end);
}

// Well-formed UTF-8 and plain ASCII are copied as they are, in runs; what
// the lenient reading changes goes one character at a time. A byte below
// 0xC0 stands for the character of that value, continuation bytes give their
// low six bits whatever their high bits, and an ASCII byte is never taken as
// a continuation byte: a lead byte followed by one (Latin-1 text read as
// UTF-8) stands for the character of its value. Only a sequence cut by the
// end of the input is an error.
std::size_t TElXMLInput::CopyUtf8(const unsigned char* bytes, std::size_t count, bool atEnd,
                                  std::int64_t position) {
  std::size_t i = 0;
  while (i < count) {
    if (skip_lf_ && bytes[i] == '\n') {
      skip_lf_ = false;
      ++i;
      continue;
    }
    // U+FEFF and U+FFFE read from a stream are dropped.
    const std::size_t run = WellFormedUtf8Run(bytes + i, count - i, normalize_nel_, !keeps_feff_);
    if (run > 0) {
      skip_lf_ = false;
      NoteEnd(window_base_ + static_cast<std::int64_t>(end_), position + static_cast<std::int64_t>(i) + 1);
      std::memcpy(window_.get() + end_, bytes + i, run);
      end_ += run;
      i += run;
      continue;
    }
    const unsigned char lead = bytes[i];
    if (lead < 0xC0) {
      PutNormalized(lead, position + static_cast<std::int64_t>(++i));
      continue;
    }
    const LenientUtf8Sequence sequence = ReadLenientUtf8Sequence(bytes, i, count);
    if (sequence.kind == LenientUtf8Sequence::kLeadAlone) {
      PutNormalized(lead, position + static_cast<std::int64_t>(++i));
      continue;
    }
    if (sequence.kind == LenientUtf8Sequence::kCut) {
      if (atEnd) throw EElXMLEncodingError("Invalid character at position: " + std::to_string(position + static_cast<std::int64_t>(i)));
      break;
    }
    const char32_t code = sequence.code;
    i += sequence.length;
    if ((code == 0xFEFF || code == 0xFFFE) && !keeps_feff_) continue;
    PutNormalized(code > 0x10FFFF ? U'?' : code, position + static_cast<std::int64_t>(i));
  }
  return i;
}

// Other codecs decode to UTF-16 units with their ends; each unit goes into
// the window on its own (a surrogate in its three-byte form), so the units
// read back from the window are the ones decoded.
std::size_t TElXMLInput::Transcode(const unsigned char* bytes, std::size_t count, bool atEnd,
                                   std::int64_t position) {
  TElXMLCodec::DecodeResult r = codec_->DecodeBlock(bytes, count, atEnd, static_cast<std::uint32_t>(position),
                                                    units_.data(), unit_ends_.get(), units_.size());
  for (std::size_t k = 0; k < r.produced; ++k) PutNormalized(units_[k], unit_ends_[k]);
  return r.consumed;
}

void TElXMLInput::Slide() {
  std::size_t from = cur_ > kKeep ? cur_ - kKeep : 0;
  if (from == 0) return;
  std::memmove(window_.get(), window_.get() + from, end_ - from);
  cur_ -= from;
  end_ -= from;
  window_base_ += static_cast<std::int64_t>(from);
  // Keep the step that holds for the byte before the window, and those after.
  auto after = std::upper_bound(steps_.begin(), steps_.end(), window_base_ - 1,
                                [](std::int64_t i, const Step& s) { return i < s.index; });
  steps_.erase(steps_.begin(), after - 1);
}

bool TElXMLInput::Refill() {
  if (input_done_) return false;
  if (end_ + kMaxGrowth * kDecodeBlock > capacity_) Slide();
  std::size_t before = end_;
  while (end_ == before) {
    std::size_t avail = raw_len_ - raw_pos_;
    if (avail < 8 && !stream_done_) {
      ReadRaw();
      continue;
    }
    if (avail == 0) {
      input_done_ = true;
      return false;
    }
    std::size_t block = std::min(avail, kDecodeBlock);
    bool at_end = stream_done_ && block == avail;
    std::int64_t position = raw_base_ + static_cast<std::int64_t>(raw_pos_);
    std::size_t consumed = utf8_ ? CopyUtf8(raw_.data() + raw_pos_, block, at_end, position)
                                 : Transcode(raw_.data() + raw_pos_, block, at_end, position);
    raw_pos_ += consumed;
    decoded_to_ = raw_base_ + static_cast<std::int64_t>(raw_pos_);
    // Nothing decoded: a sequence is cut at the end of what was read.
    if (consumed == 0 && !ReadRaw() && !stream_done_) return false;
  }
  return true;
}

bool TElXMLInput::LookingAt(std::string_view text) {
  if (!Ensure(text.size())) return false;
  return std::memcmp(window_.get() + cur_, text.data(), text.size()) == 0;
}

void TElXMLInput::SwitchCodec(std::unique_ptr<TElXMLCodec> codec) {
  std::int64_t pos = PositionBeforeCurrent();
  codec_ = std::move(codec);
  ChooseDecoder();
  end_ = cur_;
  input_done_ = false;
  skip_lf_ = false;
  // What was decoded after the reading position goes, with its steps.
  const std::int64_t next = window_base_ + static_cast<std::int64_t>(cur_);
  while (steps_.size() > 1 && steps_.back().index >= next) steps_.pop_back();
  if (pos >= raw_base_ && pos <= raw_base_ + static_cast<std::int64_t>(raw_len_)) {
    raw_pos_ = static_cast<std::size_t>(pos - raw_base_);
  } else {
    stream_->SetPosition(pos);
    raw_base_ = pos;
    raw_pos_ = raw_len_ = 0;
    stream_done_ = false;
  }
  decoded_to_ = pos;
}

}  // namespace quelvo
