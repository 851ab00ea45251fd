// The one plan builder of the engines. Every stream's run holds its
// callback's record first and its end signal beside it (the record must come
// first, so that PortAudio's user-data pointer to the record is also one to
// the run); what the session asks of the record comes from three overloads
// per record type:
//
//   int  framesMoved(const Record &)   frames the callback has handled so far
//   std::int64_t framesToMove(const Record &)   frames the stream is for
//   void neutralise(Record &)          makes a late callback touch no buffer
#ifndef SONO_STREAM_PLAN_HPP
#define SONO_STREAM_PLAN_HPP

#include "stream_session.hpp"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace sono {

template <typename Run>
StreamPlan planFor(const std::shared_ptr<Run> &run, const StreamShape &shape)
{
    using Record = decltype(run->record);
    static_assert(std::is_standard_layout_v<Run>, "the record must start the run");
    StreamPlan plan;
    plan.shape = shape;
    plan.userData = &run->record;
    plan.finished = [](void *userData) { static_cast<Run *>(userData)->end.notify(); };
    plan.end = &run->end;
    plan.progress = [](const void *userData) -> std::int64_t {
        return framesMoved(*static_cast<const Record *>(userData));
    };
    plan.reachedEnd = [](const void *userData) {
        const auto &record = *static_cast<const Record *>(userData);
        return framesMoved(record) >= framesToMove(record);
    };
    plan.neutralise = [](void *userData) { neutralise(*static_cast<Record *>(userData)); };
    plan.record = run;
    return plan;
}

} // namespace sono

#endif
