// Tells whether anything changed in a set of directories since the last
// look, at the price of one system call per look (Linux inotify). For a
// persistent process that keeps what it learnt from files and must not
// examine each of them again on every request.
#pragma once

#include <string>
#include <vector>

namespace quelvo {

class TDirectoryWatch {
 public:
  TDirectoryWatch() = default;
  ~TDirectoryWatch();
  TDirectoryWatch(const TDirectoryWatch&) = delete;
  TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

  // Watches `directories` from now on (entries made, removed, renamed,
  // written or given other attributes, and the directory itself moved or
  // removed), instead of what was watched before. False when a directory
  // cannot be watched (missing, or the system's watch limit): Changed() then
  // stays true, so the caller keeps examining the files itself.
  bool Watch(const std::vector<std::string>& directories);

  // Whether anything happened in the watched directories since Watch or the
  // last call (true also when nothing is watched or a look fails).
  bool Changed();

  // Watches nothing; Changed() says true until the next Watch.
  void Stop();

 private:

  int fd_ = -1;
  bool broken_ = true;
};

}  // namespace quelvo
