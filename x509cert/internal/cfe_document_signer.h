// TCFEDocumentSigner: the signing of the Uruguayan tax authority's CFE
// documents and submission envelopes as single documents (TX509Signer's
// SignXmlEFact and SignXmlDGI), in an engine document of its own; and
// SignCFEElement, the one CFE signature that this and the envelope signer
// share.
#pragma once

#include <functional>
#include <string>

#include "platform/date_time.h"
#include "x509cert/signature_setup.h"
#include "x509cert/signed_cfe.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

class TCFEDocumentSigner {
 public:
  // `setup` stays the caller's and must outlive this signer.
  explicit TCFEDocumentSigner(const TSignatureSetup& setup) : setup_(setup) {}
  TCFEDocumentSigner(const TCFEDocumentSigner&) = delete;
  TCFEDocumentSigner& operator=(const TCFEDocumentSigner&) = delete;

  // Stamps "TmstFirma" into the document-type element unless the root's
  // first element is "Caratula", signs the last "CFE" child of the root (or
  // the root) and returns the signed document as one line without
  // declaration. A document already signed at its root comes back as the
  // component's text, unchanged. `xml` holds the signed document afterwards.
  std::u16string SignXmlEFact(TXMLDocument& xml);
  // TX509Signer::SignXmlEFactText: the same text and the DigestValue of the
  // signed CFE (SignedCfeDigestValue); the component is left released, or
  // as it was.
  TSignedCFE SignXmlEFactText(TXMLDocument& xml);
  // Flattens the document (no tabs or line breaks), signs its root and
  // returns the canonical signed document as one line without declaration.
  std::u16string SignXmlDGI(TXMLDocument& xml);

  // The time of the "TmstFirma" stamp, in UTC.
  std::function<CivilTime()> UtcClock = NowUtc;

 private:
  // The last child of the root named exactly "CFE", else the root.
  static TElXMLDOMElement* FindCFENode(const TElXMLDOMDocument& document);
  // Stamps and signs the CFE of the document loaded into document_ and
  // returns the signed document in the plain form.
  std::u16string SignLoadedEFact();
  // Signs `node` of the document and returns the document in the `output`
  // form.
  std::u16string SignNode(TElXMLDOMElement* node, TElXMLCanonicalizationMethod output);

  const TSignatureSetup& setup_;
  TElXMLDOMDocument document_;
};

// Signs `node` of an engine document as SignXmlEFact signs a CFE, with
// `setup`: one reference with URI "" over `node` and the enveloped-signature
// transform, the unprefixed Signature as `node`'s last element child, its
// base64 values unbroken. Returns the Signature element. Changes nothing of
// `setup`, so separate documents may be signed from several threads.
TElXMLDOMElement* SignCFEElement(const TSignatureSetup& setup, TElXMLDOMElement* node);

}  // namespace quelvo
