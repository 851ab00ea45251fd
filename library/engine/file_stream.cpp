// The background stream between sound files and devices: a block stream
// whose queues a recorder thread drains to a file and a player thread fills
// from one.
#include "sonocore.h"

#include "stream_table.hpp"
#include "file_workers.hpp"
#include "stream_files.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

int startFileStreamIn(sono::Stream &bg, const sonoFileStreamSetup *setup, const sonoStreamOptions *options,
                      char **message);

} // namespace

// Checks what can be judged from the arguments alone, then takes a stream slot and leaves the
// files and the device to startFileStreamIn, whose code goes through settleStart together with the
// slot.
int startFileStreamWithHandle(const sonoFileStreamSetup *setup, const sonoStreamOptions *options,
                              char **message, long long *handle)
{
    // Both results are cleared before the first check, so a refused call leaves a null message and
    // a handle of 0. Either pointer may be null.
    if (message != nullptr) {
        *message = nullptr;
    }
    if (handle != nullptr) {
        *handle = 0;
    }
    if (setup == nullptr || (setup->playPath == nullptr && setup->recordPath == nullptr)) {
        return paBadBufferPtr;
    }
    const bool loop = options != nullptr && options->loop != 0;
    // A loop is accepted only for a play without a recording.
    if (loop && (setup->recordPath != nullptr || setup->playPath == nullptr)) {
        return paInvalidFlag;
    }
    if (setup->recordPath != nullptr && setup->inChannels < 1) {
        return paInvalidChannelCount;
    }
    PaError refusal = paNoError;
    sono::Stream *slot = sono::slotForStart(handle, &refusal);
    if (slot == nullptr) {
        return refusal;
    }
    return sono::settleStart(slot, handle, startFileStreamIn(*slot, setup, options, message));
}

int startFileStream(const sonoFileStreamSetup *setup, const sonoStreamOptions *options, char **message)
{
    return startFileStreamWithHandle(setup, options, message, nullptr);
}

namespace {

// Opens the files first, then shapes the block stream from them, starts it, and starts the worker
// threads last. A refusal with a text goes through `refuse`; the others return a bare code.
int startFileStreamIn(sono::Stream &bg, const sonoFileStreamSetup *setup, const sonoStreamOptions *options,
                      char **message)
{
    const bool loop = options != nullptr && options->loop != 0;
    // The text is copied with its terminating zero into a MyHeapAlloc block left to the caller. If
    // that allocation fails, the code is still SONO_FILE_FAILED, only without a text.
    const auto refuse = [message](const std::string &text) {
        if (message != nullptr) {
            *message = static_cast<char *>(MyHeapAlloc(text.size() + 1, sono::kBackgroundSource, __LINE__));
            if (*message != nullptr) {
                std::memcpy(*message, text.c_str(), text.size() + 1);
            }
        }
        return SONO_FILE_FAILED;
    };
    sono::StreamFiles files;
    std::string failure;
    if (!sono::openStreamFiles(*setup, &files, &failure)) {
        return refuse(failure);
    }
    // The caller may turn the file down once its properties are known and before a device is
    // asked; its nonzero code is returned unchanged.
    if (files.play && setup->checkPlayed != nullptr) {
        sonoSoundFileInfo played{};
        sono::describeSound(*files.play, &played);
        if (const int refusal = setup->checkPlayed(setup->checkContext, &played); refusal != 0) {
            return refusal;
        }
    }
    // A side without a file gets 0 channels. The output width is the file's own, the input width
    // the caller's.
    sonoBlockStreamSetup sides{};
    sides.outChannels = files.play ? files.play->info().channels : 0;
    sides.outDevice = setup->outDevice;
    sides.inChannels = files.record ? setup->inChannels : 0;
    sides.inDevice = setup->inDevice;
    sides.sampleRate = files.rate(*setup);
    sides.queueSeconds = setup->queueSeconds > 0.0 ? setup->queueSeconds : 2.0;
    // The loop is the reader's: the block stream itself only plays its queue.
    sonoStreamOptions shaped =
        options != nullptr
            ? *options
            : sonoStreamOptions{nullptr, nullptr, SONO_LATENCY_LOW, 0.0, SONO_BLOCK_SIZE_DEFAULT, 0};
    // prepareBlockRun refuses a loop with paInvalidFlag, so the flag is cleared in this copy and
    // `loop` is handed to the FilePlayer instead.
    shaped.loop = 0;
    std::shared_ptr<sono::DuplexRun> run;
    sono::StreamShape shape;
    PaError code =
        sono::prepareBlockRun(sides, &shaped, sono::backgroundDefaults(sides.outChannels), &run, &shape);
    if (code != paNoError) {
        return code;
    }
    sono::DuplexRecord &record = run->record;
    // With both files the limit is the played length plus the tail: 48000 frames and a tail of
    // 4800 give 52800. A recording alone takes the requested frames, with negative counts becoming
    // 0.
    if (files.play && files.record) {
        record.queueLimit =
            static_cast<std::int64_t>(files.play->info().frames) + sono::tailFramesOf(*setup, files);
    } else if (files.record) {
        record.queueLimit = std::max(setup->frames, 0LL);
    }
    // Declared after `run`, so that an early return destroys the workers before this reference to
    // the record, whose flags they point to, is dropped.
    std::unique_ptr<sono::FilePlayer> player;
    std::unique_ptr<sono::FileRecorder> recorder;
    // Made once the device has opened the stream and its queues exist: what
    // they take follows from a rate and channels the device has taken.
    const auto workers = [&]() -> PaError {
        // An allocation failure becomes a code here, so startRun gets a PaError from `workers`
        // rather than std::bad_alloc.
        try {
            if (files.play) {
                // Without a recording, the play ends at its file's end.
                player = std::make_unique<sono::FilePlayer>(std::move(files.play), files.playPath,
                                                            *record.outQueue, loop,
                                                            files.record ? nullptr : &record.draining);
                player->prefill();
            }
            if (files.record) {
                recorder = std::make_unique<sono::FileRecorder>(std::move(files.record), files.recordPath,
                                                                *record.inQueue,
                                                                static_cast<std::size_t>(sides.sampleRate));
            }
        } catch (const std::bad_alloc &) {
            return paInsufficientMemory;
        }
        return paNoError;
    };
    // Noted now because `workers` moves files.play into the player, after which the pointer is
    // null. The kind below is set before startRun for the same reason.
    const bool playing = files.play != nullptr;
    bg.kind = files.play && files.record ? SONO_KIND_FILE_PLAYRECORD
              : files.play               ? SONO_KIND_FILE_PLAY
                                         : SONO_KIND_FILE_RECORD;
    code = sono::startRun(bg, run, shape, sono::HostBlock<double>(nullptr, sono::kBackgroundSource), workers);
    // Only a stream that plays a file explains a refused rate in words; a recording alone returns
    // the plain code.
    if (code == paInvalidSampleRate && playing) {
        return refuse(sono::fileMessage(files.playPath, "the device refuses the file's rate of " +
                                                            std::to_string(sides.sampleRate) + " Hz"));
    }
    if (code != paNoError) {
        return code;
    }
    // Reached only when the device has taken the stream. From here on the stream has started, so
    // each failure releases `bg` before it returns.
    if (!files.keep(&failure)) {
        bg.release();
        return refuse(failure);
    }
    if (recorder) {
        // Written before the first frame: FLAC and Ogg take their comments only then.
        bg.recordComment = std::string("device ") + (setup->device != nullptr ? setup->device : "") + " (" +
                           bg.report.hostApi + "), input latency " + std::to_string(bg.report.inputLatency) +
                           " s";
        recorder->file().setText(SF_STR_SOFTWARE, std::string("sono ") + SONO_VERSION_TEXT);
        recorder->file().setText(SF_STR_COMMENT, bg.recordComment);
    }
    // A recording alone with a limit of 0, as from a request of 0 or -5 frames, has no end of its
    // own, and neither has a loop.
    bg.untilStopped = loop || (recorder && !player && record.queueLimit == 0);
    // The casts give both pointers the one type the list needs; a missing worker is null. Both get
    // the same halt flag, and they get it before their threads start.
    for (sono::FileWorker *worker :
         {static_cast<sono::FileWorker *>(player.get()), static_cast<sono::FileWorker *>(recorder.get())}) {
        if (worker != nullptr) {
            worker->haltOnFailure(&record.halted);
        }
    }
    // The threads start last, when the file texts and the halt flag are in place. The workers pass
    // to `bg` only after every start has succeeded.
    if ((player && !player->start()) || (recorder && !recorder->start())) {
        bg.release();
        return paInsufficientMemory;
    }
    bg.player = std::move(player);
    bg.recorder = std::move(recorder);
    return paNoError;
}

} // namespace
