// The nodes that hold text: text, CDATA sections, comments, processing
// instructions and (unresolved) entity references.
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom_node.h"

namespace quelvo {

class TElXMLDOMCharacterData : public TElXMLDOMNode {
 public:
  static bool IsKind(TElXMLNodeType type) {
    return type == ntText || type == ntCDATASection || type == ntComment ||
           type == ntProcessingInstruction;
  }

  std::u16string Data() const { return fNodeValue.Str(); }
  // The text as stored (UTF-8, see TElXMLStoredText), without a copy; valid
  // until the node's text is changed.
  const TElXMLStoredText& StoredData() const { return fNodeValue; }
  std::string_view DataUtf8() const { return fNodeValue.Utf8(); }
  void SetData(const std::u16string& data) { SetNodeValue(data); }
  // In UTF-16 units.
  std::int32_t Length() const { return static_cast<std::int32_t>(fNodeValue.Utf16Length()); }

 protected:
  using TElXMLDOMNode::TElXMLDOMNode;
  ~TElXMLDOMCharacterData() = default;

  TElXMLStoredText fNodeValue;

  friend class TElXMLDOMNode;
  friend class TElXMLDOMLinks;
  friend class TElXMLDOMDocument;
  friend class TElXMLParser;
};

class TElXMLDOMText : public TElXMLDOMCharacterData {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntText || type == ntCDATASection; }

 protected:
  explicit TElXMLDOMText(TElXMLNodeType type = ntText) : TElXMLDOMCharacterData(type) {}
  friend class TElXMLArena;
};

class TElXMLDOMCDATASection : public TElXMLDOMText {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntCDATASection; }

 private:
  TElXMLDOMCDATASection() : TElXMLDOMText(ntCDATASection) {}
  friend class TElXMLArena;
};

// The text between "<!--" and "-->".
class TElXMLDOMComment : public TElXMLDOMCharacterData {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntComment; }

 private:
  TElXMLDOMComment() : TElXMLDOMCharacterData(ntComment) {}
  friend class TElXMLArena;
};

// NodeName is the target; the data is the whole text between "<?" and "?>",
// target included, as read.
class TElXMLDOMProcessingInstruction : public TElXMLDOMCharacterData {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntProcessingInstruction; }

  std::u16string_view Target() const { return fTarget->Qualified(); }

 private:
  explicit TElXMLDOMProcessingInstruction(const TElXMLName* target)
      : TElXMLDOMCharacterData(ntProcessingInstruction), fTarget(target) {}

  const TElXMLName* fTarget;

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDOMLinks;
};

// A reference kept as read. The value is the entity name ("amp"), the decimal
// digits of a decimal character reference ("233"), or "$" and the hexadecimal
// digits as written ("$E9"); the node name is the name, "#233" or "#xE9".
class TElXMLDOMEntityReference : public TElXMLDOMNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntEntityReference; }

  // The value as stored (UTF-8, see TElXMLStoredText).
  const TElXMLStoredText& StoredValue() const { return fNodeValue; }
  bool IsCharacterReference() const;
  // The referenced character (decimal or hexadecimal reference), or -1 when
  // this is a named reference or the number is not a Unicode code point.
  long CharacterCode() const;

 private:
  TElXMLDOMEntityReference(const TElXMLName* name, TElXMLStoredText value)
      : TElXMLDOMNode(ntEntityReference), fName(name), fNodeValue(value) {}

  const TElXMLName* fName;
  TElXMLStoredText fNodeValue;

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDOMLinks;
};

}  // namespace quelvo
