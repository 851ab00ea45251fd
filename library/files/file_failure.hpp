// The reason of the last sound file failure of a stream ("FILE: REASON"),
// kept for getErrorText(SONO_FILE_FAILED): the stream's code says that a
// file failed, this says which and why.
#ifndef SONO_FILE_FAILURE_HPP
#define SONO_FILE_FAILURE_HPP

#include <string>

namespace sono {

void rememberFileFailure(const std::string &text);
std::string lastFileFailure();

} // namespace sono

#endif
