// The name a misspelt one was most likely meant to be.
#ifndef SONO_CLOSEST_NAME_HPP
#define SONO_CLOSEST_NAME_HPP

#include <string>
#include <vector>

namespace sono {

// The number of single-character insertions, deletions and substitutions
// that turn `a` into `b`, ignoring case (Levenshtein's distance).
std::size_t editDistance(const std::string &a, const std::string &b);

// The one of `names` nearest to `text` by editDistance, the first of those
// equally near; "" when `names` is empty.
std::string closestName(const std::string &text, const std::vector<std::string> &names);

} // namespace sono

#endif
