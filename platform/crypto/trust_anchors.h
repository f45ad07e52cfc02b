// Trust anchors read from PEM files, and the check of a certificate's chain
// against them at a given time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/x509_certificate.h"

namespace quelvo {

struct CertificateTrust {
  bool trusted = false;
  std::string reason;  // why not, when not trusted ("certificate has expired", ...)
  // The chain that made it trusted: the certificate first, the anchor last.
  // Empty when not trusted, and when trusted without anchors.
  std::vector<TElX509Certificate> chain;
};

class TrustAnchors {
 public:
  // Every certificate of a PEM file. Raises when the file cannot be read and
  // ECertificateError when it holds no certificate.
  void AddPemFile(const std::string& path);
  // Every certificate of the PEM files directly in a directory; files that
  // hold none are passed over. ECertificateError when none is found at all.
  void AddDirectory(const std::string& path);
  void Add(TElX509Certificate certificate) { anchors_.push_back(std::move(certificate)); }

  bool Empty() const { return anchors_.empty(); }
  const std::vector<TElX509Certificate>& Certificates() const { return anchors_; }

  // Builds a chain from `certificate` through `intermediates` (taken as
  // untrusted) to an anchor, every certificate valid at `at` (UTC; now when
  // unset). An anchor need not be self-signed: it is trusted as given.
  // Key sizes and signature hashes are left to the caller (see the chain).
  CertificateTrust Check(const TElX509Certificate& certificate,
                         const std::vector<TElX509Certificate>& intermediates,
                         std::optional<CivilTime> at = std::nullopt) const;

 private:
  std::vector<TElX509Certificate> anchors_;
};

}  // namespace quelvo
