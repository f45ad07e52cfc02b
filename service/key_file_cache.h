// The key files a persistent process has read (Firma.cfg, keys/NAME.cfg),
// kept with the state of the file they came from: a file is read again only
// when it changed (another inode, size or modification time), so choosing a
// company key by RUT does not read a hundred files per request.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/string_list.h"

namespace quelvo {

class TKeyFileCache {
 public:
  // The lines of the key file at `path`, read with ReadConfigFile unless the
  // cache holds them for the file as it is now. Raises what ReadConfigFile
  // raises.
  TStringList Read(const std::string& path);
  // The same, nullopt when there is no regular file at `path`.
  std::optional<TStringList> ReadIfPresent(const std::string& path);

 private:
  std::optional<TStringList> ReadAs(const std::string& path, const struct stat& info);
  struct Entry {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    TStringList lines;
  };
  static constexpr std::size_t kMaxEntries = 1024;
  std::unordered_map<std::string, Entry> entries_;
};

// Reads through `cache` when there is one, else straight from the file.
TStringList ReadKeyFile(const std::string& path, TKeyFileCache* cache);

}  // namespace quelvo
