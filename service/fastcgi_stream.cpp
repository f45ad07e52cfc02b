/*
 * Adapts a FastCGI request stream to TStream through fcgiapp's FCGX_GetStr and FCGX_PutStr, and
 * counts every byte actually moved.
 */
#include "service/fastcgi_stream.h"

#include <algorithm>
#include <climits>

namespace quelvo {

std::size_t TFastCgiStream::Read(void* buffer, std::size_t count) {
  // One call, clamped to INT_MAX because the library takes an int, may return fewer bytes than
  // asked.
  int n = FCGX_GetStr(static_cast<char*>(buffer), static_cast<int>(std::min<std::size_t>(count, INT_MAX)), stream_);
  if (n <= 0) return 0;
  transferred_ += static_cast<std::size_t>(n);
  return static_cast<std::size_t>(n);
}

std::size_t TFastCgiStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // Counts over INT_MAX are written in slices; a failed put stops the loop, and only the bytes
    // done are counted.
    int ask = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
    int n = FCGX_PutStr(static_cast<const char*>(buffer) + done, ask, stream_);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  transferred_ += done;
  return done;
}

std::int64_t TFastCgiStream::Seek(std::int64_t, SeekOrigin) { return -1; }

}  // namespace quelvo
