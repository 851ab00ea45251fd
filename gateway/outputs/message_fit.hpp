// Scilab keeps an error message in a buffer of 4096 bytes and cuts what is
// longer, so that a message naming a very long path would lose its end, the
// reason. A text that would not fit is shortened in its middle instead,
// where such a message has the bulk of its path.
#ifndef SONO_MESSAGE_FIT_HPP
#define SONO_MESSAGE_FIT_HPP

#include <string>

namespace sono {

// `text` itself when it has at most `most` bytes; else its first and last
// bytes with " ... " between, `most` bytes at most, cut between UTF-8
// characters.
std::string fittedInMessage(const std::string &text, std::size_t most = 3000);

} // namespace sono

#endif
