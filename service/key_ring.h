// The keys a request may sign with: the default key named by Firma.cfg and
// the company keys of keys/NAME.cfg. A key file is read on every use; its
// PKCS #12 file is decrypted again only when the cache holds no load of it
// in its present state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "service/company_key_index.h"
#include "service/key_file_cache.h"
#include "x509cert/certificate_cache.h"
#include "x509cert/signing_key_file.h"

namespace quelvo {

class TKeyring {
 public:
  // `config_dir` with its trailing "/"; `cache` may be null, and then every
  // load decrypts the file; `key_files` may be null, and then every load
  // reads the key file. Keys load under `settings` (the PKCS #12 size limit).
  // `index`, when given, remembers between requests which company key has
  // which RUT.
  TKeyring(std::string config_dir, const Settings& settings, TCertificateCache* cache,
           TKeyFileCache* key_files = nullptr, TCompanyKeyIndex* index = nullptr);

  // Loads the default key ("") or the company key `name`. Raises the errors
  // of reading the key file (EFOpenError, EEncodingError).
  // File names in the report are written as `shown` gives them.
  TLoadedKey Load(const std::string& name, TShownValue shown = nullptr) const;

  // The company keys present, in byte order of their names.
  std::vector<std::string> CompanyKeys() const;

  // The company key whose certificate's RUT is `rut`, when exactly one of
  // those that load has it, as Load gives it: what the index names is
  // checked by loading it, and the signer takes that load.
  std::optional<TLoadedKey> LoadKeyForRut(std::u16string_view rut) const;

 private:
  // The lines of the key file of `name` ("" for Firma.cfg), nullopt when
  // there is none. Raises what reading it raises.
  std::optional<TStringList> KeyFileLines(const std::string& name) const;
  // Every company key that loads, by RUT, and the directories its files are in.
  TCompanyKeyScan ScanCompanyKeys() const;

  std::string config_dir_;
  Settings settings_;
  TCertificateCache* cache_;
  TKeyFileCache* key_files_;
  TCompanyKeyIndex* index_;
};

}  // namespace quelvo
