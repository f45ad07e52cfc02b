/*
 * Sends standard output to a temporary file beside the target, swapping the process's descriptor 1
 * with dup/dup2. Commit flushes, syncs, restores the original descriptor, sets the mode and
 * renames the temporary over the target. The destructor restores standard output and removes any
 * temporary not renamed, so the object must outlive all of the command's writing. An existing file
 * that is not regular is written in place, with no temporary.
 */
#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quelvo::tool {
namespace {

std::runtime_error FileError(const std::string& what, const std::string& path) {
  // strerror(errno) is read when the error is built, so it must be built right after the call that
  // failed.
  return std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

// The mode the file gets: an existing file's own, else what a new file
// would get under the process's umask.
mode_t OutputMode(const std::string& path) {
  struct stat st;
  // An existing target keeps its permission bits, type bits dropped.
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  // The umask can only be read by setting it, so it is set and restored at once; with umask 022
  // the result is 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::optional<std::string>& path) {
  if (!path || *path == "-") return;
  path_ = *path;
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written to directly, never replaced.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("Cannot open file", path_);
    Redirect(fd);
    return;
  }
  std::vector<char> name(path_.begin(), path_.end());
  // mkstemp replaces the six X's; the temporary sits in the target's directory, so the rename
  // stays within one filesystem.
  const std::string suffix = ".tmp-XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) throw FileError("Cannot create a file beside", path_);
  temporary_ = name.data();
  Redirect(fd);
}

void OutputFile::Redirect(int fd) {
  // Flushing first sends buffered bytes to the old descriptor before it is swapped.
  std::fflush(stdout);
  saved_stdout_ = ::dup(STDOUT_FILENO);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

OutputFile::~OutputFile() {
  RestoreStdout();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::RestoreStdout() {
  std::fflush(stdout);
  if (saved_stdout_ < 0) return;
  ::dup2(saved_stdout_, STDOUT_FILENO);
  ::close(saved_stdout_);
  saved_stdout_ = -1;
}

void OutputFile::Commit() {
  // A failed flush (e.g. a full disk) is raised even when there is no file, for standard output
  // itself.
  if (std::fflush(stdout) != 0) throw FileError("Cannot write", path_.empty() ? "standard output" : path_);
  if (temporary_.empty()) return;
  if (::fsync(STDOUT_FILENO) != 0) throw FileError("Cannot write", path_);
  RestoreStdout();
  // The mode is set before the rename, so the target never appears with the 0600 mode that mkstemp
  // creates.
  if (::chmod(temporary_.c_str(), OutputMode(path_)) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0)
    throw FileError("Cannot write", path_);
  temporary_.clear();
}

}  // namespace quelvo::tool
