/*
 * Moves samples between sound files and a stream's queues, with one thread for each worker.
 * FileWorker holds what both directions share: finish() raises the stop flag, joins the thread and
 * then closes the file, while fail() stores the reason before it raises the flags. FileRecorder
 * takes frames from its queue, writes them and keeps the newest in a circle under a mutex;
 * FilePlayer reads its file into chunk_ and copies that into its queue. A player's prefill() has
 * to come before start(), since both work on the same unlocked members.
 */
#include "file_workers.hpp"

#include "stream_files.hpp"

#include <algorithm>
#include <system_error>

namespace sono {

namespace {

using Clock = std::chrono::steady_clock;

// How long a worker with nothing to do sleeps before it looks again: short
// beside any queue, long beside the cost of a look.
constexpr std::chrono::milliseconds kIdle{5};
// A crash loses at most what came after the last header update.
constexpr std::chrono::seconds kHeaderEvery{1};

} // namespace

// Joins nothing: destroying a thread that is still joinable calls std::terminate. So both derived
// classes call finish() in their own destructors, while the members that run() uses still exist.
FileWorker::~FileWorker() = default;

bool FileWorker::start()
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void FileWorker::finish()
{
    stop_.store(true, std::memory_order_release);
    // Not joinable when no thread was started or an earlier finish() has joined it. The join comes
    // before closeFile(), because run() uses the file until it returns.
    if (thread_.joinable()) {
        thread_.join();
    }
    closeFile();
}

std::string FileWorker::failure() const
{
    const std::lock_guard<std::mutex> lock(failureMutex_);
    return failure_;
}

void FileWorker::fail(const std::string &reason)
{
    {
        const std::lock_guard<std::mutex> lock(failureMutex_);
        // The first reason stays: an error on closing does not replace the write error that ended
        // the thread.
        if (failed_.load(std::memory_order_relaxed)) {
            return;
        }
        failure_ = fileMessage(path_, reason);
    }
    // Raised after the text is stored, so whoever sees failed() return true finds the reason in
    // failure().
    failed_.store(true, std::memory_order_release);
    if (halted_ != nullptr) {
        __atomic_store_n(halted_, 1, __ATOMIC_RELEASE);
    }
}

void FileWorker::setClosingText(int field, const std::string &text)
{
    closingField_ = field;
    closingText_ = text;
}

void FileWorker::closeFile()
{
    if (!file_ || !file_->isOpen()) {
        return;
    }
    if (!closingText_.empty()) {
        file_->setText(closingField_, closingText_);
    }
    std::string reason;
    if (!file_->close(&reason)) {
        fail(reason);
    }
}

FileRecorder::FileRecorder(std::unique_ptr<SoundFile> file, std::string path, FrameRing &queue,
                           std::size_t latestFrames)
    : FileWorker(std::move(file), std::move(path)), queue_(queue),
      latest_(latestFrames * queue.channels(), 0.0f)
{
}

FileRecorder::~FileRecorder() { finish(); }

void FileRecorder::run()
{
    const std::size_t width = queue_.channels();
    auto lastHeader = Clock::now();
    bool headerBehind = false;
    while (!failed()) {
        // Read before the stop request: a stop seen after an empty look
        // leaves nothing behind, since the stream has stopped by then.
        const bool stopping = stopAsked();
        const std::size_t ready = queue_.readable();
        if (ready == 0) {
            // Idle: the header catches up, so that a stream that ended by
            // itself leaves a whole file even before anyone closes it.
            if (headerBehind) {
                file_->updateHeader();
                headerBehind = false;
                lastHeader = Clock::now();
            }
            if (stopping) {
                break;
            }
            std::this_thread::sleep_for(kIdle);
            continue;
        }
        std::string reason;
        bool wrote = true;
        (void)queue_.read(
            std::min(ready, kChunkFrames), [&](const float *frames, std::size_t, std::size_t count) {
                // Should the queue hand over its frames in several pieces, a failed write skips
                // the pieces after it, and `reason` keeps the error.
                if (!wrote) {
                    return;
                }
                wrote = file_->write(
                    count,
                    [&](std::size_t f, std::size_t k) { return static_cast<double>(frames[f * width + k]); },
                    &reason);
                if (wrote) {
                    // Only after a successful write, so latest() and framesWritten() tell of no
                    // frame that the file refused.
                    keepLatest(frames, count);
                    written_.fetch_add(static_cast<std::int64_t>(count), std::memory_order_acq_rel);
                }
            });
        if (!wrote) {
            fail(reason);
            break;
        }
        headerBehind = true;
        if (Clock::now() - lastHeader >= kHeaderEvery) {
            headerBehind = false;
            file_->updateHeader();
            lastHeader = Clock::now();
        }
    }
}

void FileRecorder::keepLatest(const float *frames, std::size_t count)
{
    const std::size_t width = queue_.channels();
    const std::size_t capacity = latest_.size() / width;
    // With latestFrames 0 nothing is kept; going on would take a remainder by zero below.
    if (capacity == 0) {
        return;
    }
    const std::lock_guard<std::mutex> lock(latestMutex_);
    // Only the last `capacity` frames can survive: with a capacity of 4 and 10 new frames, the
    // first 6 are skipped and frames 6 to 9 are copied.
    const std::size_t skip = count > capacity ? count - capacity : 0;
    for (std::size_t f = skip; f < count; ++f) {
        std::copy_n(frames + f * width, width,
                    latest_.begin() + static_cast<std::ptrdiff_t>(latestNext_ * width));
        latestNext_ = (latestNext_ + 1) % capacity;
    }
    latestFilled_ = std::min(capacity, latestFilled_ + count);
}

std::vector<float> FileRecorder::latest(std::size_t frames) const
{
    const std::size_t width = queue_.channels();
    const std::lock_guard<std::mutex> lock(latestMutex_);
    const std::size_t capacity = latest_.size() / width;
    const std::size_t count = std::min(frames, latestFilled_);
    std::vector<float> copy;
    copy.reserve(count * width);
    for (std::size_t i = 0; i < count; ++i) {
        // latestNext_ is the slot to be written next, so the oldest wanted frame lies `count`
        // slots behind it. With capacity 4, latestNext_ 1 and count 3 the slots are 2, 3, 0.
        // Adding the capacity first keeps the unsigned difference from going below zero.
        const std::size_t slot = (latestNext_ + capacity - count + i) % capacity;
        copy.insert(copy.end(), latest_.begin() + static_cast<std::ptrdiff_t>(slot * width),
                    latest_.begin() + static_cast<std::ptrdiff_t>((slot + 1) * width));
    }
    return copy;
}

FilePlayer::FilePlayer(std::unique_ptr<SoundFile> file, std::string path, FrameRing &queue, bool loop,
                       int *drainAtEnd)
    : FileWorker(std::move(file), std::move(path)), queue_(queue), loop_(loop), drainAtEnd_(drainAtEnd)
{
    // Taken once, here: the thread's reads then never allocate.
    chunk_.reserve(kChunkFrames * queue.channels());
}

FilePlayer::~FilePlayer() { finish(); }

// A short file can reach its end here already; run() then starts with the handling of the end.
void FilePlayer::prefill() { fillOnce(); }

bool FilePlayer::fillOnce()
{
    const std::size_t width = queue_.channels();
    bool any = false;
    while (true) {
        // The cap matches what the constructor reserved for chunk_, and clear() below keeps that
        // memory for the next round.
        const std::size_t room = std::min(queue_.writable(), kChunkFrames);
        if (room == 0) {
            return any;
        }
        chunk_.clear();
        const std::size_t got = file_->read(room, [&](const double *values, std::size_t, std::size_t count) {
            for (std::size_t i = 0; i < count * width; ++i) {
                chunk_.push_back(static_cast<float>(values[i]));
            }
        });
        if (got == 0) {
            atEnd_ = true;
            return any;
        }
        any = true;
        // Never reset, so it still tells after a restart that the file has frames. Without it,
        // looping an empty file would seek and read forever.
        readSomething_ = true;
        (void)queue_.write(got, [&](float *to, std::size_t offset, std::size_t count) {
            std::copy_n(chunk_.data() + offset * width, count * width, to);
        });
    }
}

void FilePlayer::run()
{
    while (!stopAsked() && !failed()) {
        if (!atEnd_) {
            if (!fillOnce() && !atEnd_) {
                std::this_thread::sleep_for(kIdle); // the queue is full
            }
            continue;
        }
        // Counts the times the file was read to its end, not played to its end: the queue may
        // still hold its last frames.
        passes_.fetch_add(1, std::memory_order_acq_rel);
        // An empty file never starts over.
        if (loop_ && readSomething_) {
            if (!file_->seek(0)) {
                fail(file_->lastError());
            }
            atEnd_ = false;
            continue;
        }
        // Stored after the last frames went into the queue, and with release order, so a reader
        // that acquires the 1 also sees those frames. A looping player gets here only when its
        // file is empty.
        if (drainAtEnd_ != nullptr) {
            __atomic_store_n(drainAtEnd_, 1, __ATOMIC_RELEASE);
        }
        break;
    }
}

} // namespace sono
