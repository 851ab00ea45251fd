/*
 * Keeps one text for the whole process behind a mutex: each store replaces the one before, and a
 * reader gets a copy made while the lock is held.
 */
#include "file_failure.hpp"

#include <mutex>

namespace sono {

namespace {

struct Remembered {
    std::mutex mutex;
    std::string text;
};

Remembered &remembered()
{
    static Remembered state;
    return state;
}

} // namespace

void rememberFileFailure(const std::string &text)
{
    Remembered &r = remembered();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.text = text;
}

std::string lastFileFailure()
{
    Remembered &r = remembered();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.text;
}

} // namespace sono
