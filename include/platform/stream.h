// Byte streams: the abstract stream, an in-memory stream and a file stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

enum class SeekOrigin { Begin, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to `count` bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes `count` bytes; returns how many were written.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
  std::int64_t Size();

  // Like Read/Write, but raise EReadError/EWriteError when not everything moved.
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);
  void WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }
  // Everything from the current position to the end.
  std::string ReadAll();
  // How many bytes reading to the end would give, when the stream knows
  // without reading (a file, memory); -1 otherwise. A hint: the end may move.
  virtual std::int64_t BytesLeft() { return -1; }
  // Copies `count` bytes (0: everything to the end) from `source`; returns the count copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t BytesLeft() override { return position_ < data_.size() ? static_cast<std::int64_t>(data_.size() - position_) : 0; }

  const std::string& Data() const { return data_; }
  std::string& Data() { return data_; }
  std::string TakeData();
  void Clear();
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  std::string data_;
  std::size_t position_ = 0;
};

// Reads bytes that belong to someone else, without copying them; they must
// outlive the stream. Writing is refused (0 bytes written).
class TBytesViewStream : public TStream {
 public:
  explicit TBytesViewStream(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void*, std::size_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t BytesLeft() override { return position_ < bytes_.size() ? static_cast<std::int64_t>(bytes_.size() - position_) : 0; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// A stream over an open file descriptor that it does not own (standard input
// and output).
class THandleStream : public TStream {
 public:
  explicit THandleStream(int fd) : fd_(fd) {}

  // Retries interrupted calls; a failed read counts as the end (0).
  std::size_t Read(void* buffer, std::size_t count) override;
  // Writes until done or the descriptor refuses; returns the count written.
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  // What is left of a regular file; -1 for pipes, sockets and terminals.
  std::int64_t BytesLeft() override;

 protected:
  int fd_;
};

// A stream over a file that it opens and closes.
class TFileStream : public THandleStream {
 public:
  enum Mode { fmOpenRead, fmCreate };
  // Raises EFOpenError "Cannot open file "%s". %s" or EFCreateError
  // "Cannot create file "%s". %s" with the system's error text.
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
};

}  // namespace quelvo
