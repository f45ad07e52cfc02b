// Takes the signed CFE out of a submission envelope, as the tax authority
// checks them: each child element of the document element whose local name is
// CFE (or the CFE inside a CFE_Adenda child) and that holds an XML Signature
// becomes a document of its own, with the namespace declarations in scope at
// it.
// Usage: java ExtractCfe ENVELOPE OUTDIR  Writes OUTDIR/cfe-N.xml (N from 1)
// and prints each path.
import java.io.File;
import javax.xml.XMLConstants;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.transform.OutputKeys;
import javax.xml.transform.Transformer;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;
import org.w3c.dom.Attr;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NamedNodeMap;
import org.w3c.dom.Node;

public final class ExtractCfe {
  private static final String DSIG = "http://www.w3.org/2000/09/xmldsig#";

  private static boolean hasSignature(Element element) {
    for (Node n = element.getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element && DSIG.equals(n.getNamespaceURI()) && "Signature".equals(n.getLocalName())) {
        return true;
      }
    }
    return false;
  }

  // Copies onto `copy` the declarations of the ancestors of `original` that
  // nothing nearer redeclares.
  private static void addInScopeDeclarations(Element original, Element copy) {
    for (Node a = original.getParentNode(); a instanceof Element; a = a.getParentNode()) {
      NamedNodeMap attributes = a.getAttributes();
      for (int i = 0; i < attributes.getLength(); i++) {
        Attr attr = (Attr) attributes.item(i);
        if (!XMLConstants.XMLNS_ATTRIBUTE_NS_URI.equals(attr.getNamespaceURI())) continue;
        if (copy.hasAttributeNS(XMLConstants.XMLNS_ATTRIBUTE_NS_URI, attr.getLocalName())) continue;
        copy.setAttributeNS(XMLConstants.XMLNS_ATTRIBUTE_NS_URI, attr.getName(), attr.getValue());
      }
    }
  }

  public static void main(String[] args) throws Exception {
    DocumentBuilderFactory builders = DocumentBuilderFactory.newInstance();
    builders.setNamespaceAware(true);
    Document envelope = builders.newDocumentBuilder().parse(new File(args[0]));
    Transformer writer = TransformerFactory.newInstance().newTransformer();
    writer.setOutputProperty(OutputKeys.ENCODING, "UTF-8");
    int count = 0;
    for (Node child = envelope.getDocumentElement().getFirstChild(); child != null; child = child.getNextSibling()) {
      Node n = child;
      if (n instanceof Element && "CFE_Adenda".equals(n.getLocalName())) {
        for (n = child.getFirstChild(); n != null && !(n instanceof Element && "CFE".equals(n.getLocalName()));) {
          n = n.getNextSibling();
        }
      }
      if (!(n instanceof Element) || !"CFE".equals(n.getLocalName()) || !hasSignature((Element) n)) continue;
      Document single = builders.newDocumentBuilder().newDocument();
      Element copy = (Element) single.importNode(n, true);
      single.appendChild(copy);
      addInScopeDeclarations((Element) n, copy);
      File out = new File(args[1], "cfe-" + (++count) + ".xml");
      writer.transform(new DOMSource(single), new StreamResult(out));
      System.out.println(out.getPath());
    }
  }
}
