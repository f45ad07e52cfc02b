// Test helpers: loading bytes into a document and a compact text picture of
// a tree that shows node kinds, names, namespaces, quotes and values.
#pragma once

#include <memory>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo::testing {

inline std::unique_ptr<TElXMLDOMDocument> Load(const std::string& bytes, const std::u16string& encoding = u"",
                                               bool normalizeNEL = true) {
  auto doc = std::make_unique<TElXMLDOMDocument>();
  TMemoryStream stream(bytes);
  doc->LoadFromStream(stream, encoding, normalizeNEL);
  return doc;
}

// Elements: name, {namespace} when set, " @attr=" with the attribute's quote
// around its value nodes, then (children, comma-separated). Text shows as
// "text" with CR and LF escaped; references as &name;.
inline std::string Picture(const TElXMLDOMNode* node) {
  auto text = [](std::u16string_view value) {
    std::string out;
    for (char c : Utf16ToUtf8(value)) out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
  };
  auto children = [&](const TElXMLDOMNode* parent, const char* separator) {
    std::string out;
    for (const TElXMLDOMNode* c = parent->FirstChild(); c; c = c->NextSibling()) {
      if (c != parent->FirstChild()) out += separator;
      out += Picture(c);
    }
    return out;
  };
  switch (node->NodeType()) {
    case ntDocument:
      return children(node, ",");
    case ntElement: {
      auto* e = node->As<TElXMLDOMElement>();
      std::string out = Utf16ToUtf8(e->NodeName());
      if (!e->NamespaceURI().empty()) out += "{" + Utf16ToUtf8(e->NamespaceURI()) + "}";
      for (const TElXMLDOMNode* a = e->FirstAttribute(); a; a = a->NextSibling()) {
        auto* attr = a->As<TElXMLDOMAttr>();
        std::string quote(1, static_cast<char>(attr->Quote()));
        out += " @" + Utf16ToUtf8(attr->NodeName());
        if (!attr->NamespaceURI().empty()) out += "{" + Utf16ToUtf8(attr->NamespaceURI()) + "}";
        out += "=" + quote;
        for (const TElXMLDOMNode* v = attr->FirstChild(); v; v = v->NextSibling())
          out += v->NodeType() == ntText ? text(v->NodeValue()) : Picture(v);
        out += quote;
      }
      if (e->HasChildNodes()) out += "(" + children(e, ",") + ")";
      return out;
    }
    case ntText:
      return "\"" + text(node->NodeValue()) + "\"";
    case ntEntityReference:
      return "&" + Utf16ToUtf8(node->NodeName()) + ";";
    case ntComment:
      return "<!--" + text(node->NodeValue()) + "-->";
    case ntCDATASection:
      return "<![CDATA[" + text(node->NodeValue()) + "]]>";
    case ntProcessingInstruction:
      return "<?" + text(node->NodeValue()) + "?>";
    case ntDocumentType:
      return "<!DOCTYPE " + Utf16ToUtf8(node->NodeName()) + ">";
    default:
      return "?";
  }
}

// The message of the exception `load` raises, with its class name.
template <class F>
std::string Failure(F&& load) {
  try {
    load();
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

}  // namespace quelvo::testing
