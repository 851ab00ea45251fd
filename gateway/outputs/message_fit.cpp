/*
 * Cuts the middle out of an overlong text, widening the gap where a cut would split a UTF-8
 * character.
 */
#include "message_fit.hpp"

namespace sono {

namespace {

bool continuesACharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace

std::string fittedInMessage(const std::string &text, std::size_t most)
{
    const std::string gap = " ... ";
    if (text.size() <= most || most < gap.size() + 2) {
        return text;
    }
    // With most at 3000, half is 1497 and the result at most 2999 bytes; moving the cuts can only
    // shorten it.
    const std::size_t half = (most - gap.size()) / 2;
    std::size_t headEnd = half;
    while (headEnd > 0 && continuesACharacter(text[headEnd])) {
        --headEnd;
    }
    std::size_t tailStart = text.size() - half;
    while (tailStart < text.size() && continuesACharacter(text[tailStart])) {
        ++tailStart;
    }
    return text.substr(0, headEnd) + gap + text.substr(tailStart);
}

} // namespace sono
