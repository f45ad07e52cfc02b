// Runs build/quelvo as a web server would: a controlled environment, a body
// on standard input, and the exact bytes it writes.
#pragma once

#include <map>
#include <string>

namespace quelvo::testing {

struct CgiResult {
  std::string output;
  int exit_code = -1;  // -1 when the process did not exit normally
};

// Starts the CGI program with exactly `environment`, writes `input` to its
// standard input and closes it, and collects standard output.
CgiResult RunCgi(const std::map<std::string, std::string>& environment, const std::string& input = "");

// The header block the program writes before a body of `length` bytes
// (no Content-Length line for an empty body).
std::string HeaderBlock(const std::string& status, std::size_t length);

// A fresh empty directory, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // With a trailing "/".
  const std::string& Path() const { return path_; }
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace quelvo::testing
