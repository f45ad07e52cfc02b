// Replacing Firma.cfg: what is kept of the file it replaces, and what is
// left when it cannot be replaced.
#include "service/config_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cgi_process.h"
#include "platform/exception.h"

namespace quelvo::testing {
namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

mode_t ModeOf(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(WriteConfigFile, NewFileIsPrivateAndAReplacedOneKeepsItsMode) {
  TempDir dir;
  WriteConfigFile(dir.Path(), u"/a.p12", u"pw");
  EXPECT_EQ(dir.Read("Firma.cfg"), "FILENAME=/a.p12\r\nPASSWORD=pw\r\n");
  EXPECT_EQ(ModeOf(dir.Path() + "Firma.cfg"), 0600u);
  ASSERT_EQ(::chmod((dir.Path() + "Firma.cfg").c_str(), 0640), 0);
  WriteConfigFile(dir.Path(), u"/b.p12", u"");
  EXPECT_EQ(dir.Read("Firma.cfg"), "FILENAME=/b.p12\r\nPASSWORD=\r\n");
  EXPECT_EQ(ModeOf(dir.Path() + "Firma.cfg"), 0640u);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(WriteConfigFile, FailureLeavesNoTemporaryFile) {
  TempDir dir;
  fs::create_directory(dir.Path() + "Firma.cfg");  // a directory where the file should go
  EXPECT_THROW(WriteConfigFile(dir.Path(), u"/a.p12", u"pw"), EFCreateError);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// The program may write Firma.cfg but not create files beside it: the file
// is written in place, as it always was, rather than not at all. Run as an
// unprivileged user, since permissions do not hold for root.
TEST(WriteConfigFileDeathTest, UnwritableDirectoryFallsBackToWritingInPlace) {
  TempDir dir;
  std::string file = dir.Path() + "Firma.cfg";
  dir.Write("Firma.cfg", "FILENAME=/old.p12\r\nPASSWORD=old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        try {
          WriteConfigFile(dir.Path(), u"/new.p12", u"new");
        } catch (...) {
          ::_exit(4);
        }
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("Firma.cfg"), "FILENAME=/new.p12\r\nPASSWORD=new\r\n");
  EXPECT_EQ(ModeOf(file), 0666u);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  ::chmod(dir.Path().c_str(), 0700);
}

}  // namespace
}  // namespace quelvo::testing
