// Loads arbitrary bytes into the engine's model and writes the tree back in
// the plain, canonical and exclusive forms, whole and as subtrees. Errors
// must surface as the engine's exceptions, nothing else; and the canonical
// form, read again, must canonicalise to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"

namespace {

using namespace quelvo;

// Names like ":a" or "a:b:c" are XML but not namespace XML; the written
// name of such a node cannot keep its split, so it may read back as
// something else (":xmlns:p" becomes a declaration).
bool NamesAreNamespaceWellFormed(TElXMLDOMDocument& document) {
  for (TElXMLDOMNode* node = document.FirstChild(); node;) {
    if (auto* element = node->As<TElXMLDOMElement>()) {
      if (element->Name().Local().find(u':') != std::u16string::npos) return false;
      for (TElXMLDOMAttr* attr = element->FirstAttribute(); attr;
           attr = static_cast<TElXMLDOMAttr*>(attr->NextSibling()))
        if (attr->Name().Local().find(u':') != std::u16string::npos) return false;
    }
    if (node->NodeType() == ntElement && node->FirstChild()) {
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) node = node->ParentNode();
    if (node) node = node->NextSibling();
  }
  return true;
}

std::string Save(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method) {
  TMemoryStream out;
  document.SaveToStream(out, method, u"");
  return out.TakeData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TElXMLDOMDocument document;
  bool loaded = true;
  try {
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    document.LoadFromStream(in, u"UTF-8", true);
  } catch (const Exception&) {
    loaded = false;  // what was read so far is still written below
  }
  std::string canonical;
  for (TElXMLCanonicalizationMethod method : {xcmNone, xcmMinCanon, xcmCanonComment, xcmExclCanon}) {
    try {
      std::string bytes = Save(document, method);
      if (method == xcmCanonComment) canonical = bytes;
    } catch (const Exception&) {
    }
  }
  if (TElXMLDOMElement* root = document.DocumentElement()) {
    TElXMLDOMNode* inner = root->FirstChild();
    for (TElXMLDOMNode* node : {static_cast<TElXMLDOMNode*>(root), inner}) {
      if (!node) continue;
      try {
        node->GetOuterXMLCanonical(xcmCanonComment);
        node->GetOuterXMLCanonical(xcmExclCanonComment, u"#default a b");
        node->OuterXML();
      } catch (const Exception&) {
      }
    }
  }
  // Canonical output is a fixed point: reading it again changes nothing.
  if (loaded && !canonical.empty() && NamesAreNamespaceWellFormed(document)) {
    TElXMLDOMDocument again;
    try {
      TMemoryStream in(canonical);
      again.LoadFromStream(in, u"UTF-8", true);
    } catch (const Exception&) {
      return 0;
    }
    if (Save(again, xcmCanonComment) != canonical) __builtin_trap();
  }
  return 0;
}
