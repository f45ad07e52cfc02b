// A stream over an already open file descriptor (standard input and output)
// that the stream does not own.
#pragma once

#include "platform/stream.h"

namespace quelvo {

class THandleStream : public TStream {
 public:
  explicit THandleStream(int fd) : fd_(fd) {}

  // Retries interrupted calls; a failed read counts as the end (0).
  std::size_t Read(void* buffer, std::size_t count) override;
  // Writes until done or the descriptor refuses; returns the count written.
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 private:
  int fd_;
};

}  // namespace quelvo
