#include "service/systemd_listener.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/settings.h"

namespace quelvo {
namespace {

constexpr int kFirstPassedDescriptor = 3;  // SD_LISTEN_FDS_START

bool IsNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

}  // namespace

bool TakeSystemdListener(const Settings& settings) {
  long count = 0, pid = 0;
  // The variables are meant for the process whose id they name only, so a
  // program started later could not take them for its own even though they
  // stay in the environment.
  if (!IsNumber(settings.listen_pid, pid) || pid != ::getpid()) return false;
  bool passed = IsNumber(settings.listen_fds, count) && count >= 1;
  if (!passed || ::dup2(kFirstPassedDescriptor, STDIN_FILENO) < 0) return false;
  ::close(kFirstPassedDescriptor);
  return true;
}

}  // namespace quelvo
