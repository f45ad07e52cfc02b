/*
 * Reuses a key file's lines while stat reports the same device, inode, size and nanosecond
 * modification time; any change, or a path not yet held, reads the file with ReadConfigFile and
 * replaces the entry.
 */
#include "service/key_file_cache.h"

#include "service/config_file.h"

namespace quelvo {

TStringList TKeyFileCache::Read(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return ReadConfigFile(path);  // it says why
  return *ReadAs(path, info);
}

std::optional<TStringList> TKeyFileCache::ReadIfPresent(const std::string& path) {
  struct stat info;
  // A path holding a NUL would be cut short by c_str, so it counts as absent, as do directories
  // and other non-regular files.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return ReadAs(path, info);
}

std::optional<TStringList> TKeyFileCache::ReadAs(const std::string& path, const struct stat& info) {
  auto found = entries_.find(path);
  if (found != entries_.end()) {
    const Entry& entry = found->second;
    if (entry.device == info.st_dev && entry.inode == info.st_ino && entry.size == info.st_size &&
        entry.modified.tv_sec == info.st_mtim.tv_sec && entry.modified.tv_nsec == info.st_mtim.tv_nsec)
      return entry.lines;
  }
  TStringList lines = ReadConfigFile(path);
  // At kMaxEntries a new path evicts whichever entry the unordered map yields first, not the
  // oldest; a path already held is overwritten in place.
  if (entries_.size() >= kMaxEntries && found == entries_.end()) entries_.erase(entries_.begin());
  entries_.insert_or_assign(path, Entry{info.st_dev, info.st_ino, info.st_size, info.st_mtim, lines});
  return lines;
}

TStringList ReadKeyFile(const std::string& path, TKeyFileCache* cache) {
  return cache ? cache->Read(path) : ReadConfigFile(path);
}

}  // namespace quelvo
