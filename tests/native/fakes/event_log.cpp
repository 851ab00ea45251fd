/*
 * Keeps one process-wide list of event strings in recording order, which the queries search by
 * prefix or by whole string.
 */
#include "event_log.hpp"

#include <algorithm>

namespace testlog {
namespace {
std::vector<std::string> &log()
{
    static std::vector<std::string> entries;
    return entries;
}
} // namespace

void clear() { log().clear(); }

void record(std::string event) { log().push_back(std::move(event)); }

const std::vector<std::string> &events() { return log(); }

std::vector<std::string> eventsStartingWith(const std::string &prefix)
{
    std::vector<std::string> matching;
    for (const auto &event : log()) {
        // Only the first prefix.size() characters are compared, so an event shorter than the
        // prefix cannot match.
        if (event.compare(0, prefix.size(), prefix) == 0) {
            matching.push_back(event);
        }
    }
    return matching;
}

int countOf(const std::string &event)
{
    return static_cast<int>(std::count(log().begin(), log().end(), event));
}

} // namespace testlog
