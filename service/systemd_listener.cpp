#include "service/systemd_listener.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quelvo {
namespace {

constexpr int kFirstPassedDescriptor = 3;  // SD_LISTEN_FDS_START

bool IsNumber(const char* text, long& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *end == '\0';
}

}  // namespace

bool TakeSystemdListener() {
  long count = 0, pid = 0;
  // The variables are meant for the process whose id they name only.
  if (!IsNumber(std::getenv("LISTEN_PID"), pid) || pid != ::getpid()) return false;
  bool passed = IsNumber(std::getenv("LISTEN_FDS"), count) && count >= 1;
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
  ::unsetenv("LISTEN_FDNAMES");
  if (!passed || ::dup2(kFirstPassedDescriptor, STDIN_FILENO) < 0) return false;
  ::close(kFirstPassedDescriptor);
  return true;
}

}  // namespace quelvo
