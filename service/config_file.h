// The configuration file Firma.cfg: where it lies, how it is found without
// regard to the case of its name, read, and replaced as a whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/config_dir.h"
#include "platform/string_list.h"

namespace quelvo {

// Firma.cfg lies in ConfigDir(settings) (platform/config_dir.h).

// The regular file in `dir` whose name is "firma.cfg" in any mix of case
// ("Firma.cfg" itself preferred, then the first in name order), so that
// readers and writer always agree on one file.
std::optional<std::string> FindConfigFile(const std::string& dir);
// The path of "Firma.cfg" itself in `dir`, the name FindConfigFile prefers.
std::string ExactConfigPath(const std::string& dir);

// Lines of the file by the byte-order mark rule, read under a shared lock
// on its directory (service/directory_lock.h); raises EFOpenError and
// EEncodingError.
TStringList ReadConfigFile(const std::string& path);

// Replaces the configuration in `dir` with the FILENAME and PASSWORD lines
// in the ANSI code page, CR LF after each. The new file is written beside
// the old one and renamed over it, so a reader sees the old or the new file
// whole; a new file is readable by its owner only, a replaced one keeps its
// mode and owner. Where no file can be made beside it (a directory the
// program may not write) or the owner could not be kept, an existing file
// is overwritten in place: the new lines over the old, then cut to length.
// All of it under the directory's exclusive lock, which readers share, and
// first the temporary files of killed writers go. Raises EFCreateError
// "Cannot create file "<path>". <reason>" and then leaves no temporary file
// behind.
void WriteConfigFile(const std::string& dir, std::u16string_view filename, std::u16string_view password);

// Removes the temporary files (".Firma.cfg.XXXXXX", holding a password) that
// a writer killed before its rename left in `dir`; only while no writer is
// at work, under the exclusive lock, and not at all where the directory
// cannot be locked.
void RemoveConfigLeftovers(const std::string& dir);

// File paths are UTF-8 bytes; these convert them to and from text (bytes
// that are not UTF-8 are shown in the ANSI code page).
std::string PathFromText(std::u16string_view text);
std::u16string TextFromPath(std::string_view path);

// True when `path` names a regular file (following symbolic links).
bool FileExists(const std::string& path);

}  // namespace quelvo
