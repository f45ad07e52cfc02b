// The CGI response: status, content type and content bytes, written once as
// the header block and the body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/charset.h"
#include "platform/stream.h"

namespace quelvo {

// Written after Content-Type in every answer's header block: a browser runs
// no script from an answer and does not guess another type for it, so a
// signed document or an error page can never act as a page of this origin.
inline constexpr std::string_view kNoScriptHeaderLines =
    "Content-Security-Policy: sandbox\r\nX-Content-Type-Options: nosniff\r\n";

class TWebResponse {
 public:
  // The header block is written only when the request named a protocol.
  explicit TWebResponse(std::u16string_view request_protocol_version);

  int StatusCode = 200;
  std::u16string ReasonString = u"OK";
  std::u16string ContentType = u"text/html";
  // Further header lines ("Name: value"), written after Content-Length in
  // this order. Values come from the program, never from the client as is.
  std::vector<std::pair<std::string, std::string>> CustomHeaders;

  // Text to bytes: UTF-8 when the content type names charset UTF-8, else the
  // ANSI code page with "?" for what it cannot hold.
  void SetContent(std::u16string_view text);
  // The charset SetContent writes in for the present content type; null for
  // UTF-8.
  const SingleByteCharset* ContentCharset() const;
  // Takes content already in ContentCharset(), as it is.
  void SetContentBytes(std::string bytes) { content_ = std::move(bytes); }
  const std::string& Content() const { return content_; }
  std::size_t ContentLength() const { return content_.size(); }
  // "1.0" when the request named none; never written.
  const std::u16string& ProtocolVersion() const { return protocol_version_; }

  bool Sent() const { return sent_; }
  // Writes the header block (when the request had a protocol version) and
  // the content, once; later calls write nothing.
  void SendResponse(TStream& out);
  // The header block alone, as SendResponse writes it.
  std::string HeaderBlock() const;

 private:
  bool write_headers_;
  std::u16string protocol_version_;
  std::string content_;
  bool sent_ = false;
};

}  // namespace quelvo
