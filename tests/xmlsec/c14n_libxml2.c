/* Canonical forms computed by libxml2, the library behind xmllint, for the
 * differential tests; compiled by the test at run time. Documents are parsed
 * as `xmllint --c14n` parses them. Reads jobs from stdin, one per line,
 * tab-separated:
 *   input  mode  comments  xpath  inclusive-prefixes  output
 * mode: 0 Canonical XML 1.0, 1 exclusive 1.0, 2 Canonical XML 1.1;
 * comments: 0 or 1; xpath: empty for the whole document, else an
 * expression selecting the document subset. */
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* field(char** cursor) {
  char* start = *cursor;
  char* tab = strchr(start, '\t');
  if (tab) {
    *tab = 0;
    *cursor = tab + 1;
  } else {
    start[strcspn(start, "\n")] = 0;
    *cursor = start + strlen(start);
  }
  return start;
}

int main(void) {
  static char line[65536];
  char current[4096] = "";
  xmlDocPtr doc = NULL;
  int failures = 0;
  while (fgets(line, sizeof line, stdin)) {
    char* cursor = line;
    char* input = field(&cursor);
    int mode = atoi(field(&cursor));
    int comments = atoi(field(&cursor));
    char* xpath = field(&cursor);
    char* prefixes = field(&cursor);
    char* output = field(&cursor);
    if (strcmp(input, current) != 0) {
      if (doc) xmlFreeDoc(doc);
      doc = xmlReadFile(input, NULL, XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_DTDLOAD);
      snprintf(current, sizeof current, "%s", input);
    }
    if (!doc) {
      fprintf(stderr, "%s: not parsed\n", input);
      failures++;
      continue;
    }
    xmlXPathContextPtr context = NULL;
    xmlXPathObjectPtr selected = NULL;
    if (*xpath) {
      context = xmlXPathNewContext(doc);
      selected = xmlXPathEvalExpression((const xmlChar*)xpath, context);
    }
    xmlChar* list[64];
    int n = 0;
    for (char* token = strtok(prefixes, " "); token && n < 63; token = strtok(NULL, " "))
      list[n++] = (xmlChar*)token;
    list[n] = NULL;
    xmlChar* result = NULL;
    int length = xmlC14NDocDumpMemory(doc, selected ? selected->nodesetval : NULL, mode, n ? list : NULL,
                                      comments, &result);
    FILE* out = fopen(output, "wb");
    if (length < 0 || !out) {
      fprintf(stderr, "%s: canonicalisation failed\n", input);
      failures++;
    } else {
      fwrite(result, 1, (size_t)length, out);
    }
    if (out) fclose(out);
    xmlFree(result);
    if (selected) xmlXPathFreeObject(selected);
    if (context) xmlXPathFreeContext(context);
  }
  if (doc) xmlFreeDoc(doc);
  return failures ? 1 : 0;
}
