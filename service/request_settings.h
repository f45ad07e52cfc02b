// The QUELVO_* settings a FastCGI request carries. Under CGI the web server
// hands them to each process in its environment; a persistent process gets
// them with every request instead, so for the length of one request they
// stand in the process environment, where every reader of a setting looks,
// and the process's own values come back afterwards.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quelvo {

class TRequestSettings {
 public:
  // `variables` is the request's null-terminated list of "NAME=value".
  explicit TRequestSettings(const char* const* variables);
  ~TRequestSettings();
  TRequestSettings(const TRequestSettings&) = delete;
  TRequestSettings& operator=(const TRequestSettings&) = delete;

 private:
  // Each setting replaced, with the process's value before (nullopt: unset).
  std::vector<std::pair<std::string, std::optional<std::string>>> replaced_;
};

}  // namespace quelvo
