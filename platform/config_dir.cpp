/*
 * Finds the configuration directory: the configured path made absolute, or else the running
 * executable's directory read from /proc/self/exe; each result ends in "/".
 */
#include "platform/config_dir.h"

#include <filesystem>

#include "platform/settings.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

std::string WithTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

}  // namespace

std::string GetAppDir() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  std::string path = error ? std::string("./") : exe.string();
  // Keeps everything up to the last "/": "/opt/q/bin/app" gives "/opt/q/bin/", and a failed read
  // gives "./".
  return path.substr(0, path.rfind('/') + 1);
}

std::string ConfigDir(const Settings& settings) {
  const std::string& setting = settings.config_dir;
  if (setting.empty()) return GetAppDir();
  std::error_code error;
  fs::path dir = fs::absolute(setting, error);
  return WithTrailingSlash(error ? std::string(setting) : dir.string());
}

}  // namespace quelvo
