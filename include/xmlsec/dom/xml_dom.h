// The engine's document model in one include.
#pragma once

#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/dom/xml_canonicalization_method.h"
#include "xmlsec/dom/xml_dom_character_data.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_dom_document_type.h"
#include "xmlsec/dom/xml_dom_element.h"
#include "xmlsec/dom/xml_dom_node.h"
#include "xmlsec/dom/xml_node_set.h"
