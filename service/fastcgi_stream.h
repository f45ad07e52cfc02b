// A byte stream over one of a FastCGI request's streams (its body or its
// answer), so the request cycle reads and writes it as it does standard
// input and output.
#pragma once

#include <fcgiapp.h>

#include <cstdint>

#include "platform/stream.h"

namespace quelvo {

class TFastCgiStream : public TStream {
 public:
  explicit TFastCgiStream(FCGX_Stream* stream) : stream_(stream) {}

  // 0 at the end of the body or when the connection failed.
  std::size_t Read(void* buffer, std::size_t count) override;
  // 0 when the web server is gone.
  std::size_t Write(const void* buffer, std::size_t count) override;
  // The streams cannot seek: -1.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

  // The bytes read or written through this stream so far.
  std::uint64_t Transferred() const { return transferred_; }

 private:
  FCGX_Stream* stream_;
  std::uint64_t transferred_ = 0;
};

}  // namespace quelvo
