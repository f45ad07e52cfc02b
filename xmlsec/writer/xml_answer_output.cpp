#include "xmlsec/writer/xml_answer_output.h"

#include "platform/unicode.h"

namespace quelvo {

TElXMLAnswerOutput::TElXMLAnswerOutput(const SingleByteCharset* charset, std::size_t expectedSize) {
  bytes_.reserve(expectedSize);
  if (charset) encoder_.emplace(*charset, bytes_);
}

// The lines output keeps a surrogate pair together, so each block of lines
// is whole characters.
void TElXMLAnswerOutput::EncodeLines() {
  std::u16string& lines = Lines();
  if (encoder_) encoder_->Write(lines);
  else AppendUtf16AsUtf8(bytes_, lines);
  lines.clear();
}

void TElXMLAnswerOutput::Spill() {
  TElXMLLinesOutput::Spill();
  EncodeLines();
}

void TElXMLAnswerOutput::Finish() {
  TElXMLLinesOutput::Finish();
  EncodeLines();
  if (encoder_) encoder_->Finish();
}

}  // namespace quelvo
