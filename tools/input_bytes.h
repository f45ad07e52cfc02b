// The bytes of an input file as one read-only view: a regular file is
// mapped, so a document the parser reads once is neither zero-filled nor
// copied into a buffer first; anything else (standard input, a pipe, text
// converted for --upload-encoding) is held as a string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvo::tool {

class InputBytes {
 public:
  // The whole file; "-" reads standard input. Raises as ReadFile does.
  static InputBytes OfFile(const std::string& path);
  explicit InputBytes(std::string bytes) : held_(std::move(bytes)), view_(held_) {}
  InputBytes(InputBytes&& other) noexcept;
  InputBytes& operator=(InputBytes&&) = delete;
  InputBytes(const InputBytes&) = delete;
  ~InputBytes();

  std::string_view View() const { return view_; }

 private:
  InputBytes() = default;
  std::string held_;
  void* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::string_view view_;
};

}  // namespace quelvo::tool
