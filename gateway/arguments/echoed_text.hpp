// A text of the user's echoed into a message.
#ifndef SONO_ECHOED_TEXT_HPP
#define SONO_ECHOED_TEXT_HPP

#include <cstddef>
#include <string>

namespace sono {

// `text`, cut short and ending in "..." (one character, U+2026) where it
// would make a message longer than Scilab's error buffer (about 4 KB) takes
// whole, and never in the middle of a UTF-8 character.
inline std::string echoed(const std::string &text)
{
    constexpr std::size_t kMost = 200;
    if (text.size() <= kMost) {
        return text;
    }
    std::size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut) + "\u2026";
}

} // namespace sono

#endif
