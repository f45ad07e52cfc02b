#include "service/key_ring.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "platform/unicode.h"
#include "service/config_file.h"
#include "x509cert/key_files.h"

namespace quelvo {

TKeyring::TKeyring(std::string config_dir, const Settings& settings, TCertificateCache* cache,
                   TKeyFileCache* key_files, TCompanyKeyIndex* index)
    : config_dir_(std::move(config_dir)), settings_(settings), cache_(cache), key_files_(key_files), index_(index) {}

std::vector<std::string> TKeyring::CompanyKeys() const { return KeyNames(config_dir_); }

std::optional<TStringList> TKeyring::KeyFileLines(const std::string& name) const {
  if (name.empty()) {
    // Firma.cfg itself costs the cache one look at the file; the search
    // without regard to case only runs when it is not there.
    if (key_files_)
      if (std::optional<TStringList> lines = key_files_->ReadIfPresent(ExactConfigPath(config_dir_))) return lines;
    std::optional<std::string> path = FindConfigFile(config_dir_);
    if (!path) return std::nullopt;
    return ReadKeyFile(*path, key_files_);
  }
  const std::string path = KeyFilePath(config_dir_, name);
  if (key_files_) return key_files_->ReadIfPresent(path);
  if (!FileExists(path)) return std::nullopt;
  return ReadConfigFile(path);
}

TLoadedKey TKeyring::Load(const std::string& name, TShownValue shown) const {
  std::optional<TStringList> lines = KeyFileLines(name);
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

namespace {

// The directory of `path` as named and, when a link leads elsewhere, the
// directory of the file it leads to.
void AddDirectoriesOf(const std::string& path, std::vector<std::string>& directories) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const fs::path& file : {fs::absolute(path, error), fs::weakly_canonical(path, error)}) {
    if (file.empty()) continue;
    std::string directory = file.parent_path().string();
    if (std::find(directories.begin(), directories.end(), directory) == directories.end())
      directories.push_back(std::move(directory));
  }
}

}  // namespace

TCompanyKeyScan TKeyring::ScanCompanyKeys() const {
  TCompanyKeyScan scan;
  scan.directories.push_back(KeysDir(config_dir_));
  for (const std::string& name : CompanyKeys()) {
    const std::string path = KeyFilePath(config_dir_, name);
    AddDirectoriesOf(path, scan.directories);
    try {
      std::optional<TStringList> lines = KeyFileLines(name);
      if (!lines) continue;
      AddDirectoriesOf(Utf16ToUtf8(lines->Values(u"FILENAME")), scan.directories);
      TLoadedKey key = LoadKeyFromConfig(*lines, settings_, cache_);
      if (key.certificate) scan.names_by_rut[key.certificate->Rut()].push_back(name);
    } catch (const std::exception&) {
      continue;  // a key file that cannot be read matches nothing
    }
  }
  return scan;
}

std::optional<TLoadedKey> TKeyring::LoadKeyForRut(std::u16string_view rut) const {
  if (rut.empty()) return std::nullopt;
  const std::u16string wanted(rut);
  auto load = [this](const std::optional<std::string>& name) -> std::optional<TLoadedKey> {
    if (!name) return std::nullopt;
    return Load(*name);
  };
  if (!index_) return load(ScanCompanyKeys().OnlyKeyFor(wanted));
  auto scan = [this] { return ScanCompanyKeys(); };
  std::optional<std::string> name = index_->For(config_dir_, scan).OnlyKeyFor(wanted);
  if (!name) return std::nullopt;
  // What the index names is checked against the key as it loads now (under
  // this request's settings); a key that no longer has the RUT sends the
  // choice back to a full look at the keys.
  TLoadedKey key;
  try {
    key = Load(*name);
  } catch (const std::exception&) {
  }
  if (key.certificate && key.certificate->Rut() == wanted) return key;
  index_->Forget(config_dir_);
  return load(index_->For(config_dir_, scan).OnlyKeyFor(wanted));
}

}  // namespace quelvo
