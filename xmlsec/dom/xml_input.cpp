#include "xmlsec/dom/xml_input.h"

#include <algorithm>
#include <cstring>

namespace quelvo {
namespace {

constexpr std::size_t kRawBlock = 64 * 1024;

}  // namespace

TElXMLInput::TElXMLInput(TStream& stream, std::unique_ptr<TElXMLCodec> codec, int skip, bool normalizeNEL)
    : stream_(&stream), codec_(std::move(codec)), normalize_nel_(normalizeNEL), raw_(kRawBlock) {
  chars_.reset(new char16_t[kWindow]);
  ends_.reset(new std::uint32_t[kWindow]);
  raw_base_ = stream.Position() + skip;
  if (skip) stream.SetPosition(raw_base_);
  decoded_to_ = window_base_ = raw_base_;
}

TElXMLInput::TElXMLInput(std::u16string_view text) : stream_(nullptr), normalize_nel_(false) {
  chars_.reset(new char16_t[text.size() + 1]);
  ends_.reset(new std::uint32_t[text.size() + 1]);
  std::copy(text.begin(), text.end(), chars_.get());
  for (std::size_t i = 0; i < text.size(); ++i) ends_[i] = static_cast<std::uint32_t>(i + 1);
  end_ = text.size();
  decoded_to_ = static_cast<std::int64_t>(end_);
  stream_done_ = input_done_ = true;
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

std::size_t TElXMLInput::Normalize(std::size_t from, std::size_t to) {
  if (!normalize_nel_) return to;
  char16_t* chars = chars_.get();
  if (!skip_lf_ && std::find(chars + from, chars + to, u'\r') == chars + to) return to;
  // Runs between carriage returns move in one step.
  std::uint32_t* ends = ends_.get();
  std::size_t w = from, r = from;
  while (r < to) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (chars[r] == u'\n') {  // the LF of a CR LF pair; the CR's position stays
        ++r;
        continue;
      }
    }
    std::size_t run = static_cast<std::size_t>(std::find(chars + r, chars + to, u'\r') - (chars + r));
    if (w != r && run > 0) {
      std::memmove(chars + w, chars + r, run * sizeof(char16_t));
      std::memmove(ends + w, ends + r, run * sizeof(std::uint32_t));
    }
    w += run;
    r += run;
    if (r < to) {
      chars[w] = u'\n';
      ends[w] = ends[r];
      ++w;
      ++r;
      skip_lf_ = true;
    }
  }
  return w;
}

bool TElXMLInput::Refill() {
  if (input_done_) return false;
  if (end_ + kDecodeBlock + 2 > kWindow) {
    std::size_t from = cur_ > kKeep ? cur_ - kKeep : 0;
    if (from > 0) {
      window_base_ = ends_[from - 1];
      std::memmove(chars_.get(), chars_.get() + from, (end_ - from) * sizeof(char16_t));
      std::memmove(ends_.get(), ends_.get() + from, (end_ - from) * sizeof(std::uint32_t));
      cur_ -= from;
      end_ -= from;
    }
  }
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
    TElXMLCodec::DecodeResult r =
        codec_->DecodeBlock(raw_.data() + raw_pos_, block, at_end, static_cast<std::uint32_t>(raw_base_ + static_cast<std::int64_t>(raw_pos_)),
                            chars_.get() + end_, ends_.get() + end_, kWindow - end_);
    raw_pos_ += r.consumed;
    decoded_to_ = raw_base_ + static_cast<std::int64_t>(raw_pos_);
    end_ = Normalize(end_, end_ + r.produced);
    // Nothing decoded: a sequence is cut at the end of what was read.
    if (r.consumed == 0 && !ReadRaw() && !stream_done_) return false;
  }
  return true;
}

bool TElXMLInput::LookingAt(std::u16string_view text) {
  if (!Ensure(text.size())) return false;
  return std::u16string_view(chars_.get() + cur_, text.size()) == text;
}

std::int64_t TElXMLInput::PositionAfterCurrent() const { return cur_ < end_ ? ends_[cur_] : decoded_to_; }

std::int64_t TElXMLInput::PositionBeforeCurrent() const { return cur_ > 0 ? ends_[cur_ - 1] : window_base_; }

void TElXMLInput::SwitchCodec(std::unique_ptr<TElXMLCodec> codec) {
  std::int64_t pos = PositionBeforeCurrent();
  codec_ = std::move(codec);
  end_ = cur_;
  input_done_ = false;
  skip_lf_ = false;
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
