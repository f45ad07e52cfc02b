// Replacing Firma.cfg: what is kept of the file it replaces, and what is
// left when it cannot be replaced.
#include "service/config_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>

#include "cgi_process.h"
#include "platform/exception.h"
#include "platform/unicode.h"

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

// In place, a writer puts the new lines over the old before cutting the
// file to length, under the directory's exclusive lock, which readers share:
// a reader never meets the file empty or half written, and a writer killed
// at any moment leaves whole lines at the start. (Unlocked and truncating
// first, about one read in 25 found the file empty.)
TEST(WriteConfigFile, InPlaceRewritesAreNeverSeenHalfDone) {
  TempDir dir;
  std::string file = dir.Path() + "Firma.cfg";
  const std::string long_lines = "FILENAME=/a/much/longer/path/to/the/key.p12\r\nPASSWORD=a-longer-password\r\n";
  const std::string short_lines = "FILENAME=/k.p12\r\nPASSWORD=pw\r\n";
  dir.Write("Firma.cfg", long_lines);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);  // no file can be made beside it: in place
  pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    try {
      for (int i = 0;; ++i) WriteConfigFile(dir.Path(), i % 2 ? u"/k.p12" : u"/a/much/longer/path/to/the/key.p12",
                                            i % 2 ? u"pw" : u"a-longer-password");
    } catch (...) {
      ::_exit(4);
    }
  }
  int reads = 0, odd = 0;
  for (; reads < 1000; ++reads) {
    std::string text = Utf16ToUtf8(ReadConfigFile(file).Text());
    if (text != long_lines && text != short_lines && ++odd <= 3) ADD_FAILURE() << "read: " << text;
  }
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  EXPECT_EQ(odd, 0) << "of " << reads << " reads";
  std::string left = dir.Read("Firma.cfg");
  EXPECT_TRUE(left.starts_with(long_lines) || left.starts_with(short_lines)) << left;
  ::chmod(dir.Path().c_str(), 0700);
}

// A writer killed between making its temporary file and the rename leaves
// it behind, with the new password in it: the next writer takes it away,
// and nothing else.
TEST(WriteConfigFile, RemovesTheTemporaryFilesOfKilledWriters) {
  TempDir dir;
  dir.Write(".Firma.cfg.Ab12Cd", "FILENAME=/x.p12\r\nPASSWORD=secret\r\n");
  dir.Write(".Firma.cfg.kept", "not one of ours");
  dir.Write("Firma.cfg.XyZ123", "not one of ours");
  WriteConfigFile(dir.Path(), u"/a.p12", u"pw");
  EXPECT_FALSE(fs::exists(dir.Path() + ".Firma.cfg.Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir.Path() + ".Firma.cfg.kept"));
  EXPECT_TRUE(fs::exists(dir.Path() + "Firma.cfg.XyZ123"));
  dir.Write(".Firma.cfg.Ef34Gh", "left again");
  RemoveConfigLeftovers(dir.Path());
  EXPECT_FALSE(fs::exists(dir.Path() + ".Firma.cfg.Ef34Gh"));
  EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

}  // namespace
}  // namespace quelvo::testing
