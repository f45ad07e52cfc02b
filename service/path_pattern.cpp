#include "service/path_pattern.h"

#include <optional>
#include <vector>

#include "platform/ascii.h"

namespace quelvo {
namespace {

// One element of a compiled mask: a run of any length, one character of a
// set (or outside it), or one given character.
struct MaskToken {
  enum Kind { kAnyRun, kAnyOne, kSet, kLiteral };
  explicit MaskToken(Kind k, char16_t c = 0) : kind(k), literal(c) {}

  Kind kind;
  char16_t literal;
  bool negated = false;
  std::vector<std::pair<char16_t, char16_t>> ranges;  // single characters as c-c

  bool MatchesOne(char16_t c) const {
    switch (kind) {
      case kAnyOne: return true;
      case kLiteral: return AsciiLower(c) == AsciiLower(literal);
      case kSet: {
        bool in = false;
        for (auto [low, high] : ranges) {
          for (char16_t variant : {c, AsciiLower(c), AsciiUpper(c)})
            if (variant >= low && variant <= high) in = true;
        }
        return in != negated;
      }
      case kAnyRun: break;
    }
    return false;
  }
};

// Parses "[...]" at `open`; nullopt when the set is not closed.
std::optional<MaskToken> ParseSet(std::u16string_view mask, std::size_t open, std::size_t& next) {
  MaskToken token(MaskToken::kSet);
  std::size_t i = open + 1;
  if (i < mask.size() && mask[i] == u'!') {
    token.negated = true;
    ++i;
  }
  bool first = true;
  for (; i < mask.size(); ++i) {
    char16_t c = mask[i];
    if (c == u']' && !first) {
      next = i + 1;
      return token;
    }
    first = false;
    if (i + 2 < mask.size() && mask[i + 1] == u'-' && mask[i + 2] != u']') {
      token.ranges.emplace_back(c, mask[i + 2]);  // a reversed range holds nothing
      i += 2;
    } else {
      token.ranges.emplace_back(c, c);
    }
  }
  return std::nullopt;
}

std::vector<MaskToken> Compile(std::u16string_view mask) {
  std::vector<MaskToken> tokens;
  for (std::size_t i = 0; i < mask.size();) {
    char16_t c = mask[i];
    if (c == u'*') {
      if (tokens.empty() || tokens.back().kind != MaskToken::kAnyRun) tokens.emplace_back(MaskToken::kAnyRun);
      ++i;
    } else if (c == u'?') {
      tokens.emplace_back(MaskToken::kAnyOne);
      ++i;
    } else if (std::size_t next; c == u'[') {
      std::optional<MaskToken> set = ParseSet(mask, i, next);
      tokens.push_back(set ? std::move(*set) : MaskToken(MaskToken::kLiteral, c));
      i = set ? next : i + 1;
    } else {
      tokens.emplace_back(MaskToken::kLiteral, c);
      ++i;
    }
  }
  return tokens;
}

}  // namespace

bool MatchesMask(std::u16string_view text, std::u16string_view mask) {
  const std::vector<MaskToken> tokens = Compile(mask);
  // Every token but a run takes exactly one character, so remembering only
  // the last run and retrying it one character further is enough.
  std::size_t t = 0, k = 0;
  std::optional<std::size_t> run_token, run_text;
  while (t < text.size()) {
    if (k < tokens.size() && tokens[k].kind == MaskToken::kAnyRun) {
      run_token = k++;
      run_text = t;
    } else if (k < tokens.size() && tokens[k].MatchesOne(text[t])) {
      ++k;
      ++t;
    } else if (run_token) {
      k = *run_token + 1;
      t = ++*run_text;
    } else {
      return false;
    }
  }
  while (k < tokens.size() && tokens[k].kind == MaskToken::kAnyRun) ++k;
  return k == tokens.size();
}

TPathPattern::TPathPattern(std::u16string_view path) : pattern_(path) {
  for (char16_t& c : pattern_)
    if (c == u'\\') c = u'/';
  if (pattern_.empty() || pattern_[0] != u'/') pattern_.insert(pattern_.begin(), u'/');
  if (pattern_ == u"/") pattern_.clear();
}

bool TPathPattern::Matches(std::u16string_view request_path) const {
  return MatchesMask(request_path == u"/" ? std::u16string_view() : request_path, pattern_);
}

}  // namespace quelvo
