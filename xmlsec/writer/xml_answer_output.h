// An output that turns the writer's text into the bytes of an answer as it
// comes: every line break CR LF, then a single-byte code page (with
// character references for what it cannot hold) or UTF-8.
#pragma once

#include <optional>
#include <string>

#include "platform/charset.h"
#include "xmlsec/writer/character_references.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {

class TElXMLAnswerOutput : public TElXMLLinesOutput {
 public:
  // `charset` null: UTF-8. `expectedSize` (bytes) is reserved up front.
  TElXMLAnswerOutput(const SingleByteCharset* charset, std::size_t expectedSize);

  void Spill() override;
  void Finish() override;
  std::string& Bytes() { return bytes_; }

 private:
  void EncodeLines();

  std::string bytes_;
  std::optional<TCharacterReferenceEncoder> encoder_;
  std::u16string units_;  // a block of lines for the encoder
};

}  // namespace quelvo
