// Equal texts held once. Every signature of an envelope repeats most of its
// text (the algorithms, the certificate); its edits keep only what differs
// and share the rest, which keeps the signed envelope's memory near the
// input's size.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

class TSharedTextPool {
 public:
  // The pool's text equal to `text`, added when there is none; safe to call
  // from several threads.
  std::shared_ptr<const std::string> Share(std::string_view text);

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const std::string>> texts_;  // few: one or two per signer
};

}  // namespace quelvo
