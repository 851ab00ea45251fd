// What a stream left to PortAudio may still touch: its callback's record,
// buffers and end signal. Kept here, reachable, for the rest of the process.
#ifndef SONO_ABANDONED_RECORDS_HPP
#define SONO_ABANDONED_RECORDS_HPP

#include <memory>

namespace sono {

void keepForGood(std::shared_ptr<void> record);

} // namespace sono

#endif
