#include "service/company_key_index.h"

namespace quelvo {

std::optional<std::string> TCompanyKeyScan::OnlyKeyFor(const std::u16string& rut) const {
  auto found = names_by_rut.find(rut);
  if (found == names_by_rut.end() || found->second.size() != 1) return std::nullopt;
  return found->second.front();
}

TCompanyKeyIndex::Entry& TCompanyKeyIndex::EntryFor(const std::string& config_dir) {
  auto found = entries_.find(config_dir);
  if (found != entries_.end()) return *found->second;
  if (entries_.size() >= kMaxDirectories) entries_.clear();
  return *entries_.emplace(config_dir, std::make_unique<Entry>()).first->second;
}

const TCompanyKeyScan& TCompanyKeyIndex::For(const std::string& config_dir,
                                              const std::function<TCompanyKeyScan()>& scan) {
  Entry& entry = EntryFor(config_dir);
  if (entry.scan && !entry.watch.Changed()) return *entry.scan;
  // The directories are watched before the scan that is kept is made, so a
  // change made while it reads the files shows at the next look. A scan
  // that finds other directories than the one before it (a key moved its
  // file meanwhile) is made again; a directory that cannot be watched leaves
  // the watch saying "changed", and every request then scans as if there
  // were no index.
  TCompanyKeyScan current = scan();
  for (int attempt = 0;; ++attempt) {
    if (!entry.watch.Watch(current.directories)) break;  // no keys/ yet, say
    TCompanyKeyScan again = scan();
    const bool same_directories = again.directories == current.directories;
    current = std::move(again);
    if (same_directories) break;
    if (attempt == 2) {
      entry.watch.Stop();
      break;
    }
  }
  entry.scan = std::move(current);
  return *entry.scan;
}

void TCompanyKeyIndex::Forget(const std::string& config_dir) { entries_.erase(config_dir); }

}  // namespace quelvo
