#include "abandoned_records.hpp"

#include <new>
#include <vector>

namespace sono {

void keepForGood(std::shared_ptr<void> record)
{
    // Never destroyed: a stream abandoned to PortAudio may call back into
    // its record while the process exits. Once a JACK stream has been lost,
    // JACK devices are refused, so the list stays short.
    static auto *const kept = new (std::nothrow) std::vector<std::shared_ptr<void>>();
    if (kept == nullptr) {
        (void)new (std::nothrow) std::shared_ptr<void>(std::move(record));
        return;
    }
    try {
        kept->push_back(std::move(record));
    } catch (...) {
        // No room to remember it: leak it instead of releasing what a late
        // callback may touch.
        (void)new (std::nothrow) std::shared_ptr<void>(std::move(record));
    }
}

} // namespace sono
