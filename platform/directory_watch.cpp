#include "platform/directory_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quelvo {

TDirectoryWatch::~TDirectoryWatch() { Stop(); }

void TDirectoryWatch::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  broken_ = true;
}

bool TDirectoryWatch::Watch(const std::vector<std::string>& directories) {
  Stop();
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                    IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  for (const std::string& directory : directories) {
    if (inotify_add_watch(fd_, directory.c_str(), kEvents) < 0) {
      Stop();
      return false;
    }
  }
  broken_ = false;
  return true;
}

bool TDirectoryWatch::Changed() {
  if (broken_) return true;
  // Any event at all counts, an overflowed queue included; the events are
  // read only to empty the queue.
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      changed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return changed;
    Stop();  // an unexpected failure: stop trusting the watch
    return true;
  }
}

}  // namespace quelvo
