#include "xmlsec/writer/xml_answer_output.h"

#include "xmlsec/dom/xml_utf8_scan.h"

namespace quelvo {

TElXMLAnswerOutput::TElXMLAnswerOutput(const SingleByteCharset* charset, std::size_t expectedSize) {
  bytes_.reserve(expectedSize);
  if (charset) encoder_.emplace(*charset, bytes_);
}

// The lines output keeps a surrogate pair together, so each block of lines
// is whole characters, in UTF-8 without a surrogate alone: a UTF-8 answer
// takes them as they are.
void TElXMLAnswerOutput::EncodeLines() {
  std::string& lines = Lines();
  if (encoder_) {
    units_.clear();
    AppendWindowTextAsUtf16(units_, lines);
    encoder_->Write(units_);
  } else {
    bytes_.append(lines);
  }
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
