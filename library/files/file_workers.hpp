// The threads between a block stream's queues and its sound files: a
// recorder that drains the input queue to disk and a player that keeps the
// output queue filled from disk, so that the audio thread never waits for
// the disk. Each is the one consumer (producer) of its queue. A failing disk
// ends nothing by itself: the worker keeps the reason, and the background
// stream, which looks at it, ends the stream.
#ifndef SONO_FILE_WORKERS_HPP
#define SONO_FILE_WORKERS_HPP

#include "frame_ring.hpp"
#include "sound_file.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sono {

// What both workers share: the thread, the stop request, the failure.
class FileWorker {
public:
    virtual ~FileWorker();
    FileWorker(const FileWorker &) = delete;
    FileWorker &operator=(const FileWorker &) = delete;

    // Starts the thread; false when the system has none to give.
    bool start();
    // Asks the thread to end (a recorder first writes what is queued) and
    // waits for it; then the file is closed. Idempotent.
    void finish();
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    // Where a failure is told to the stream (the record's halted flag), so
    // that it ends at once instead of at the next look; set before start().
    void haltOnFailure(int *halted) { halted_ = halted; }
    // "FILE: REASON", once failed() (read after failed() is true).
    std::string failure() const;
    const std::string &path() const { return path_; }
    // A text field (SF_STR_*) written as the file closes, where its format
    // takes text after the samples; set before finish().
    void setClosingText(int field, const std::string &text);
    SoundFile &file() { return *file_; }

protected:
    FileWorker(std::unique_ptr<SoundFile> file, std::string path)
        : file_(std::move(file)), path_(std::move(path))
    {
    }
    void fail(const std::string &reason);
    bool stopAsked() const { return stop_.load(std::memory_order_acquire); }
    virtual void run() = 0;
    // Closes the file at the end of the thread; a failure to close is one.
    void closeFile();

    std::unique_ptr<SoundFile> file_;

private:
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    int *halted_ = nullptr;
    mutable std::mutex failureMutex_;
    std::string failure_;
    int closingField_ = 0;
    std::string closingText_;
};

class FileRecorder final : public FileWorker {
public:
    // `latestFrames`: how many of the newest frames are kept for a look
    // (latest()) without taking them from the file.
    FileRecorder(std::unique_ptr<SoundFile> file, std::string path, FrameRing &queue,
                 std::size_t latestFrames);
    ~FileRecorder() override;
    // A copy of up to `frames` of the newest frames written, interleaved,
    // oldest first.
    std::vector<float> latest(std::size_t frames) const;
    std::int64_t framesWritten() const { return written_.load(std::memory_order_acquire); }
    int width() const { return static_cast<int>(queue_.channels()); }

private:
    void run() override;
    void keepLatest(const float *frames, std::size_t count);

    FrameRing &queue_;
    std::atomic<std::int64_t> written_{0};
    mutable std::mutex latestMutex_;
    std::vector<float> latest_; // a circle of latestFrames frames
    std::size_t latestNext_ = 0;
    std::size_t latestFilled_ = 0;
};

class FilePlayer final : public FileWorker {
public:
    // At the file's end: starts over when `loop`, else stores 1 into
    // `*drainAtEnd` (the record's draining flag), where it is not null, so
    // that the stream ends once the queue has played out.
    FilePlayer(std::unique_ptr<SoundFile> file, std::string path, FrameRing &queue, bool loop,
               int *drainAtEnd);
    ~FilePlayer() override;
    std::int64_t passes() const { return passes_.load(std::memory_order_acquire); }
    bool loops() const { return loop_; }
    // Fills the queue before the stream starts (on the starting thread,
    // before start()), so that the stream's first buffer plays the file.
    void prefill();

private:
    void run() override;
    // Reads as much as the queue has room for; false when nothing was read.
    bool fillOnce();

    FrameRing &queue_;
    bool loop_;
    int *drainAtEnd_;
    std::atomic<std::int64_t> passes_{0};
    std::vector<float> chunk_;
    bool atEnd_ = false;
    bool readSomething_ = false;
};

} // namespace sono

#endif
