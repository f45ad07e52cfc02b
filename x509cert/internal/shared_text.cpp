/*
 * Linear search under one mutex: Share hands back the pooled pointer for equal text, or appends a
 * new copy and returns that.
 */
#include "x509cert/internal/shared_text.h"

namespace quelvo {

std::shared_ptr<const std::string> TSharedTextPool::Share(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::shared_ptr<const std::string>& shared : texts_)
    if (*shared == text) return shared;
  texts_.push_back(std::make_shared<const std::string>(text));
  return texts_.back();
}

}  // namespace quelvo
