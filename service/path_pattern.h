// Path patterns of the action table: "*", "?", "[set]", "[!set]" and ranges,
// matched against the whole request path with ASCII letters in either case.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// True when `mask` matches all of `text`. "*" stands for any run of
// characters, "?" for one, "[abc]" for one of a set, "[!abc]" for one
// outside it and "a-z" inside brackets for a range. A "[" without a closing
// "]" stands for itself. Runs in time proportional to mask times text.
bool MatchesMask(std::u16string_view text, std::u16string_view mask);

class TPathPattern {
 public:
  // Back slashes become forward slashes, a missing leading "/" is added, and
  // "/" alone is the empty pattern.
  explicit TPathPattern(std::u16string_view path);

  const std::u16string& Pattern() const { return pattern_; }
  // Whether the pattern matches `request_path` ("/" counts as empty).
  bool Matches(std::u16string_view request_path) const;

 private:
  std::u16string pattern_;
};

}  // namespace quelvo
