// TSoapSigner: WS-Security signing of a SOAP message over its Body
// (TX509Signer::SignSoap), in an engine document and message model of its
// own.
#pragma once

#include <string>

#include "x509cert/signature_setup.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/soap/soap_message.h"

namespace quelvo {

class TSoapSigner {
 public:
  // `setup` stays the caller's and must outlive this signer.
  explicit TSoapSigner(const TSignatureSetup& setup) : setup_(setup) {}
  TSoapSigner(const TSoapSigner&) = delete;
  TSoapSigner& operator=(const TSoapSigner&) = delete;

  // Signs the SOAP message in `xml` with a WS-Security signature over its
  // Body by the certificate of the setup's key information (carried in a
  // binary security token); `xml` then holds the signed message in
  // canonical form with comments, and its text (every line followed by
  // CR LF) is returned.
  std::u16string SignSoap(TXMLDocument& xml);

 private:
  const TSignatureSetup& setup_;
  TElXMLDOMDocument document_;
  TElXMLSOAPMessage message_;  // over document_
};

}  // namespace quelvo
