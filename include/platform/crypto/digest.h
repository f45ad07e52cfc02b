// Message digests (MD5 and the SHA family) over byte strings.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace quelvo {

enum class DigestAlgorithm { MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };

// The raw digest bytes of `data`.
std::string ComputeDigest(DigestAlgorithm algorithm, std::string_view data);

// A digest over data that comes in pieces, so the whole need not be held.
class IncrementalDigest {
 public:
  explicit IncrementalDigest(DigestAlgorithm algorithm);
  ~IncrementalDigest();
  IncrementalDigest(const IncrementalDigest&) = delete;
  IncrementalDigest& operator=(const IncrementalDigest&) = delete;

  void Update(std::string_view data);
  // The raw digest bytes of everything given; the object is spent.
  std::string Final();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A write-only stream that hands what is written to a digest, so that a
// writer of streams can be digested as it writes.
class TDigestStream : public TStream {
 public:
  explicit TDigestStream(IncrementalDigest& digest) : digest_(digest) {}

  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    digest_.Update(std::string_view(static_cast<const char*>(buffer), count));
    written_ += static_cast<std::int64_t>(count);
    return count;
  }
  // Only the position (the count of bytes written) can be asked for.
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return written_; }

 private:
  IncrementalDigest& digest_;
  std::int64_t written_ = 0;
};

}  // namespace quelvo
