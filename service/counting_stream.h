// A stream that passes reads and writes on to another and counts the bytes
// that went through, for the request log.
#pragma once

#include <cstdint>

#include "platform/stream.h"

namespace quelvo {

class TCountingStream : public TStream {
 public:
  explicit TCountingStream(TStream& inner) : inner_(inner) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    std::size_t n = inner_.Read(buffer, count);
    bytes_ += n;
    return n;
  }
  std::size_t Write(const void* buffer, std::size_t count) override {
    std::size_t n = inner_.Write(buffer, count);
    bytes_ += n;
    return n;
  }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override { return inner_.Seek(offset, origin); }

  std::uint64_t Bytes() const { return bytes_; }

 private:
  TStream& inner_;
  std::uint64_t bytes_ = 0;
};

}  // namespace quelvo
