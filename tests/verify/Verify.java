// Independent check of enveloped XML signatures with the JDK's XML signature API.
// Usage: java Verify FILE...  Verifies, in each file, the last Signature element
// (XML Signature namespace) that is a child of the document element, taking the
// key from its X509Data certificate. Prints "OK path" or "FAIL path: reason" per
// file; the exit status is 1 when any file failed.
import java.io.File;
import java.security.Key;
import java.security.cert.X509Certificate;
import java.util.List;
import javax.xml.crypto.AlgorithmMethod;
import javax.xml.crypto.KeySelector;
import javax.xml.crypto.KeySelectorException;
import javax.xml.crypto.KeySelectorResult;
import javax.xml.crypto.XMLCryptoContext;
import javax.xml.crypto.XMLStructure;
import javax.xml.crypto.dsig.Reference;
import javax.xml.crypto.dsig.XMLSignature;
import javax.xml.crypto.dsig.XMLSignatureFactory;
import javax.xml.crypto.dsig.dom.DOMValidateContext;
import javax.xml.crypto.dsig.keyinfo.KeyInfo;
import javax.xml.crypto.dsig.keyinfo.X509Data;
import javax.xml.parsers.DocumentBuilderFactory;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

public final class Verify {
  private static final String DSIG = XMLSignature.XMLNS;

  // The key of the first certificate found in the signature's X509Data.
  private static final class CertificateKeySelector extends KeySelector {
    @Override
    public KeySelectorResult select(KeyInfo keyInfo, Purpose purpose, AlgorithmMethod method,
                                    XMLCryptoContext context) throws KeySelectorException {
      if (keyInfo == null) throw new KeySelectorException("no KeyInfo");
      for (Object item : keyInfo.getContent()) {
        if (!(item instanceof X509Data)) continue;
        for (Object entry : ((X509Data) item).getContent()) {
          if (entry instanceof X509Certificate) {
            final Key key = ((X509Certificate) entry).getPublicKey();
            return () -> key;
          }
        }
      }
      throw new KeySelectorException("no X509Certificate in KeyInfo");
    }
  }

  private static Element lastRootSignature(Document document) {
    Element found = null;
    for (Node n = document.getDocumentElement().getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element && DSIG.equals(n.getNamespaceURI())
          && "Signature".equals(n.getLocalName())) {
        found = (Element) n;
      }
    }
    return found;
  }

  private static String check(File file) throws Exception {
    DocumentBuilderFactory builders = DocumentBuilderFactory.newInstance();
    builders.setNamespaceAware(true);
    Document document = builders.newDocumentBuilder().parse(file);
    Element signature = lastRootSignature(document);
    if (signature == null) return "no Signature element under the document element";
    DOMValidateContext context = new DOMValidateContext(new CertificateKeySelector(), signature);
    // SHA-1 is the protocol's algorithm; the JDK refuses it under secure validation.
    context.setProperty("org.jcp.xml.dsig.secureValidation", Boolean.FALSE);
    XMLSignature xmlSignature = XMLSignatureFactory.getInstance("DOM").unmarshalXMLSignature(context);
    if (xmlSignature.validate(context)) return null;
    StringBuilder why = new StringBuilder("invalid");
    if (!xmlSignature.getSignatureValue().validate(context)) why.append(" signature value");
    for (Object r : xmlSignature.getSignedInfo().getReferences()) {
      Reference reference = (Reference) r;
      if (!reference.validate(context)) why.append(" digest of reference URI=\"" + reference.getURI() + "\"");
    }
    return why.toString();
  }

  public static void main(String[] args) {
    boolean allGood = true;
    for (String path : args) {
      String problem;
      try {
        problem = check(new File(path));
      } catch (Exception e) {
        problem = e.toString();
      }
      if (problem == null) {
        System.out.println("OK " + path);
      } else {
        allGood = false;
        System.out.println("FAIL " + path + ": " + problem);
      }
    }
    System.exit(allGood ? 0 : 1);
  }
}
