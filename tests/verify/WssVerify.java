// Independent check of WS-Security signed SOAP messages with Apache WSS4J.
// Usage: java WssVerify CA_PEM FILE...  Processes the Security header of each
// message with a trust store that holds the CA certificate; a message passes
// when WSS4J reports exactly one verified signature, by a certificate it
// trusts, and that signature covers the SOAP Body.
// Prints "OK path" or "FAIL path: reason" per file; the exit status is 1 when
// any file failed.
import java.io.File;
import java.io.FileInputStream;
import java.io.InputStream;
import java.security.KeyStore;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.util.List;
import javax.xml.parsers.DocumentBuilderFactory;
import org.apache.ws.security.WSConstants;
import org.apache.ws.security.WSDataRef;
import org.apache.ws.security.WSSecurityEngine;
import org.apache.ws.security.WSSecurityEngineResult;
import org.apache.ws.security.components.crypto.Merlin;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

public final class WssVerify {
  private static Element body(Document document) {
    for (Node n = document.getDocumentElement().getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element && "Body".equals(n.getLocalName())) return (Element) n;
    }
    return null;
  }

  private static String check(File file, Merlin crypto) throws Exception {
    DocumentBuilderFactory builders = DocumentBuilderFactory.newInstance();
    builders.setNamespaceAware(true);
    Document document = builders.newDocumentBuilder().parse(file);
    List<WSSecurityEngineResult> results =
        new WSSecurityEngine().processSecurityHeader(document, null, null, crypto);
    if (results == null) return "no Security header";
    int signatures = 0;
    boolean bodySigned = false;
    for (WSSecurityEngineResult result : results) {
      if (((Integer) result.get(WSSecurityEngineResult.TAG_ACTION)) != WSConstants.SIGN) continue;
      signatures++;
      if (!Boolean.TRUE.equals(result.get(WSSecurityEngineResult.TAG_VALIDATED_TOKEN))
          && result.get(WSSecurityEngineResult.TAG_X509_CERTIFICATE) == null) {
        return "signature without a validated certificate";
      }
      @SuppressWarnings("unchecked")
      List<WSDataRef> refs = (List<WSDataRef>) result.get(WSSecurityEngineResult.TAG_DATA_REF_URIS);
      if (refs == null) continue;
      for (WSDataRef ref : refs) {
        if (ref.getProtectedElement() == body(document)) bodySigned = true;
      }
    }
    if (signatures != 1) return signatures + " signatures verified, expected 1";
    if (!bodySigned) return "the signature does not cover the Body";
    return null;
  }

  public static void main(String[] args) throws Exception {
    KeyStore trust = KeyStore.getInstance("PKCS12");
    trust.load(null, null);
    try (InputStream in = new FileInputStream(args[0])) {
      X509Certificate ca = (X509Certificate) CertificateFactory.getInstance("X.509").generateCertificate(in);
      trust.setCertificateEntry("ca", ca);
    }
    Merlin crypto = new Merlin();
    crypto.setTrustStore(trust);
    boolean allGood = true;
    for (int i = 1; i < args.length; i++) {
      String problem;
      try {
        problem = check(new File(args[i]), crypto);
      } catch (Exception e) {
        problem = e.toString();
      }
      if (problem == null) {
        System.out.println("OK " + args[i]);
      } else {
        allGood = false;
        System.out.println("FAIL " + args[i] + ": " + problem);
      }
    }
    System.exit(allGood ? 0 : 1);
  }
}
