#include "service/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/unicode.h"
#include "platform/stream.h"
#include "service/directory_lock.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kConfigName = u"Firma.cfg";
// The temporary file a new Firma.cfg is written to before the rename:
// mkostemp puts six characters in place of the X's.
constexpr std::string_view kTemporaryPrefix = ".Firma.cfg.";
constexpr std::string_view kTemporaryPattern = ".Firma.cfg.XXXXXX";

// Owns a descriptor and, until released, the temporary file it was made for.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);  // mode 0600
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Opened() const { return fd_ >= 0; }
  // Gives the new file the mode and owner of the one it replaces; false when
  // the owner cannot be kept (only its owner or root may give a file away).
  bool TakeOwnershipOf(const struct stat& existing) {
    return ::fchmod(fd_, existing.st_mode & 07777) == 0 &&
           ((existing.st_uid == ::geteuid() && existing.st_gid == ::getegid()) ||
            ::fchown(fd_, existing.st_uid, existing.st_gid) == 0);
  }
  bool WriteAll(std::string_view bytes) { return THandleStream(fd_).Write(bytes.data(), bytes.size()) == bytes.size(); }
  bool Commit(const std::string& target) {
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      return false;
    }
    fd_ = -1;
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

// Overwrites an existing file where it is: for a directory the program may
// not create files in, or a file whose owner a new file could not keep. The
// new lines go over the old ones and only then is the file cut to their
// length, so it is never empty, not even after a kill in between.
bool WriteInPlace(const std::string& target, std::string_view bytes) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool written = THandleStream(fd).Write(bytes.data(), bytes.size()) == bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                 ::fsync(fd) == 0;
  int saved = errno;
  bool closed = ::close(fd) == 0;
  errno = saved;
  return written && closed;
}

// Removes the temporary files of writers that were killed before their
// rename; the caller holds the directory's exclusive lock, so no writer is
// at work on one.
void RemoveTemporaryFiles(const std::string& dir) {
  std::error_code error;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name.size() == kTemporaryPattern.size() && name.starts_with(kTemporaryPrefix) &&
        it->is_regular_file(ignored) && !it->is_symlink(ignored))
      fs::remove(it->path(), ignored);
  }
}

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string ExactConfigPath(const std::string& dir) { return dir + PathFromText(kConfigName); }

std::optional<std::string> FindConfigFile(const std::string& dir) {
  std::string exact = ExactConfigPath(dir);
  if (FileExists(exact)) return exact;
  std::optional<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    if (!EqualsIgnoringAsciiCase(Latin1ToUtf16(name), kConfigName) || !FileExists(entry.path().string())) continue;
    if (!found || name < *found) found = name;
  }
  if (!found) return std::nullopt;
  return dir + *found;
}

TStringList ReadConfigFile(const std::string& path) {
  TDirectoryLock lock(path.substr(0, path.rfind('/') + 1), TDirectoryLock::Mode::Shared);
  TStringList lines;
  lines.LoadFromFile(path);
  return lines;
}

void RemoveConfigLeftovers(const std::string& dir) {
  TDirectoryLock lock(dir, TDirectoryLock::Mode::Exclusive);
  if (lock.Held()) RemoveTemporaryFiles(dir);
}

void WriteConfigFile(const std::string& dir, std::u16string_view filename, std::u16string_view password) {
  TDirectoryLock lock(dir, TDirectoryLock::Mode::Exclusive);
  if (lock.Held()) RemoveTemporaryFiles(dir);
  std::string target = FindConfigFile(dir).value_or(ExactConfigPath(dir));
  std::u16string text = u"FILENAME=" + std::u16string(filename) + u"\r\nPASSWORD=" + std::u16string(password) + u"\r\n";
  std::string bytes = UnicodeToAnsi(text);
  struct stat existing{};
  bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  {
    TemporaryFile file(dir + std::string(kTemporaryPattern));
    if (file.Opened() && (!exists || file.TakeOwnershipOf(existing))) {
      if (file.WriteAll(bytes) && file.Commit(target)) {
        SyncDirectory(dir);
        return;
      }
      throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
    }
  }  // the temporary file is gone here, whatever happened
  int reason = errno;
  if (exists && WriteInPlace(target, bytes)) return;
  if (!exists) errno = reason;
  throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
}

std::string PathFromText(std::u16string_view text) { return Utf16ToUtf8(text); }

std::u16string TextFromPath(std::string_view path) {
  std::optional<std::u16string> text = TryUtf8ToUtf16(path);
  return text ? *text : AnsiToUnicode(path);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // A NUL would end the name where the system reads it: "a\0.p12" is no file.
  return !path.empty() && path.find('\0') == std::string::npos && fs::is_regular_file(path, error);
}

}  // namespace quelvo
