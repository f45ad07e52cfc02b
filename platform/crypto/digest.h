// Message digests (MD5 and the SHA family) over byte strings.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace quelvo
