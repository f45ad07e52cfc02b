// The signing certificate kept between the requests of one process: a
// persistent process decrypts the PKCS #12 file once and again only when
// the file (path, identity, size, modification time) or the password
// changes. Nothing else is kept; the key stays in memory only.
#pragma once

#include <sys/stat.h>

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

  // The file's state now; nullopt when it cannot be examined.
  static std::optional<TPfxFileState> Of(const std::string& path, const std::u16string& password);
  bool operator==(const TPfxFileState& other) const;
};

class TCertificateCache {
 public:
  // The certificate loaded from the file in exactly this state, or null.
  std::shared_ptr<TX509Certificate> Find(const TPfxFileState& state) const;
  // Keeps `certificate` (loaded with its private key) for `state`, taken
  // before the load, so a file changed during the load is loaded again.
  void Store(const TPfxFileState& state, std::shared_ptr<TX509Certificate> certificate);

 private:
  std::optional<TPfxFileState> state_;
  std::shared_ptr<TX509Certificate> certificate_;
};

}  // namespace quelvo
