// -o FILE: standard output goes to a temporary file beside FILE, which
// replaces FILE only when the command has finished, so a failed command
// leaves an existing FILE as it was.
#pragma once

#include <optional>
#include <string>

namespace quelvo::tool {

class OutputFile {
 public:
  // Nothing happens for no path or "-" (standard output stays).
  explicit OutputFile(const std::optional<std::string>& path);
  ~OutputFile();  // drops the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Moves the written output to FILE; raises when that, or writing
  // standard output, failed.
  void Commit();

 private:
  void Redirect(int fd);
  void RestoreStdout();

  std::string path_, temporary_;
  int saved_stdout_ = -1;
};

}  // namespace quelvo::tool
