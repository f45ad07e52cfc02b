/*
 * Reads, writes and seeks a borrowed file descriptor through the POSIX calls, retrying any call
 * cut short by a signal.
 */
#include "platform/handle_stream.h"

#include <unistd.h>

#include <cerrno>

namespace quelvo {

std::size_t THandleStream::Read(void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    // Any other error reads as the end of the stream, so callers cannot tell it from 0 bytes at
    // the end.
    if (errno != EINTR) return 0;
  }
}

std::size_t THandleStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  // Returns the new offset, or -1 when the descriptor cannot seek.
  return ::lseek(fd_, offset, whence);
}

}  // namespace quelvo
