// Independent enveloped XML signatures made with the JDK's XML signature API,
// for checking the engine's verifier against a signer other than its own.
// Usage: java Sign P12 PASSWORD MODE IN OUT
//   exclusive-sha256  URI "", enveloped + exclusive c14n with the prefix list
//                     "#default xsi", RSA-SHA256, SHA-256
//   id-sha512         URI "#" + the Id attribute of the document element's
//                     first child element, Canonical XML 1.1, RSA-SHA512,
//                     SHA-512
// The Signature element becomes the document element's last child, with the
// signing certificate in X509Data.
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import javax.xml.crypto.dsig.CanonicalizationMethod;
import javax.xml.crypto.dsig.DigestMethod;
import javax.xml.crypto.dsig.Reference;
import javax.xml.crypto.dsig.SignatureMethod;
import javax.xml.crypto.dsig.SignedInfo;
import javax.xml.crypto.dsig.Transform;
import javax.xml.crypto.dsig.XMLSignatureFactory;
import javax.xml.crypto.dsig.dom.DOMSignContext;
import javax.xml.crypto.dsig.keyinfo.KeyInfo;
import javax.xml.crypto.dsig.keyinfo.KeyInfoFactory;
import javax.xml.crypto.dsig.spec.C14NMethodParameterSpec;
import javax.xml.crypto.dsig.spec.ExcC14NParameterSpec;
import javax.xml.crypto.dsig.spec.TransformParameterSpec;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

public final class Sign {
  public static void main(String[] args) throws Exception {
    KeyStore store = KeyStore.getInstance("PKCS12");
    try (FileInputStream in = new FileInputStream(args[0])) {
      store.load(in, args[1].toCharArray());
    }
    String alias = Collections.list(store.aliases()).get(0);
    PrivateKey key = (PrivateKey) store.getKey(alias, args[1].toCharArray());
    X509Certificate certificate = (X509Certificate) store.getCertificate(alias);
    String mode = args[2];

    DocumentBuilderFactory builders = DocumentBuilderFactory.newInstance();
    builders.setNamespaceAware(true);
    Document document = builders.newDocumentBuilder().parse(new File(args[3]));
    Element root = document.getDocumentElement();

    XMLSignatureFactory factory = XMLSignatureFactory.getInstance("DOM");
    List<Transform> transforms = new ArrayList<>();
    String uri;
    String c14n;
    C14NMethodParameterSpec c14nSpec = null;
    String digest;
    String method;
    if (mode.equals("exclusive-sha256")) {
      uri = "";
      List<String> prefixes = List.of("#default", "xsi");
      transforms.add(factory.newTransform(Transform.ENVELOPED, (TransformParameterSpec) null));
      transforms.add(factory.newTransform(CanonicalizationMethod.EXCLUSIVE, new ExcC14NParameterSpec(prefixes)));
      c14n = CanonicalizationMethod.EXCLUSIVE;
      c14nSpec = new ExcC14NParameterSpec(prefixes);
      digest = DigestMethod.SHA256;
      method = SignatureMethod.RSA_SHA256;
    } else if (mode.equals("id-sha512")) {
      Element target = null;
      for (Node n = root.getFirstChild(); n != null && target == null; n = n.getNextSibling())
        if (n instanceof Element) target = (Element) n;
      target.setIdAttributeNS(null, "Id", true);
      uri = "#" + target.getAttribute("Id");
      transforms.add(factory.newTransform(CanonicalizationMethod.INCLUSIVE_11, (TransformParameterSpec) null));
      c14n = CanonicalizationMethod.INCLUSIVE_11;
      digest = DigestMethod.SHA512;
      method = SignatureMethod.RSA_SHA512;
    } else {
      throw new IllegalArgumentException("unknown mode " + mode);
    }
    Reference reference = factory.newReference(uri, factory.newDigestMethod(digest, null), transforms, null, null);
    SignedInfo signedInfo = factory.newSignedInfo(factory.newCanonicalizationMethod(c14n, c14nSpec),
        factory.newSignatureMethod(method, null), Collections.singletonList(reference));
    KeyInfoFactory keys = factory.getKeyInfoFactory();
    KeyInfo keyInfo = keys.newKeyInfo(Collections.singletonList(keys.newX509Data(List.of(certificate))));
    DOMSignContext context = new DOMSignContext(key, root);
    context.setDefaultNamespacePrefix("ds");
    factory.newXMLSignature(signedInfo, keyInfo).sign(context);

    try (FileOutputStream out = new FileOutputStream(args[4])) {
      TransformerFactory.newInstance().newTransformer().transform(new DOMSource(document), new StreamResult(out));
    }
  }
}
