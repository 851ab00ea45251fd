/*
 * Picks the devices that a text fits, working only on the table it is handed. matchDevices has
 * patternOf split the text into an optional host API part and a name, both trimmed and in lower
 * case, then walks the table once, gathering candidates, matches and exact matches; if there are
 * exact ones, they replace the rest.
 */
#include "device_match.hpp"

#include <algorithm>
#include <string_view>

namespace sono {
namespace {

// ASCII only: names are bytes in whatever encoding PortAudio delivers, and a
// locale's case rules must not change which device a script picks.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowercase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowered);
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    // Empty or all spaces: returning here keeps npos out of substr, which would throw.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool contains(const char *name, const std::string &loweredPart)
{
    return name != nullptr && lowercase(name).find(loweredPart) != std::string::npos;
}

bool hasChannels(const sonoDeviceTable &table, int i, std::optional<Direction> direction)
{
    const int in = table.maxInputChannels[i];
    const int out = table.maxOutputChannels[i];
    if (!direction) {
        return in > 0 || out > 0;
    }
    return (*direction == Direction::input ? in : out) > 0;
}

// "HOST: NAME" when HOST is part of some device's host API name.
struct Pattern {
    std::string hostApi; // lower case; empty: any host API
    std::string name;    // lower case
};

// "JACK: system" becomes {"jack", "system"} if some host API name contains "jack"; if none does,
// the whole text is the name, "jack: system". Only the first colon splits.
Pattern patternOf(const sonoDeviceTable &table, const std::string &text)
{
    const auto colon = text.find(':');
    if (colon != std::string::npos) {
        const std::string hostApi = lowercase(trimmed(std::string_view(text).substr(0, colon)));
        // An empty host part, as in ":x", is skipped, since it would be found in any name.
        for (int i = 0; !hostApi.empty() && i < table.count; ++i) {
            if (contains(table.hostApiNames[i], hostApi)) {
                return {hostApi, lowercase(trimmed(std::string_view(text).substr(colon + 1)))};
            }
        }
    }
    return {std::string(), lowercase(trimmed(text))};
}

} // namespace

DeviceMatch matchDevices(const sonoDeviceTable &table, const std::string &text,
                         std::optional<Direction> direction)
{
    DeviceMatch result;
    if (table.names == nullptr || table.hostApiNames == nullptr || table.maxInputChannels == nullptr ||
        table.maxOutputChannels == nullptr) {
        return result;
    }
    const Pattern pattern = patternOf(table, text);
    std::vector<int> exact;
    for (int i = 0; i < table.count; ++i) {
        if (!hasChannels(table, i, direction)) {
            continue;
        }
        result.candidates.push_back(i);
        // An empty name part, as in "JACK:", matches every named candidate of that host API.
        if ((pattern.hostApi.empty() || contains(table.hostApiNames[i], pattern.hostApi)) &&
            contains(table.names[i], pattern.name)) {
            result.matches.push_back(i);
            // contains has just ruled out a null name, which lowercase could not take.
            if (lowercase(table.names[i]) == pattern.name) {
                exact.push_back(i);
            }
        }
    }
    // "default" names ALSA's "default", not also "sysdefault".
    if (!exact.empty()) {
        result.matches = exact;
    }
    return result;
}

} // namespace sono
