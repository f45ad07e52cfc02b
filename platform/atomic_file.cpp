/*
 * Replaces a file's contents by writing them to a hidden temporary file in the same directory,
 * setting its mode and possibly its owner, and flushing it. The temporary is then renamed over the
 * target, and the directory is flushed so the rename is on disk too.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/exception.h"
#include "platform/stream.h"

namespace quelvo {

void ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode, const std::string& owner_of) {
  std::size_t slash = target.rfind('/');
  // `dir` keeps its trailing slash: "data/a.txt" gives dir "data/" and temporary
  // "data/.a.txt.XXXXXX".
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string temporary = dir + "." + target.substr(slash + 1) + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  auto fail = [&](bool made) {
    // errno is read before unlink can change it, so the message gives the reason for the first
    // failure.
    int reason = errno;
    if (made) ::unlink(temporary.c_str());
    throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(reason));
  };
  if (fd < 0) fail(false);
  struct stat owner{};
  // Each step runs only if the one before it succeeded. The chown is skipped, not failed, when
  // `owner_of` is empty, cannot be stat'ed, or the process is not root.
  bool written = ::fchmod(fd, mode) == 0 &&
                 (owner_of.empty() || ::stat(owner_of.c_str(), &owner) != 0 || ::geteuid() != 0 ||
                  ::fchown(fd, owner.st_uid, owner.st_gid) == 0) &&
                 THandleStream(fd).Write(bytes.data(), bytes.size()) == bytes.size() && ::fsync(fd) == 0;
  // The descriptor is closed on every path, and a failed close also counts as a failed write.
  if (::close(fd) != 0) written = false;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) fail(true);
  // Errors from the directory flush are ignored, because the target has already been replaced by
  // then.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

}  // namespace quelvo
