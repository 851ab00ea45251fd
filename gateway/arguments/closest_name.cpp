#include "closest_name.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace sono {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

std::size_t editDistance(const std::string &a, const std::string &b)
{
    // One row of the distance table at a time: row[j] is the distance from
    // the first i characters of a to the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t substitution = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string closestName(const std::string &text, const std::vector<std::string> &names)
{
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string &name : names) {
        const std::size_t distance = editDistance(text, name);
        if (best.empty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace sono
