// Writing a whole document to a codec, as lines or into a digest, and the
// canonical text of a subtree.
#include <string>

#include "platform/ascii.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_namespace_fixup.h"
#include "xmlsec/writer/xml_document_text.h"
#include "xmlsec/writer/xml_inherited_attributes.h"
#include "xmlsec/writer/xml_node_writer.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

bool IsVersion11(TElXMLCanonicalizationMethod method) {
  return method == xcmCanon_v1_1 || method == xcmCanonComment_v1_1;
}

void WriteDeclaration(const TElXMLDOMDocument& document, const std::u16string& codecName,
                      TElXMLCanonicalizationMethod method, TElXMLOutputText& text) {
  // The codec's lowered name is both compared with the original encoding and written as the
  // encoding pseudo-attribute.
  std::u16string encoding = AsciiLowered(codecName);
  std::u16string version = document.FXMLVersion;
  // With no version of its own, the document still gets a declaration when the encoding changes:
  // one read without an encoding and saved as UTF-16 gets version "1.0", while the same document
  // saved as UTF-8 gets none.
  if (version.empty() && AsciiLowered(document.FOriginalEncoding) != encoding &&
      (!document.FOriginalEncoding.empty() || encoding != u"utf-8"))
    version = u"1.0";
  if (version.empty()) return;
  text.append(u"<?xml version=\"").append(version).append(u"\"");
  if (!encoding.empty()) text.append(u" encoding=\"").append(encoding).append(u"\"");
  // A value of -1 leaves standalone out; any other value writes "yes" or "no".
  if (document.FStandAlone != -1)
    text.append(u" standalone=\"").append(document.FStandAlone ? u"yes" : u"no").append(u"\"");
  text.append(u"?>");
  // Canonical methods end the declaration with a newline; the plain methods do not.
  if (!IsPlainMethod(method)) text.push_back(u'\n');
}

// The declaration (not in the 1.1 methods) and the document's children,
// for output whose encoding is named `codecName`.
void WriteDocumentText(TElXMLDOMDocument& document, TElXMLOutput& out, const std::u16string& codecName,
                       TElXMLCanonicalizationMethod method, std::u16string_view prefixList = u"") {
  if (!IsVersion11(method)) WriteDeclaration(document, codecName, method, out.Text());
  TElXMLNodeWriter writer(out, method, &document);
  if (IsExclusiveMethod(method)) writer.SetExclusive(prefixList);
  writer.WriteDocumentChildren(&document);
  out.Finish();
}

}  // namespace

void WriteDocument(TElXMLDOMDocument& document, TElXMLCodec& codec, TElXMLCanonicalizationMethod method,
                   std::u16string_view prefixList) {
  document.ReleaseLoadState();
  codec.WriteStartup();
  std::u16string name = codec.Name();
  // The start-up bytes are already written, so the codec is flushed to get them into the stream
  // before the error is raised.
  if (IsVersion11(method) && AsciiLowered(name) != u"utf-8" && AsciiLowered(name) != u"utf-16") {
    codec.Flush();
    throw EElXMLEncodingError("Canonical form must be encoded in UTF-8");
  }
  TElXMLOutput out(&codec);
  WriteDocumentText(document, out, name, method, prefixList);
}

void SaveExclusive(TElXMLDOMDocument& document, TStream& stream, TElXMLCanonicalizationMethod method,
                   const std::u16string& inclNSPrefixList) {
  // This check runs before the codec is made, so a wrong method writes nothing.
  if (!IsExclusiveMethod(method))
    throw EElXMLError("Canonicalization method doesn't support InclusiveNamespaces PrefixList.");
  TElXMLUTF8Codec codec(&stream);
  WriteDocument(document, codec, method, inclNSPrefixList);
}

void WriteDocumentBody(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method, TStream& stream,
                       const TElXMLDOMNode* excluded, const std::u16string& inclNSPrefixList) {
  // There are no start-up bytes and no declaration here: the writer starts straight at the
  // document's children.
  TElXMLUTF8Codec codec(&stream);
  TElXMLOutput out(&codec);
  TElXMLNodeWriter writer(out, method, &document);
  if (IsExclusiveMethod(method)) writer.SetExclusive(inclNSPrefixList);
  writer.Exclude(excluded);
  writer.WriteDocumentChildren(&document);
  out.Finish();
}

std::u16string DocumentLines(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method,
                             std::size_t expectedSize) {
  TElXMLLinesOutput out;
  // The same count is reserved for the UTF-8 lines and for the UTF-16 result; zero reserves
  // nothing.
  out.Lines().reserve(expectedSize);
  WriteDocumentLines(document, method, out);
  std::u16string lines;
  lines.reserve(expectedSize);
  AppendWindowTextAsUtf16(lines, out.Lines());
  return lines;
}

void WriteDocumentLines(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method,
                        TElXMLLinesOutput& out) {
  document.ReleaseLoadState();
  // The name "utf-8" makes the declaration follow the rules of a UTF-8 save.
  WriteDocumentText(document, out, u"utf-8", method);
}

std::u16string CanonicalSubtree(const TElXMLDOMNode& node, TElXMLCanonicalizationMethod method,
                                const std::u16string& inclNSPrefixList, const TElXMLDOMNode* referenceNode,
                                const TElXMLDOMNode* excluded) {
  // Without a codec the output never spills, so the whole text stays in memory until it is read
  // back.
  TElXMLOutput out;
  WriteCanonicalSubtree(out, node, method, inclNSPrefixList, referenceNode, excluded);
  return out.Text().Utf16();
}

void WriteCanonicalSubtree(TElXMLOutput& out, const TElXMLDOMNode& node, TElXMLCanonicalizationMethod method,
                           const std::u16string& inclNSPrefixList, const TElXMLDOMNode* referenceNode,
                           const TElXMLDOMNode* excluded) {
  const TElXMLDOMDocument* document = node.OwnerDocument();
  TElXMLNodeWriter writer(out, method, document);
  if (IsExclusiveMethod(method)) writer.SetExclusive(inclNSPrefixList);
  writer.Exclude(excluded);
  const auto* element = node.As<TElXMLDOMElement>();
  // A non-element node, or any node in a plain method, is written as the tree holds it, with
  // nothing inherited.
  if (!element || IsPlainMethod(method)) {
    writer.WriteTree(&node);
    return;
  }

  // What the element inherits from the reference node and its ancestors:
  // the nearest declaration of each prefix (with the declarations the
  // fix-up gives those elements), and the xml: attributes the method
  // carries over.
  const TElXMLDOMNode* reference = referenceNode ? referenceNode : node.ParentNode();
  {
    // The scope lives only in this block, because SetInherited copies every prefix and URI into
    // the writer's own text.
    TElXMLNamespaceFixup above;
    above.EnterPath(reference, true);
    writer.SetInherited(above.Scope(), InheritedXmlAttributes(*element, reference, method));
  }

  // When the reference is the document, its comments and processing instructions are written
  // around the element, which takes the place of the first element child. Each gets the newline
  // the document level gives, and with no element child the element comes last.
  if (reference && reference->NodeType() == ntDocument) {
    bool after = false;
    for (const TElXMLDOMNode* child = reference->FirstChild(); child; child = child->NextSibling()) {
      if (child->NodeType() == ntElement) {
        if (!after) writer.WriteTree(element);
        after = true;
      } else if (child->NodeType() == ntComment || child->NodeType() == ntProcessingInstruction) {
        writer.WriteDocumentLevel(child, after);
      }
    }
    if (!after) writer.WriteTree(element);
  } else {
    writer.WriteTree(element);
  }
}

}  // namespace quelvo
