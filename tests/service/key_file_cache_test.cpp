// A persistent process reads a key file again as soon as it changes, in
// place or replaced, and never hands back another file's lines.
#include "service/key_file_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace quelvo::testing {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }

TEST(KeyFileCache, ReadsAFileAgainWhenItChanges) {
  fs::path dir = fs::temp_directory_path() / ("quelvo-keyfiles-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string a = (dir / "a.cfg").string(), b = (dir / "b.cfg").string();
  Write(a, "FILENAME=one.p12\r\nPASSWORD=x\r\n");
  Write(b, "FILENAME=two.p12\r\nPASSWORD=y\r\n");
  TKeyFileCache cache;
  EXPECT_EQ(cache.Read(a).Values(u"FILENAME"), u"one.p12");
  EXPECT_EQ(cache.Read(b).Values(u"FILENAME"), u"two.p12");
  EXPECT_EQ(cache.Read(a).Values(u"FILENAME"), u"one.p12");

  // Rewritten in place with a text of the same length: the modification
  // time tells.
  Write(a, "FILENAME=uno.p12\r\nPASSWORD=x\r\n");
  fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(1));
  EXPECT_EQ(cache.Read(a).Values(u"FILENAME"), u"uno.p12");
  // Replaced by another file.
  Write(dir / "new.cfg", "FILENAME=three.p12\r\n");
  fs::rename(dir / "new.cfg", a);
  EXPECT_EQ(cache.Read(a).Values(u"FILENAME"), u"three.p12");
  // Gone: the reader's own error, not the lines last seen; no file, or a
  // directory, is nothing to read.
  fs::remove(a);
  EXPECT_ANY_THROW(cache.Read(a));
  EXPECT_FALSE(cache.ReadIfPresent(a));
  EXPECT_FALSE(cache.ReadIfPresent(dir.string()));
  EXPECT_EQ(cache.ReadIfPresent(b)->Values(u"FILENAME"), u"two.p12");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quelvo::testing
