#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/stream.h"

namespace quelvo {
namespace {

// A document of a few hundred kilobytes, larger than one read block.
std::string Document() {
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i) bytes += "<Item n=\"" + std::to_string(i) + "\"/>\n";
  return bytes;
}

// ReadAll gives the rest of the stream from where it stands, whether the
// stream knows its size (a file, memory) or not (a pipe).
TEST(Stream, ReadAllReadsTheRestFromAnySource) {
  const std::string bytes = Document();
  const std::string path = ::testing::TempDir() + "/stream_read_all.xml";
  {
    TFileStream file(path, TFileStream::fmCreate);
    file.WriteBytes(bytes);
  }
  {
    TFileStream file(path, TFileStream::fmOpenRead);
    EXPECT_EQ(file.BytesLeft(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(file.ReadAll(), bytes);
    EXPECT_EQ(file.ReadAll(), "");
  }
  {
    TFileStream file(path, TFileStream::fmOpenRead);
    file.SetPosition(1000);
    EXPECT_EQ(file.ReadAll(), bytes.substr(1000));
  }
  {
    TMemoryStream memory(bytes);
    memory.SetPosition(7);
    EXPECT_EQ(memory.ReadAll(), bytes.substr(7));
    TBytesViewStream view(bytes);
    EXPECT_EQ(view.ReadAll(), bytes);
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    THandleStream out(fds[1]);
    out.WriteBytes(bytes);
    ::close(fds[1]);
  });
  THandleStream in(fds[0]);
  EXPECT_EQ(in.BytesLeft(), -1);
  EXPECT_EQ(in.ReadAll(), bytes);
  writer.join();
  ::close(fds[0]);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quelvo
