/*
 * Remembers one decrypted certificate per PKCS #12 path. TPfxFileState::Of records the file's stat
 * identity, size, modification time and password, and Find answers only when that whole record
 * still matches. Store keeps the record taken before the load, so a file changed during the load
 * misses on the next lookup.
 */
#include "x509cert/certificate_cache.h"

namespace quelvo {

std::optional<TPfxFileState> TPfxFileState::Of(const std::string& path, const std::u16string& password) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  TPfxFileState state;
  state.path = path;
  state.password = password;
  state.device = info.st_dev;
  state.inode = info.st_ino;
  state.size = info.st_size;
  state.modified = info.st_mtim;
  return state;
}

bool TPfxFileState::operator==(const TPfxFileState& other) const {
  return path == other.path && password == other.password && device == other.device && inode == other.inode &&
         size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

std::shared_ptr<TX509Certificate> TCertificateCache::Find(const TPfxFileState& state) const {
  auto entry = entries_.find(state.path);
  return entry != entries_.end() && entry->second.state == state ? entry->second.certificate : nullptr;
}

void TCertificateCache::Store(const TPfxFileState& state, std::shared_ptr<TX509Certificate> certificate) {
  // When the cache is full, the first path in sort order is evicted, not the oldest one; a path
  // that is already kept is simply overwritten.
  if (entries_.size() >= kMaxEntries && !entries_.contains(state.path)) entries_.erase(entries_.begin());
  entries_.insert_or_assign(state.path, Entry{state, std::move(certificate)});
}

}  // namespace quelvo
