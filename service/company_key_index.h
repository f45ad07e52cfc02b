// Which company key has a given RUT, remembered between the requests of a
// persistent process. Choosing a key by the document's RUCEmisor would
// otherwise look at every key file and PKCS #12 file on every request; the
// index is made again as soon as anything changes in the keys directory or
// in a directory that holds one of their files (a key added, removed or
// edited, a PKCS #12 file replaced), and a key it names is loaded and its
// RUT checked before it is used.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/directory_watch.h"

namespace quelvo {

// The company keys by the RUT of their certificates, and the directories
// whose changes can change that.
struct TCompanyKeyScan {
  std::unordered_map<std::u16string, std::vector<std::string>> names_by_rut;
  std::vector<std::string> directories;

  // The one key with `rut`, if exactly one has it.
  std::optional<std::string> OnlyKeyFor(const std::u16string& rut) const;
};

class TCompanyKeyIndex {
 public:
  // The scan of the keys in `config_dir`, made with `scan` when there is
  // none yet or something changed since the last one.
  const TCompanyKeyScan& For(const std::string& config_dir, const std::function<TCompanyKeyScan()>& scan);
  // Forgets the scan of `config_dir` (its answer proved out of date).
  void Forget(const std::string& config_dir);

 private:
  struct Entry {
    std::optional<TCompanyKeyScan> scan;
    TDirectoryWatch watch;
  };
  // A request may name its own configuration directory; a handful are kept.
  static constexpr std::size_t kMaxDirectories = 16;

  Entry& EntryFor(const std::string& config_dir);

  std::map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace quelvo
