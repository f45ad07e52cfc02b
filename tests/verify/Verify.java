// Independent check of XML signatures with the JDK's XML signature API.
// Usage: java Verify FILE...  Verifies, in each file, the last Signature element
// (XML Signature namespace) that is a child of the document element, taking the
// key from its X509Data certificate.
// Usage: java Verify --wss FILE...  Verifies, in each SOAP message, the last
// Signature element in a WS-Security header block, with wsu:Id (and plain Id)
// attributes as ids, taking the key from the binary security token that its
// security token reference names.
// Prints "OK path" or "FAIL path: reason" per file; the exit status is 1 when
// any file failed.
import java.io.ByteArrayInputStream;
import java.io.File;
import java.security.Key;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.util.ArrayList;
import java.util.Base64;
import java.util.List;
import javax.xml.crypto.AlgorithmMethod;
import javax.xml.crypto.KeySelector;
import javax.xml.crypto.KeySelectorException;
import javax.xml.crypto.KeySelectorResult;
import javax.xml.crypto.XMLCryptoContext;
import javax.xml.crypto.XMLStructure;
import javax.xml.crypto.dom.DOMStructure;
import javax.xml.crypto.dsig.Reference;
import javax.xml.crypto.dsig.XMLSignature;
import javax.xml.crypto.dsig.XMLSignatureFactory;
import javax.xml.crypto.dsig.dom.DOMValidateContext;
import javax.xml.crypto.dsig.keyinfo.KeyInfo;
import javax.xml.crypto.dsig.keyinfo.X509Data;
import javax.xml.parsers.DocumentBuilderFactory;
import org.w3c.dom.Document;
import org.w3c.dom.Attr;
import org.w3c.dom.Element;
import org.w3c.dom.NamedNodeMap;
import org.w3c.dom.Node;

public final class Verify {
  private static final String DSIG = XMLSignature.XMLNS;
  private static final String WSSE =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
  private static final String WSU =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
  private static final String X509V3 =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";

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

  // The key of the X.509 binary security token named by the signature's
  // SecurityTokenReference.
  private static final class TokenReferenceKeySelector extends KeySelector {
    private final Document document;

    TokenReferenceKeySelector(Document document) {
      this.document = document;
    }

    @Override
    public KeySelectorResult select(KeyInfo keyInfo, Purpose purpose, AlgorithmMethod method,
                                    XMLCryptoContext context) throws KeySelectorException {
      if (keyInfo == null) throw new KeySelectorException("no KeyInfo");
      for (Object item : keyInfo.getContent()) {
        if (item instanceof X509Data) throw new KeySelectorException("X509Data in KeyInfo");
        if (!(item instanceof DOMStructure)) continue;
        Node str = ((DOMStructure) item).getNode();
        if (!WSSE.equals(str.getNamespaceURI()) || !"SecurityTokenReference".equals(str.getLocalName())) continue;
        for (Node n = str.getFirstChild(); n != null; n = n.getNextSibling()) {
          if (!(n instanceof Element) || !"Reference".equals(n.getLocalName())) continue;
          String uri = ((Element) n).getAttribute("URI");
          if (!uri.startsWith("#")) throw new KeySelectorException("token reference URI " + uri);
          Element token = document.getElementById(uri.substring(1));
          if (token == null || !WSSE.equals(token.getNamespaceURI())
              || !"BinarySecurityToken".equals(token.getLocalName())
              || !X509V3.equals(token.getAttribute("ValueType"))) {
            throw new KeySelectorException("no X.509 BinarySecurityToken with id " + uri);
          }
          try {
            byte[] der = Base64.getMimeDecoder().decode(token.getTextContent());
            final Key key = CertificateFactory.getInstance("X.509")
                .generateCertificate(new ByteArrayInputStream(der)).getPublicKey();
            return () -> key;
          } catch (Exception e) {
            throw new KeySelectorException(e);
          }
        }
      }
      throw new KeySelectorException("no SecurityTokenReference in KeyInfo");
    }
  }

  // Marks wsu:Id and unqualified Id attributes as ids, as a WS-Security
  // processor does.
  private static void markIds(Element element) {
    NamedNodeMap attributes = element.getAttributes();
    for (int i = 0; i < attributes.getLength(); i++) {
      Attr attr = (Attr) attributes.item(i);
      boolean wsuId = WSU.equals(attr.getNamespaceURI()) && "Id".equals(attr.getLocalName());
      boolean plainId = attr.getNamespaceURI() == null && "Id".equals(attr.getLocalName());
      if (wsuId || plainId) element.setIdAttributeNode(attr, true);
    }
    for (Node n = element.getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element) markIds((Element) n);
    }
  }

  // The last Signature inside a wsse:Security block of the message's Header.
  private static Element lastSecuritySignature(Document document) {
    Element found = null;
    for (Node header = document.getDocumentElement().getFirstChild(); header != null;
         header = header.getNextSibling()) {
      if (!(header instanceof Element) || !"Header".equals(header.getLocalName())) continue;
      for (Node block = header.getFirstChild(); block != null; block = block.getNextSibling()) {
        if (!(block instanceof Element) || !WSSE.equals(block.getNamespaceURI())
            || !"Security".equals(block.getLocalName())) continue;
        for (Node n = block.getFirstChild(); n != null; n = n.getNextSibling()) {
          if (n instanceof Element && DSIG.equals(n.getNamespaceURI()) && "Signature".equals(n.getLocalName())) {
            found = (Element) n;
          }
        }
      }
    }
    return found;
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

  private static String check(File file, boolean wss) throws Exception {
    DocumentBuilderFactory builders = DocumentBuilderFactory.newInstance();
    builders.setNamespaceAware(true);
    Document document = builders.newDocumentBuilder().parse(file);
    Element signature;
    KeySelector keys;
    if (wss) {
      markIds(document.getDocumentElement());
      signature = lastSecuritySignature(document);
      if (signature == null) return "no Signature element in a wsse:Security header block";
      keys = new TokenReferenceKeySelector(document);
    } else {
      signature = lastRootSignature(document);
      if (signature == null) return "no Signature element under the document element";
      keys = new CertificateKeySelector();
    }
    DOMValidateContext context = new DOMValidateContext(keys, signature);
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
    List<String> paths = new ArrayList<>(List.of(args));
    boolean wss = !paths.isEmpty() && paths.get(0).equals("--wss");
    if (wss) paths.remove(0);
    for (String path : paths) {
      String problem;
      try {
        problem = check(new File(path), wss);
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
