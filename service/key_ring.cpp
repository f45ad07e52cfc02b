#include "service/key_ring.h"

#include <exception>

#include "service/config_file.h"
#include "x509cert/key_files.h"

namespace quelvo {

TKeyring::TKeyring(std::string config_dir, const Settings& settings, TCertificateCache* cache,
                   TKeyFileCache* key_files)
    : config_dir_(std::move(config_dir)), settings_(settings), cache_(cache), key_files_(key_files) {}

std::vector<std::string> TKeyring::CompanyKeys() const { return KeyNames(config_dir_); }

TLoadedKey TKeyring::Load(const std::string& name, TShownValue shown) const {
  std::optional<TStringList> lines;
  if (name.empty()) {
    if (std::optional<std::string> path = FindConfigFile(config_dir_)) lines = ReadKeyFile(*path, key_files_);
  } else if (key_files_) {
    lines = key_files_->ReadIfPresent(KeyFilePath(config_dir_, name));
  } else if (FileExists(KeyFilePath(config_dir_, name))) {
    lines = ReadConfigFile(KeyFilePath(config_dir_, name));
  }
  TLoadedKey key;
  if (lines) {
    key = LoadKeyFromConfig(*lines, settings_, cache_, shown);
  } else {
    std::u16string missing = TextFromPath(name.empty() ? config_dir_ + "firma.cfg" : KeyFilePath(config_dir_, name));
    key.report = u"No se pudo cargar Config desde " + (shown ? shown(missing) : missing);
  }
  key.name = name;
  return key;
}

std::optional<std::string> TKeyring::KeyForRut(std::u16string_view rut) const {
  std::optional<std::string> found;
  if (rut.empty()) return found;
  for (const std::string& name : CompanyKeys()) {
    TLoadedKey key;
    try {
      key = Load(name);
    } catch (const std::exception&) {
      continue;  // a key file that cannot be read matches nothing
    }
    if (!key.certificate || key.certificate->Rut() != rut) continue;
    if (found) return std::nullopt;  // two companies claim it: neither is chosen
    found = name;
  }
  return found;
}

}  // namespace quelvo
