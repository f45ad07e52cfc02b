#include "platform/config_dir.h"

#include <cstdlib>
#include <filesystem>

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
  return path.substr(0, path.rfind('/') + 1);
}

std::string ConfigDir() {
  const char* setting = std::getenv("QUELVO_CONFIG_DIR");
  if (!setting || !*setting) return GetAppDir();
  std::error_code error;
  fs::path dir = fs::absolute(setting, error);
  return WithTrailingSlash(error ? std::string(setting) : dir.string());
}

}  // namespace quelvo
