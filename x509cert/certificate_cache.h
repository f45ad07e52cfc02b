// The signing certificates kept between the requests of one process, one
// per PKCS #12 path (the default key's and each company key's): a
// persistent process decrypts a file once and again only when the file
// (path, identity, size, modification time) or the password changes.
// Nothing else is kept; the keys stay in memory only.
#pragma once

#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "x509cert/x509_certificate.h"

namespace quelvo {

// What the cached load depends on.
struct TPfxFileState {
  std::string path;
  std::u16string password;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  // The file's state now; nullopt when it cannot be examined or is no
  // regular file.
  static std::optional<TPfxFileState> Of(const std::string& path, const std::u16string& password);
  bool operator==(const TPfxFileState& other) const;
};

class TCertificateCache {
 public:
  // The most files kept; past it the entry of another path makes room.
  static constexpr std::size_t kMaxEntries = 1024;

  // The certificate loaded from the file in exactly this state, or null.
  std::shared_ptr<TX509Certificate> Find(const TPfxFileState& state) const;
  // Keeps `certificate` (loaded with its private key) for `state`, taken
  // before the load, so a file changed during the load is loaded again.
  // It replaces what was kept for the same path.
  void Store(const TPfxFileState& state, std::shared_ptr<TX509Certificate> certificate);

 private:
  struct Entry {
    TPfxFileState state;
    std::shared_ptr<TX509Certificate> certificate;
  };
  std::map<std::string, Entry> entries_;  // by path
};

}  // namespace quelvo
