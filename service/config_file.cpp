#include "service/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/unicode.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kConfigName = u"Firma.cfg";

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
  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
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

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> FindConfigFile(const std::string& dir) {
  std::string exact = dir + PathFromText(kConfigName);
  if (FileExists(exact)) return exact;
  std::optional<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    if (!SameTextAscii(Latin1ToUtf16(name), kConfigName) || !FileExists(entry.path().string())) continue;
    if (!found || name < *found) found = name;
  }
  if (!found) return std::nullopt;
  return dir + *found;
}

TStringList ReadConfigFile(const std::string& path) {
  TStringList lines;
  lines.LoadFromFile(path);
  return lines;
}

void WriteConfigFile(const std::string& dir, std::u16string_view filename, std::u16string_view password) {
  std::string target = FindConfigFile(dir).value_or(dir + PathFromText(kConfigName));
  std::u16string text = u"FILENAME=" + std::u16string(filename) + u"\r\nPASSWORD=" + std::u16string(password) + u"\r\n";
  TemporaryFile file(dir + ".Firma.cfg.XXXXXX");
  if (!file.Opened() || !file.WriteAll(UnicodeToAnsi(text)) || !file.Commit(target))
    throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
  SyncDirectory(dir);
}

std::string PathFromText(std::u16string_view text) { return Utf16ToUtf8(text); }

std::u16string TextFromPath(std::string_view path) {
  std::optional<std::u16string> text = TryUtf8ToUtf16(path);
  return text ? *text : AnsiToUnicode(path);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

}  // namespace quelvo
