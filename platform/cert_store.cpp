/*
 * Loads the certificates found in a directory's regular files, read in file-name order. Each
 * certificate is paired with a private key from a same-named .key file when one matches. The
 * extension picks the reader: PKCS#12 with an empty password, or DER with PEM as the fallback. Any
 * exception empties the whole store instead of leaving it partly filled.
 */
#include "platform/cert_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/ascii.h"
#include "platform/crypto/cert_reader.h"
#include "platform/crypto/pkcs12.h"
#include "platform/settings.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// ".PEM" and ".pem" compare alike.
std::string LowerExtension(const fs::path& path) {
  return AsciiLowered(path.extension().string());
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The certificates of one store file; empty for other or unreadable files.
std::vector<TElX509Certificate> ReadStoreFile(const fs::path& path) {
  const std::string extension = LowerExtension(path);
  std::vector<TElX509Certificate> certificates;
  if (extension == ".p12" || extension == ".pfx") {
    // When ReadPkcs12 yields no value, the file adds no certificates.
    if (auto read = ReadPkcs12(ReadWhole(path), "")) certificates = std::move(*read);
  } else if (extension == ".pem" || extension == ".crt" || extension == ".cer" ||
             extension == ".der") {
    std::string bytes = ReadWhole(path);
    // DER is tried first because these extensions do not say which form the file holds, so a
    // ".pem" file holding DER still loads.
    if (auto der = TElX509Certificate::TryFromDer(bytes)) {
      certificates.push_back(std::move(*der));
    } else {
      certificates = ReadPem(bytes).certificates;
    }
  }
  return certificates;
}

}  // namespace

std::string CertificateStore::PersonalStoreDirectory(const Settings& settings) {
  // A configured store path takes priority over the home-based default.
  if (!settings.cert_store.empty()) return settings.cert_store;
  return settings.home + "/.quelvo/MY";
}

CertificateStore CertificateStore::FromDirectory(const std::string& directory) {
  CertificateStore store;
  try {
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code overload means a missing or unreadable directory gives no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(directory, error))
      if (entry.is_regular_file(error)) files.push_back(entry.path());
    // Sorting by file name makes the order of certificates independent of directory listing order.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    for (const fs::path& file : files) {
      if (LowerExtension(file) == ".key") continue;
      std::vector<TElX509Certificate> certificates = ReadStoreFile(file);
      // "a.pem" looks for "a.key".
      fs::path sibling_key = fs::path(file).replace_extension(".key");
      if (fs::is_regular_file(sibling_key, error)) {
        PemContents key = ReadPem(ReadWhole(sibling_key));
        // Each certificate takes the first key that matches it. Certificates that already hold a
        // key, as a PKCS#12 file can supply, are skipped, and one key may attach to several
        // certificates.
        for (TElX509Certificate& certificate : certificates)
          for (const PrivateKey& k : key.keys)
            if (!certificate.HasPrivateKey() && certificate.AttachKeyIfMatching(k)) break;
      }
      for (TElX509Certificate& certificate : certificates)
        store.certificates_.push_back(std::move(certificate));
    }
  } catch (const std::exception&) {
    // A store that cannot be read is an empty store, as one that cannot be opened.
    store.certificates_.clear();
  }
  return store;
}

}  // namespace quelvo
