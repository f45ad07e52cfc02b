// A small list control: text items that can be switched to sorted order.
#pragma once

#include <string>
#include <vector>

namespace quelvo {

class TComboBox {
 public:
  const std::vector<std::u16string>& Items() const { return items_; }
  void Clear() { items_.clear(); }
  // Appends, or inserts in order when the control is sorted.
  void Add(const std::u16string& item);
  bool Sorted() const { return sorted_; }
  // Switching to sorted order sorts the items present; duplicates stay.
  void SetSorted(bool sorted);

 private:
  std::vector<std::u16string> items_;
  bool sorted_ = false;
};

}  // namespace quelvo
