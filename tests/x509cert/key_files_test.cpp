// Company key files: which names may be keys, how a key file is written,
// listed and removed, and the certificate cache holding several keys.
#include "x509cert/key_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "x509cert/certificate_cache.h"

namespace quelvo::testing {
namespace {

namespace fs = std::filesystem;

// A fresh directory, removed with what it holds.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quelvo-keys-XXXXXX").string();
    // mkdtemp replaces the XXXXXX and creates the directory. The trailing "/" lets names be
    // appended directly.
    path_ = std::string(::mkdtemp(pattern.data())) + "/";
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

mode_t ModeOf(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask keeps only the permission bits, dropping the file type.
  return info.st_mode & 07777;
}

// Names of 1 to 64 characters are accepted; a 65-character name is refused. Dots, slashes,
// backslashes, spaces, line breaks and non-ASCII letters are refused too.
TEST(IsKeyName, OnlyPlainNamesOfOneToSixtyFourCharacters) {
  for (const char* good : {"a", "acme", "ACME_2-b", "0123456789012345678901234567890123456789012345678901234567890123"})
    EXPECT_TRUE(IsKeyName(good)) << good;
  for (const char* bad : {"", "..", ".", "a/b", "../Firma", "a.cfg", "a b", "a\\b", "ñandú", "a\nb",
                          "01234567890123456789012345678901234567890123456789012345678901234"})
    EXPECT_FALSE(IsKeyName(bad)) << bad;
}

TEST(KeyFiles, WrittenPrivatelyListedByNameAndRemoved) {
  TempDir dir;
  // A missing keys directory gives an empty list, not an error.
  EXPECT_TRUE(KeyNames(dir.Path()).empty());  // no keys directory yet
  WriteKeyFile(dir.Path(), "beta", u"/b.p12", u"pw-b");
  WriteKeyFile(dir.Path(), "acme", u"/a.p12", u"pw-a");
  // Writing a name again replaces the file's content.
  WriteKeyFile(dir.Path(), "acme", u"/a2.p12", u"pw-a2");
  // The keys directory is readable by its owner only, and so is each key file.
  EXPECT_EQ(ModeOf(dir.Path() + "keys"), 0700u);
  EXPECT_EQ(ModeOf(KeyFilePath(dir.Path(), "acme")), 0600u);
  // The format is FILENAME then PASSWORD, each line ending in CRLF.
  EXPECT_EQ(dir.Read("keys/acme.cfg"), "FILENAME=/a2.p12\r\nPASSWORD=pw-a2\r\n");
  // Files that are no key files are passed over.
  dir.Write("keys/not a key.cfg", "");
  dir.Write("keys/notes.txt", "");
  fs::create_directory(dir.Path() + "keys/dir.cfg");
  // The names come back sorted, without the .cfg extension.
  EXPECT_EQ(KeyNames(dir.Path()), (std::vector<std::string>{"acme", "beta"}));
  EXPECT_TRUE(RemoveKeyFile(dir.Path(), "acme"));
  // Removal returns false when the file is already gone.
  EXPECT_FALSE(RemoveKeyFile(dir.Path(), "acme"));
  EXPECT_EQ(KeyNames(dir.Path()), (std::vector<std::string>{"beta"}));
}

TEST(CertificateCache, KeepsOneLoadPerFileAndForgetsAChangedOne) {
  TempDir dir;
  dir.Write("a.p12", "a");
  dir.Write("b.p12", "b");
  // The stores are empty; only pointer identity is compared.
  auto a = std::make_shared<TX509Certificate>(CertificateStore{});
  auto b = std::make_shared<TX509Certificate>(CertificateStore{});
  TCertificateCache cache;
  std::optional<TPfxFileState> state_a = TPfxFileState::Of(dir.Path() + "a.p12", u"pa");
  std::optional<TPfxFileState> state_b = TPfxFileState::Of(dir.Path() + "b.p12", u"pb");
  ASSERT_TRUE(state_a && state_b);
  cache.Store(*state_a, a);
  cache.Store(*state_b, b);
  EXPECT_EQ(cache.Find(*state_a), a);
  EXPECT_EQ(cache.Find(*state_b), b);
  TPfxFileState other_password = *state_a;
  other_password.password = u"other";
  // The password is part of the key, so the same file with another password misses.
  EXPECT_EQ(cache.Find(other_password), nullptr);
  dir.Write("a.p12", "changed");
  // Rewriting the file changes its state, so the old entry misses while the other file's entry is
  // still found.
  EXPECT_EQ(cache.Find(*TPfxFileState::Of(dir.Path() + "a.p12", u"pa")), nullptr);
  EXPECT_EQ(cache.Find(*state_b), b);
}

}  // namespace
}  // namespace quelvo::testing
