// An advisory lock (flock) on the directory that holds the configuration:
// readers take it shared and writers exclusive, so a reader never meets a
// file half rewritten and two writers never interleave.
#pragma once

#include <string>

namespace quelvo {

class TDirectoryLock {
 public:
  enum class Mode { Shared, Exclusive };

  // Waits for the lock. Where the directory cannot be opened or locked (no
  // read permission, a file system without locks), goes on without it, as
  // the program did before it locked at all.
  TDirectoryLock(const std::string& dir, Mode mode);
  ~TDirectoryLock();
  TDirectoryLock(const TDirectoryLock&) = delete;
  TDirectoryLock& operator=(const TDirectoryLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace quelvo
