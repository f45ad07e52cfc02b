// Appends the elements and texts of a signature, giving the caller's
// formatting events a chance to add white space or rewrite texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/signature_types.h"

namespace quelvo {

class TElXMLSigner;

// Called once per element, complete, before it is inserted; both white-space
// texts start empty. Level is 1 for the Signature element.
using TElXMLFormatElementEvent =
    std::function<void(TElXMLSigner* sender, TElXMLDOMElement* element, int level,
                       const std::u16string& path, std::u16string& startTagWhitespace,
                       std::u16string& endTagWhitespace)>;
// Called once per text before it is put into its element.
using TElXMLFormatTextEvent = std::function<void(TElXMLSigner* sender, std::u16string& text,
                                                 TElXMLTextType textType, int level,
                                                 const std::u16string& path)>;

class TElXMLFormatter {
 public:
  TElXMLFormatter(TElXMLSigner* sender, TElXMLFormatElementEvent onElement,
                  TElXMLFormatTextEvent onText)
      : sender_(sender), on_element_(std::move(onElement)), on_text_(std::move(onText)) {}

  // Enters an element being built: its texts and children are one level down.
  void Push(const TElXMLDOMElement* element);
  void Pop();
  void Clear() { path_.clear(); }
  int Level() const { return static_cast<int>(path_.size()); }

  // Appends `child` (already complete, already popped) to `parent`.
  void AppendElement(TElXMLDOMNode* parent, TElXMLDOMElement* child);
  // Inserts `child` before `ref` (null: at the end).
  void InsertBefore(TElXMLDOMNode* parent, TElXMLDOMNode* ref, TElXMLDOMElement* child);
  // Appends a text node (after the text event) to `parent`.
  void AppendText(TElXMLDOMElement* parent, std::u16string text, TElXMLTextType type);
  // Puts `text` into `child` and appends `child` to `parent`.
  void AppendElementWithText(TElXMLDOMNode* parent, TElXMLDOMElement* child, std::u16string text,
                             TElXMLTextType type);

 private:
  std::u16string PathWith(const TElXMLDOMElement* element) const;

  TElXMLSigner* sender_;
  TElXMLFormatElementEvent on_element_;
  TElXMLFormatTextEvent on_text_;
  std::vector<std::u16string> path_;
};

}  // namespace quelvo
