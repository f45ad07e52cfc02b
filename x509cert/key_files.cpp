/*
 * Maps key names to files under config_dir + "keys/". IsKeyName limits names to a character set
 * and length, KeyNames lists the directory, WriteKeyFile creates the directory when needed and
 * replaces a file, and RemoveKeyFile unlinks one. Paths are formed by plain concatenation, so
 * config_dir must end with "/".
 */
#include "x509cert/key_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/exception.h"
#include "platform/atomic_file.h"
#include "platform/charset.h"

namespace quelvo {
namespace {

constexpr std::size_t kMaxKeyName = 64;
constexpr std::string_view kKeyFileSuffix = ".cfg";

bool IsKeyNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool IsKeyName(std::string_view name) {
  // Allowing only letters, digits, "_" and "-" excludes "/" and ".", so a name cannot point
  // outside the keys directory.
  return !name.empty() && name.size() <= kMaxKeyName && std::all_of(name.begin(), name.end(), IsKeyNameCharacter);
}

std::string KeysDir(const std::string& config_dir) { return config_dir + "keys/"; }

std::string KeyFilePath(const std::string& config_dir, std::string_view name) {
  return KeysDir(config_dir) + std::string(name) + std::string(kKeyFileSuffix);
}

std::vector<std::string> KeyNames(const std::string& config_dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code form, a missing or unreadable keys directory yields an empty list instead
  // of raising.
  for (const auto& entry : std::filesystem::directory_iterator(KeysDir(config_dir), error)) {
    std::string file = entry.path().filename().string();
    if (!file.ends_with(kKeyFileSuffix)) continue;
    std::string name = file.substr(0, file.size() - kKeyFileSuffix.size());
    // A file such as "a.b.cfg" gives "a.b", which fails IsKeyName and is skipped; a directory
    // named "x.cfg" is skipped by is_regular_file.
    if (IsKeyName(name) && entry.is_regular_file(error)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteKeyFile(const std::string& config_dir, std::string_view name, std::u16string_view filename,
                  std::u16string_view password) {
  std::string dir = KeysDir(config_dir);
  // EEXIST means the directory is already there and is used as it is; the chown runs only when
  // this call created it and the process runs as root.
  if (::mkdir(dir.c_str(), 0700) == 0) {
    // The service reads the keys as the owner of its configuration
    // directory, whoever adds them.
    struct stat owner{};
    if (::geteuid() == 0 && ::stat(config_dir.c_str(), &owner) == 0 && ::chown(dir.c_str(), owner.st_uid, owner.st_gid) != 0)
      throw EFCreateError("Cannot give \"" + dir + "\" to the owner of \"" + config_dir + "\". " + std::strerror(errno));
  } else if (errno != EEXIST) {
    throw EFCreateError("Cannot create directory \"" + dir + "\". " + std::strerror(errno));
  }
  std::u16string text = u"FILENAME=" + std::u16string(filename) + u"\r\nPASSWORD=" + std::u16string(password) + u"\r\n";
  ReplaceFile(KeyFilePath(config_dir, name), UnicodeToAnsi(text), 0600, dir);
}

bool RemoveKeyFile(const std::string& config_dir, std::string_view name) {
  std::string path = KeyFilePath(config_dir, name);
  if (::unlink(path.c_str()) == 0) return true;
  // A missing file is the only failure reported as false; any other errno raises.
  if (errno == ENOENT) return false;
  throw EFCreateError("Cannot remove file \"" + path + "\". " + std::strerror(errno));
}

}  // namespace quelvo
