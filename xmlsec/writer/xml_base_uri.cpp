/*
 * Resolves one URI reference against a base as RFC 3986 section 5.2 describes. Split cuts each URI
 * into its five parts, and JoinUriReferences takes each part from either the reference or the
 * base. The new path goes through RemoveDotSegments before the parts are put back together, and
 * Merge and EndsInDotSegment prepare the base path for a relative reference.
 */
#include "xmlsec/writer/xml_base_uri.h"

#include <optional>
#include <vector>

namespace quelvo {
namespace {

// The five parts of a URI reference (RFC 3986, appendix B); an absent part
// is nullopt, an empty one "".
struct UriParts {
  std::optional<std::u16string_view> scheme, authority, query, fragment;
  std::u16string_view path;
};

UriParts Split(std::u16string_view uri) {
  UriParts parts;
  // The fragment is cut off first, so a '?' or ':' inside it is never read as a query or a scheme;
  // the query is likewise cut off before the scheme is looked for.
  std::size_t hash = uri.find(u'#');
  if (hash != std::u16string_view::npos) {
    parts.fragment = uri.substr(hash + 1);
    uri = uri.substr(0, hash);
  }
  std::size_t question = uri.find(u'?');
  if (question != std::u16string_view::npos) {
    parts.query = uri.substr(question + 1);
    uri = uri.substr(0, question);
  }
  std::size_t colon = uri.find(u':');
  // A colon counts only when at least one character comes before it and no '/' does: "a/b:c" and
  // ":x" stay whole paths.
  if (colon != std::u16string_view::npos && colon > 0 && uri.substr(0, colon).find(u'/') == std::u16string_view::npos) {
    parts.scheme = uri.substr(0, colon);
    uri = uri.substr(colon + 1);
  }
  // The authority runs to the next '/' or to the end: "//h" gives authority "h" and an empty path.
  if (uri.substr(0, 2) == u"//") {
    std::size_t slash = uri.find(u'/', 2);
    parts.authority = uri.substr(2, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - 2);
    uri = slash == std::u16string_view::npos ? std::u16string_view() : uri.substr(slash);
  }
  parts.path = uri;
  return parts;
}

// RFC 3986's remove_dot_segments, except that in a relative path a ".."
// with nothing left to remove is kept.
std::u16string RemoveDotSegments(std::u16string_view path) {
  bool absolute = !path.empty() && path[0] == u'/';
  if (absolute) path.remove_prefix(1);
  std::vector<std::u16string_view> kept;
  bool directory = false;
  while (true) {
    std::size_t slash = path.find(u'/');
    std::u16string_view segment = path.substr(0, slash);
    bool last = slash == std::u16string_view::npos;
    // Only the last segment decides the trailing slash: "a/b/." gives "a/b/", while "a/./b" gives
    // "a/b".
    directory = false;
    if (segment == u".") {
      directory = true;
    } else if (segment == u"..") {
      directory = true;
      // In "a/../.." the first ".." pops "a" and the second is kept, giving ".."; in an absolute
      // path an extra ".." is dropped, so "/.." gives "/".
      if (!kept.empty() && kept.back() != u"..") kept.pop_back();
      else if (!absolute) kept.push_back(segment);
    } else {
      kept.push_back(segment);
    }
    if (last) break;
    path.remove_prefix(slash + 1);
  }
  std::u16string out = absolute ? u"/" : u"";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out.push_back(u'/');
    out.append(kept[i]);
  }
  if (directory && !kept.empty()) out.push_back(u'/');
  return out;
}

std::u16string Merge(const UriParts& base, std::u16string_view basePath, std::u16string_view path) {
  if (base.authority && basePath.empty()) return u"/" + std::u16string(path);
  std::size_t slash = basePath.rfind(u'/');
  std::u16string merged(slash == std::u16string_view::npos ? std::u16string_view() : basePath.substr(0, slash + 1));
  return merged.append(path);
}

bool EndsInDotSegment(std::u16string_view path) {
  std::size_t slash = path.rfind(u'/');
  std::u16string_view last = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return last == u"." || last == u"..";
}

}  // namespace

std::u16string JoinUriReferences(std::u16string_view baseText, std::u16string_view reference) {
  UriParts base = Split(baseText);
  // "a/.." names a directory: what is resolved against it goes inside.
  std::u16string basePath(base.path);
  if (EndsInDotSegment(basePath)) basePath.push_back(u'/');
  UriParts ref = Split(reference);
  std::optional<std::u16string_view> scheme, authority, query;
  std::u16string path;
  if (ref.scheme) {
    scheme = ref.scheme;
    authority = ref.authority;
    path = RemoveDotSegments(ref.path);
    query = ref.query;
  } else {
    if (ref.authority) {
      authority = ref.authority;
      path = RemoveDotSegments(ref.path);
      query = ref.query;
    } else {
      if (ref.path.empty()) {
        path = basePath;
        query = ref.query ? ref.query : base.query;
      } else {
        // With the slash added above, base "a/.." and reference "b" merge to "a/../b", which
        // reduces to "b".
        path = RemoveDotSegments(ref.path[0] == u'/' ? std::u16string(ref.path) : Merge(base, basePath, ref.path));
        query = ref.query;
      }
      authority = base.authority;
    }
    scheme = base.scheme;
  }
  std::u16string out;
  if (scheme) out.append(*scheme).push_back(u':');
  if (authority) out.append(u"//").append(*authority);
  out.append(path);
  if (query) out.append(u"?").append(*query);
  // The fragment comes only from the reference; an authority that is present but empty still
  // writes "//".
  if (ref.fragment) out.append(u"#").append(*ref.fragment);
  return out;
}

}  // namespace quelvo
