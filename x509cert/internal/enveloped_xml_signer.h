// TEnvelopedXmlSigner: the generic enveloped signing of a whole document,
// handed in as a caller's component or as a memory stream, in an engine
// document of its own. TX509Signer::SignXml and SignXmlAnswer run here.
#pragma once

#include <cstddef>
#include <string>

#include "platform/charset.h"
#include "platform/stream.h"
#include "x509cert/signature_setup.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

class TEnvelopedXmlSigner {
 public:
  // `setup` stays the caller's and must outlive this signer.
  explicit TEnvelopedXmlSigner(const TSignatureSetup& setup) : setup_(setup) {}
  TEnvelopedXmlSigner(const TEnvelopedXmlSigner&) = delete;
  TEnvelopedXmlSigner& operator=(const TEnvelopedXmlSigner&) = delete;

  // Signs the document of an active component (an unprefixed XML Signature
  // child of the root is signed afresh); returns the signed document as
  // text, without XML declaration and without white space at either end.
  std::u16string SignXml(TXMLDocument& xml);
  // The same signed document as the bytes of an answer: in `charset`, with
  // numeric character references for what it cannot hold (a name or
  // instruction it cannot hold raises EXMLDocError), or in UTF-8 when
  // `charset` is null. Written straight from the signed tree.
  std::string SignXmlAnswer(TXMLDocument& xml, const SingleByteCharset* charset);
  // Signs the document held in `Ms` (from its start); the signature is
  // written with the XML Signature namespace as default namespace.
  std::u16string SignXml(TMemoryStream& Ms);

 private:
  // SignXml up to the signature saved into the document; returns the size
  // of the document's text, to reserve room for the answer.
  std::size_t SignComponentDocument(TXMLDocument& xml);
  // The signed document's canonical bytes read back through the component,
  // as its text (the form a document with a document type takes).
  std::u16string ComponentTextOfSigned(TXMLDocument& xml);
  // SignXmlAnswer, with the engine's own error for what the code page
  // cannot hold.
  std::string SignedAnswerBytes(TXMLDocument& xml, const SingleByteCharset* charset);

  const TSignatureSetup& setup_;
  TElXMLDOMDocument document_;
};

}  // namespace quelvo
