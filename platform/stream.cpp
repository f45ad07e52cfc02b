/*
 * Implements the byte streams: TStream's generic helpers built on the virtual Read, Write and
 * Seek, an owning in-memory stream, a read-only view over bytes, and file streams that open a
 * descriptor and reuse THandleStream's POSIX calls. Memory streams keep a position that may pass
 * the end of their data; reads there return 0, and a write first pads the gap. ReadAll uses
 * BytesLeft, which only a regular file can answer, to size its buffer in one allocation.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exception.h"

namespace quelvo {

namespace {

// Moves `position` within bytes held in memory; never before the start.
std::int64_t SeekInMemory(std::size_t& position, std::size_t size, std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = origin == SeekOrigin::Begin     ? 0
                      : origin == SeekOrigin::Current ? static_cast<std::int64_t>(position)
                                                      : static_cast<std::int64_t>(size);
  // A negative target clamps to 0; a target past the end is kept.
  position = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
  return static_cast<std::int64_t>(position);
}

}  // namespace


std::int64_t TStream::Size() {
  std::int64_t here = Position();
  std::int64_t end = Seek(0, SeekOrigin::End);
  // Returns to the earlier position, so measuring the size does not move the stream.
  Seek(here, SeekOrigin::Begin);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::string TStream::ReadAll() {
  // Read straight into a buffer of the known size: growing by doubling
  // would copy a large document several times and touch every page twice.
  std::string out;
  const std::int64_t expected = BytesLeft();
  if (expected > 0) {
    out.resize(static_cast<std::size_t>(expected));
    std::size_t filled = 0;
    while (filled < out.size()) {
      std::size_t n = Read(out.data() + filled, out.size() - filled);
      if (n == 0) break;
      filled += n;
    }
    out.resize(filled);
    // Falling short of the expected size means the end came early; at the full size, the loop
    // below picks up anything written since the size was taken.
    if (filled < static_cast<std::size_t>(expected)) return out;
  }
  char block[65536];
  for (;;) {
    std::size_t n = Read(block, sizeof block);
    if (n == 0) break;
    out.append(block, n);
  }
  return out;
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // A count of 0 copies the whole source from its start.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::int64_t left = count;
  char block[65536];
  while (left > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof block));
    std::size_t got = source.Read(block, want);
    // A source that ends before count bytes raises, after the earlier blocks were already written.
    if (got == 0) throw EReadError("Stream read error");
    WriteBuffer(block, got);
    left -= static_cast<std::int64_t>(got);
  }
  return count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  if (position_ >= data_.size()) return 0;
  std::size_t n = std::min(count, data_.size() - position_);
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  // After a seek past the end, the gap is filled with zero bytes.
  if (position_ > data_.size()) data_.resize(position_);
  std::size_t overlap = std::min(count, data_.size() - position_);
  // Overwrites up to the old end and appends the rest: "abcd" at position 2 with "XYZ" becomes
  // "abXYZ", at position 5.
  data_.replace(position_, overlap, static_cast<const char*>(buffer), count);
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  return SeekInMemory(position_, data_.size(), offset, origin);
}

std::size_t TBytesViewStream::Read(void* buffer, std::size_t count) {
  std::size_t n = position_ < bytes_.size() ? std::min(count, bytes_.size() - position_) : 0;
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::int64_t TBytesViewStream::Seek(std::int64_t offset, SeekOrigin origin) {
  return SeekInMemory(position_, bytes_.size(), offset, origin);
}

std::string TMemoryStream::TakeData() {
  // The position restarts at 0 while the data moves out to the caller.
  position_ = 0;
  return std::move(data_);
}

void TMemoryStream::Clear() {
  std::string().swap(data_);  // gives the memory back, as a cleared memory stream does
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileStream::fmOpenRead);
  // ReadAll sizes its buffer from the file's length.
  data_ = file.ReadAll();
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const {
  TFileStream file(path, TFileStream::fmCreate);
  file.WriteBuffer(data_.data(), data_.size());
}

TFileStream::TFileStream(const std::string& path, Mode mode) : THandleStream(-1) {
  if (mode == fmOpenRead) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
      throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  } else {
    // Creates or empties the file; 0666 is narrowed by the process umask.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
      throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  }
}

// Unlike the plain handle stream, a file stream owns and closes its descriptor.
TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t THandleStream::Read(void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

std::size_t THandleStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::int64_t THandleStream::BytesLeft() {
  struct stat status;
  // Pipes, terminals and sockets have no known size and give -1.
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  // A position past the end, possible after a seek, also gives -1.
  return here < 0 || here > status.st_size ? -1 : status.st_size - here;
}

std::int64_t THandleStream::Seek(std::int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_, offset, whence);
}

}  // namespace quelvo
