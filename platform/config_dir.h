// Where the program finds its configuration: the directory that holds
// Firma.cfg and the other files it reads beside it.
#pragma once

#include <string>

namespace quelvo {

struct Settings;

// The running executable's directory with a trailing "/".
std::string GetAppDir();

// The configuration directory: the settings' QUELVO_CONFIG_DIR when set
// (made absolute), else GetAppDir(); always with a trailing "/".
std::string ConfigDir(const Settings& settings);

}  // namespace quelvo
