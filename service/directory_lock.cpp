/*
 * Opens the directory and flocks it shared or exclusive, keeping the descriptor while the object
 * lives. Any failure leaves the lock unheld instead of raising.
 */
#include "service/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace quelvo {

TDirectoryLock::TDirectoryLock(const std::string& dir, Mode mode) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int result;
  // A signal that interrupts the wait (EINTR) retries the call instead of counting as a failure.
  do {
    result = ::flock(fd, mode == Mode::Exclusive ? LOCK_EX : LOCK_SH);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

TDirectoryLock::~TDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace quelvo
