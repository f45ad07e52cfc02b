// RSASSA-PKCS1-v1_5 over data written in pieces: a stream whose bytes are
// hashed as they come, so a large text is signed without being held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/crypto/digest.h"
#include "platform/crypto/private_key.h"
#include "platform/stream.h"

namespace quelvo {

class RsaPkcs1SigningStream : public TStream {
 public:
  // Raises quelvo::Exception when `key` is not an RSA key. The key must
  // outlive the stream.
  RsaPkcs1SigningStream(const PrivateKey& key, DigestAlgorithm algorithm);
  ~RsaPkcs1SigningStream() override;
  RsaPkcs1SigningStream(const RsaPkcs1SigningStream&) = delete;
  RsaPkcs1SigningStream& operator=(const RsaPkcs1SigningStream&) = delete;

  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Only the position (the count of bytes written) can be asked for.
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return written_; }

  // The signature bytes of everything written; the stream is spent.
  std::string Final();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  std::int64_t written_ = 0;
};

}  // namespace quelvo
