// One ordered log shared by the test doubles (fake PortAudio, emulated host,
// counting heap), so that a test can check the order of calls across them.
#ifndef SONO_TEST_EVENT_LOG_HPP
#define SONO_TEST_EVENT_LOG_HPP

#include <string>
#include <vector>

namespace testlog {

void clear();
void record(std::string event);
const std::vector<std::string> &events();
// The events that start with `prefix`, in order.
std::vector<std::string> eventsStartingWith(const std::string &prefix);
int countOf(const std::string &event);

} // namespace testlog

#endif
