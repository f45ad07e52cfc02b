// The company keys beside the default one: keys/NAME.cfg in the
// configuration directory, each in the format of Firma.cfg (FILENAME= and
// PASSWORD= lines), readable by its owner only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

// 1 to 64 characters from A-Z, a-z, 0-9, "_" and "-": a name that can only
// ever be a file of the keys directory.
bool IsKeyName(std::string_view name);

// `config_dir` (with its trailing "/") followed by "keys/".
std::string KeysDir(const std::string& config_dir);
// The key file of `name`, which must be a key name.
std::string KeyFilePath(const std::string& config_dir, std::string_view name);

// The names of the key files present, in byte order; files whose names are
// no key names are passed over.
std::vector<std::string> KeyNames(const std::string& config_dir);

// Writes keys/NAME.cfg (the lines of Firma.cfg, in the ANSI code page),
// making the keys directory (mode 0700, the configuration directory's
// owner) when missing: written beside and renamed over the old file, mode
// 0600, the keys directory's owner. Raises EFCreateError.
void WriteKeyFile(const std::string& config_dir, std::string_view name, std::u16string_view filename,
                  std::u16string_view password);

// Removes keys/NAME.cfg; false when there was none. Raises EFCreateError
// when it exists but cannot be removed.
bool RemoveKeyFile(const std::string& config_dir, std::string_view name);

}  // namespace quelvo
