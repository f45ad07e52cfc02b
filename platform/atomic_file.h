// Replacing a small file as a whole: the new bytes go to a temporary file
// beside it, are flushed to disk and renamed over it, so that a reader sees
// the old file or the new one whole, and a writer killed half-way leaves the
// old one.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quelvo {

// Writes `bytes` to `target` so, with `mode`. When `owner_of` names an
// existing path, the new file gets its owner and group where the process
// may give files away (root); elsewhere it stays the process's. Raises
// EFCreateError "Cannot create file "<target>". <reason>" and then leaves no
// temporary file behind.
void ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode, const std::string& owner_of = "");

}  // namespace quelvo
