#pragma once
// Names folded to one case as a file system that folds case compares them:
// every letter that has a capital and a small form (Unicode's simple case
// folding, not ASCII only: exFAT and NTFS fold `É` to `é`), code point by
// code point. A name is taken as UTF-8; bytes that are not valid UTF-8 pass
// unchanged.
#include <string>
#include <string_view>

namespace recio {

// The code point `c` folds to; `c` itself when it has no folding.
char32_t folded_code_point(char32_t c);

// `name` with every letter folded (small letters, mostly).
std::string folded(std::string_view name);

// `name` with the case of its letters swapped: a letter that folds to
// another becomes that one, and one that others fold to becomes the first of
// them (`é` becomes `É`, `É` becomes `é`). With `ascii_only`, only the letters
// A to Z and a to z are swapped.
std::string swapped_case(std::string_view name, bool ascii_only);

}  // namespace recio
