// Independent subtree canonicalisation for the differential tests: the JDK's
// own canonicalizers over one element of a parsed document.
//
// Reads a manifest on stdin, one job per line, tab-separated:
//   input-file  element-path  algorithm  inclusive-prefixes  output-file
// The element path is the chain of child-element indices from the document
// element ("0/2"); an empty path means the whole document.
import com.sun.org.apache.xml.internal.security.Init;
import com.sun.org.apache.xml.internal.security.c14n.Canonicalizer;
import java.io.BufferedReader;
import java.io.FileOutputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import javax.xml.parsers.DocumentBuilder;
import javax.xml.parsers.DocumentBuilderFactory;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

public class SubtreeCanonicalizer {
  public static void main(String[] args) throws Exception {
    Init.init();
    DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
    factory.setNamespaceAware(true);
    DocumentBuilder builder = factory.newDocumentBuilder();
    BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
    String line;
    int failures = 0;
    while ((line = in.readLine()) != null) {
      String[] f = line.split("\t", -1);
      try (OutputStream out = new FileOutputStream(f[4])) {
        Document doc = builder.parse(new java.io.File(f[0]));
        Node node = doc;
        if (!f[1].isEmpty()) {
          node = doc.getDocumentElement();
          for (String index : f[1].split("/")) node = childElement(node, Integer.parseInt(index));
        }
        Canonicalizer c = Canonicalizer.getInstance(f[2]);
        if (f[3].isEmpty()) c.canonicalizeSubtree(node, out);
        else c.canonicalizeSubtree(node, f[3], out);
      } catch (Exception e) {
        System.err.println(f[0] + ": " + e);
        failures++;
      }
    }
    System.exit(failures == 0 ? 0 : 1);
  }

  private static Node childElement(Node parent, int index) {
    for (Node n = parent.getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element && index-- == 0) return n;
    }
    throw new IllegalArgumentException("no such element");
  }
}
