#include "tools/input_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "tools/tool_input.h"

namespace quelvo::tool {

InputBytes InputBytes::OfFile(const std::string& path) {
  if (path != "-") {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      const auto size = static_cast<std::size_t>(status.st_size);
      // Populated at once: the pages come from the page cache in one call
      // rather than a fault at a time.
      void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      ::close(fd);
      if (mapped != MAP_FAILED) {
        InputBytes bytes;
        bytes.mapped_ = mapped;
        bytes.mapped_size_ = size;
        bytes.view_ = std::string_view(static_cast<const char*>(mapped), size);
        return bytes;
      }
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  // What cannot be mapped is read, with the errors every command gives.
  return InputBytes(ReadFile(path));
}

InputBytes::InputBytes(InputBytes&& other) noexcept
    : held_(std::move(other.held_)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      mapped_size_(std::exchange(other.mapped_size_, 0)),
      view_(mapped_ ? other.view_ : std::string_view(held_)) {
  other.view_ = {};
}

InputBytes::~InputBytes() {
  if (mapped_) ::munmap(mapped_, mapped_size_);
}

}  // namespace quelvo::tool
