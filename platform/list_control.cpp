#include "platform/list_control.h"

#include <algorithm>

namespace quelvo {

// Items compare by UTF-16 code units: predictable, and the same on every host.
void TComboBox::Add(const std::u16string& item) {
  if (sorted_) {
    items_.insert(std::upper_bound(items_.begin(), items_.end(), item), item);
  } else {
    items_.push_back(item);
  }
}

void TComboBox::SetSorted(bool sorted) {
  if (sorted && !sorted_) std::stable_sort(items_.begin(), items_.end());
  sorted_ = sorted;
}

}  // namespace quelvo
