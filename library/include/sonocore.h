/* sonocore: the audio library. Plain C exports over PortAudio v19.
 *
 * Every function that touches devices or streams runs inside a PortAudio
 * bracket of its own (Pa_Initialize ... Pa_Terminate), so nothing of
 * PortAudio's survives a call, unless a caller holds one start for several
 * calls (holdPortAudioStart). Every block returned comes from the host's
 * MyHeapAlloc and belongs to the caller, who releases it with MyHeapFree
 * (arrays of names with freeArrayOfString).
 *
 * Names: the original exports keep theirs (pa_playwav, getDeviceInfoName,
 * ...); every later one is lower camel case with a verb first
 * (startBackgroundStream, getErrorText), its types are "sono" + upper camel
 * case (sonoStreamReport), its constants SONO_ + upper case. */
#ifndef SONOCORE_H
#define SONOCORE_H

#include <portaudio.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef SONOCORE_API
#define SONOCORE_API __attribute__((visibility("default")))
#endif

/* --- Starting PortAudio ------------------------------------------------- */
/* PortAudio 19.6 aborts the process when ALSA_CONFIG_PATH gives alsa-lib a
 * configuration without a "default" (or "dmix") PCM. Before every Pa_Initialize the library checks the
 * variable; while it gives a problem, no function starts PortAudio: the
 * queries answer as after a failed Pa_Initialize, the engines return
 * paNotInitialized. Unset or empty, the variable is no problem. */
enum {
    SONO_ALSA_CONFIG_USABLE = 0,
    SONO_ALSA_CONFIG_MISSING = 1,   /* no file of the list exists */
    SONO_ALSA_CONFIG_EMPTY = 2,     /* the files exist and are all empty */
    SONO_ALSA_CONFIG_NO_DEFAULT = 3 /* the files define no PCM named default (nor dmix) */
};
SONOCORE_API int getAlsaConfigProblem(void);

/* From holdPortAudioStart to the matching releasePortAudioStart, the
 * library's calls share one PortAudio start: the first bracket whose
 * Pa_Initialize succeeds keeps its start, and every later one runs inside
 * it without a Pa_Initialize of its own. So a command that reads a
 * device's name, checks a channel map and opens a stream starts PortAudio
 * once (on JACK a start costs about 0.1 s), and all its calls see one
 * device list. The release ends the start, or leaves it to a background
 * stream started meanwhile until that stream is collected. A start that
 * fails is not kept: the next bracket tries again. Holds nest; the
 * outermost release ends the start. */
SONOCORE_API void holdPortAudioStart(void);
SONOCORE_API void releasePortAudioStart(void);

/* --- Version, error text and default devices -------------------------- */

SONOCORE_API int getversion(void);
/* A copy of PortAudio's version text, or NULL when no copy can be made. */
SONOCORE_API char *getversiontxt(void);
/* A copy of PortAudio's text for an error code, or NULL. */
SONOCORE_API char *pa_geterror(int code);
/* A copy of the text for any code the library returns, or NULL: the
 * library's own codes (sonoError: SONO_INTERRUPTED, ...; positive) read as
 * a sentence's end ("interrupted"), PortAudio's codes (0 or negative) as
 * pa_geterror gives them. */
SONOCORE_API char *getErrorText(int code);
/* The number of devices, or PortAudio's negative error code. */
SONOCORE_API int getdevicecount(void);
/* Device indices; -1 (paNoDevice) when there is none. */
SONOCORE_API int getDefaultInputDeviceID(void);
SONOCORE_API int getDefaultOutputDeviceID(void);
/* The default device's default rate truncated toward zero; 0 when PortAudio
 * describes no default device, so that there is no rate to read. */
SONOCORE_API int getDefaultInputSampleRate(void);
SONOCORE_API int getDefaultOutputSampleRate(void);

/* --- Per-device tables ------------------------------------------------- */
/* Each returns one element per device in index order and writes the element
 * count through `count` (0 whenever the result is NULL). Devices without a
 * PortAudio record read "error", -1 or -1.0. */

SONOCORE_API char **getDeviceInfoName(int *count);
SONOCORE_API int *getDeviceInfoMaxInputChannels(int *count);
SONOCORE_API int *getDeviceInfoMaxOutputChannels(int *count);
SONOCORE_API double *getDeviceInfoDefaultLowInputLatency(int *count);
SONOCORE_API double *getDeviceInfoDefaultLowOutputLatency(int *count);
SONOCORE_API double *getDeviceInfoDefaultHighInputLatency(int *count);
SONOCORE_API double *getDeviceInfoDefaultHighOutputLatency(int *count);
SONOCORE_API double *getDeviceInfoDefaultSampleRate(int *count);

/* --- One snapshot of the devices and host APIs ----------------------------- */
/* Every column of the device list from one enumeration in one bracket, so
 * that all columns describe the same devices. Each column holds `count`
 * elements in device-index order, or is NULL when it could not be made (no
 * memory); with a failed enumeration `count` is 0 and every column NULL. With
 * no devices a column is what the allocator gives for zero elements. Devices
 * without a PortAudio record read "error", -1 or -1.0, as in the tables above.
 * Every block belongs to the caller; releaseDeviceTable releases them all. */
typedef struct sonoDeviceTable {
    int count;
    char **names;
    double *defaultSampleRates;
    int *maxInputChannels;
    int *maxOutputChannels;
    double *defaultLowInputLatencies;
    double *defaultLowOutputLatencies;
    double *defaultHighInputLatencies;
    double *defaultHighOutputLatencies;
    char **hostApiNames; /* the name of each device's host API ("ALSA", ...) */
} sonoDeviceTable;

SONOCORE_API void getDeviceTable(sonoDeviceTable *table);
/* Releases every column that is not NULL and zeroes the record. */
SONOCORE_API void releaseDeviceTable(sonoDeviceTable *table);

/* PortAudio's host APIs in their index order, with the same column rules.
 * The default devices are device indices, -1 (paNoDevice) where there is
 * none; a host API without a record reads "error" and -1. */
typedef struct sonoHostApiTable {
    int count;
    char **names;
    int *types; /* PaHostApiTypeId */
    int *defaultInputDevices;
    int *defaultOutputDevices;
    int *deviceCounts;
} sonoHostApiTable;

SONOCORE_API void getHostApiTable(sonoHostApiTable *table);
SONOCORE_API void releaseHostApiTable(sonoHostApiTable *table);

/* Whether `device` would open a stream of `channels` 32-bit float channels at
 * `sampleRate`, input when `input` is non-zero, else output: 0 (PortAudio's
 * paFormatIsSupported) or PortAudio's code for the refusal. The device's
 * default low latency is suggested, as the engines do. A device PortAudio
 * has no record for gives paInvalidDevice, and a JACK device once a JACK
 * server has been lost in this process paDeviceUnavailable. */
SONOCORE_API int isFormatSupported(int device, int channels, int sampleRate, int input);

/* --- Sample conversion ------------------------------------------------- */
/* Element for element, no scaling; NULL for a NULL input, n < 1 or no memory. */

SONOCORE_API float *convertDoubleToSample(const double *input, int n);
SONOCORE_API double *convertSampleToDouble(const float *input, int n);

/* --- Playback ----------------------------------------------------------- */

/* The playback callback's user data; lives on pa_playwav's stack. */
typedef struct paPlayData {
    const float *samples; /* channel-planar: channel k, frame f at k*F + f */
    int frameIndex;       /* next frame to deliver, silent frames included */
    int sampleCount;      /* all channels together */
    int channels;
} paPlayData;

/* Plays `sampleCount` planar samples of `channels` channels on `device` at
 * `sampleRate` and returns once they have been played: 0, or a PortAudio
 * error code. */
SONOCORE_API int pa_playwav(const float *samples, int sampleCount, int channels, int device, int sampleRate);
SONOCORE_API int paPlayCallback(const void *input, void *output, unsigned long frameCount,
                                const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags,
                                void *userData);

/* --- Recording ---------------------------------------------------------- */

/* The recording callback's user data; lives on pa_recordwav's stack. */
typedef struct paRecordData {
    float *samples; /* channel-planar recording buffer */
    int channels;
    int frameIndex;  /* frames stored so far */
    int sampleCount; /* frames * channels */
} paRecordData;

/* Records `frames` frames of `channels` channels from `device` at
 * `sampleRate`. Returns a new planar block of frames*channels doubles, or
 * NULL; `*error` receives 0 or a PortAudio error code. NULL with code 0 means
 * the doubles could not be allocated. frames < 1 gives paBadBufferPtr, and
 * frames * channels beyond the 32-bit range paInsufficientMemory, both
 * before PortAudio is touched; a channel count below 1 is left to PortAudio's
 * open (paInvalidChannelCount); a device PortAudio has no record for gives
 * paInvalidDevice without a stream being opened. */
SONOCORE_API double *pa_recordwav(int frames, int channels, int device, int sampleRate, int *error);
/* Where recordIntoBlock converts a recording: a block of frames x channels
 * doubles that `context`'s owner provides and keeps, or NULL when it has none. */
typedef double *(*sonoRecordingDestination)(void *context, int frames, int channels);

/* Records as pa_recordwav does (the same stream, refusals and codes), but
 * converts the planar doubles into a block that `destination` gives, so that
 * a caller who keeps the recording in a matrix of its own needs no block of
 * the library's in between. `destination` is asked once, where pa_recordwav
 * takes its result: after the refusals that need no PortAudio and before the
 * stream opens; not at all for a channel count below 1. Returns 0 (the block holds the recording), a
 * PortAudio error code, or paInsufficientMemory, also when `destination` gives no block. */
SONOCORE_API int recordIntoBlock(int frames, int channels, int device, int sampleRate,
                                 sonoRecordingDestination destination, void *context);
SONOCORE_API int paRecordCallback(const void *input, void *output, unsigned long frameCount,
                                  const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags,
                                  void *userData);

/* --- Interruption ---------------------------------------------------------- */

/* The library's own failures, beside PortAudio's codes (0 or negative):
 * one vocabulary, positive, each with its text from getErrorText. Every
 * export that returns a code returns 0, one of these, or PortAudio's. */
typedef enum sonoError {
    SONO_INTERRUPTED = 1,          /* a wait was interrupted (setInterruptCheck) */
    SONO_STREAM_BUSY = 2,          /* the implicit stream runs: no second one without a handle */
    SONO_NO_STREAM = 3,            /* no block stream to write or read */
    SONO_NOT_BLOCK_STREAM = 4,     /* the stream is not a block stream */
    SONO_NO_SUCH_SIDE = 5,         /* the block stream has no output (input) side */
    SONO_STREAM_ENDED = 6,         /* the block stream has ended; a wait collects it */
    SONO_FILE_FAILED = 7,          /* a sound file failed ("FILE: REASON") */
    SONO_TOO_MANY_STREAMS = 8,     /* SONO_MAX_HANDLED_STREAMS handled streams are not collected */
    SONO_UNKNOWN_STREAM = 9,       /* no stream of that handle: collected, or never made */
    SONO_VIRTUAL_DEVICE_BUSY = 10, /* a second output stream on the virtual device */
    SONO_NOT_STARTED = 11,         /* opened with its start left for startOpenedStreamByHandle */
    SONO_ALREADY_STARTED = 12,     /* a start of a stream that is not left opened */
    SONO_NO_MIXER = 13,            /* sounds are placed on pa_open streams with an output side only */
    /* The refusals of a stream's mixer (scheduleSoundByHandle, cancelSoundByHandle). */
    SONO_SOUND_EMPTY = 14,     /* a sound without samples */
    SONO_SOUND_GAIN = 15,      /* a gain that is not finite */
    SONO_SOUND_MAP_WIDTH = 16, /* an outchannels map not as wide as the sound */
    SONO_SOUND_CHANNEL = 17,   /* a channel the stream does not have */
    SONO_SOUND_FRAME = 18,     /* a negative start, or an end past 2^63 frames */
    SONO_SOUND_TOO_LATE = 19,  /* the start has already been handed to PortAudio */
    SONO_SOUND_FULL = 20,      /* as many sounds in flight as the mixer holds */
    SONO_SOUND_UNKNOWN = 21,   /* no sound of the stream has this id */
    SONO_SOUND_STARTED = 22,   /* a cancel without a fade of a sound that plays */
    SONO_SOUND_ENDED = 23,     /* a cancel of a sound that has ended */
    SONO_SOUND_FADE = 24       /* a fade length that is negative or not finite */
} sonoError;

/* Asked every few milliseconds while the library waits on a stream (the
 * blocking engines and waitBackgroundStream). A non-zero answer aborts the
 * stream, and the wait returns SONO_INTERRUPTED. NULL, the initial state,
 * never interrupts. */
typedef int (*sonoInterruptCheck)(void);
SONOCORE_API void setInterruptCheck(sonoInterruptCheck check);

/* --- Background streams ----------------------------------------------------- */
/* One stream at a time runs in the background while the caller goes on. It
 * keeps a PortAudio bracket of its own open from its start until it is
 * collected or released. */

typedef struct sonoStreamSetup {
    /* Planar frames x outChannels from MyHeapAlloc, or NULL for no output.
     * The library takes it over and releases it with MyHeapFree, whatever
     * the outcome. */
    float *playSamples;
    int outChannels; /* 0: no output */
    int outDevice;
    int inChannels; /* 0: no input */
    int inDevice;
    int frames; /* frames to play and/or record */
    int sampleRate;
} sonoStreamSetup;

/* The most columns a channel map names (see sonoStreamOptions). */
#define SONO_MAX_MAPPED_CHANNELS 256

typedef struct sonoStreamReport {
    int frames;           /* frames moved (at most INT_MAX; framesMoved counts on) */
    int underflows;       /* callbacks flagged with paOutputUnderflow (streams with output) */
    int overflows;        /* callbacks flagged with paInputOverflow (streams with input) */
    int firstXrun;        /* frame index of the first flagged callback, or -1 */
    double inputLatency;  /* seconds, from Pa_GetStreamInfo; 0 without input */
    double outputLatency; /* seconds; 0 without output */
    double sampleRate;    /* the stream's own rate */
    char hostApi[64];     /* the host API's name; "" without a stream */
    /* Since the stream options: */
    long long framesMoved; /* frames moved, 64-bit */
    int outChannels;       /* played columns (0 without output) */
    int inChannels;        /* recorded columns (0 without input) */
    int outChannelsMapped; /* non-zero: outChannelMap holds the columns' device channels */
    int inChannelsMapped;  /* else column k was on channel k */
    int outChannelMap[SONO_MAX_MAPPED_CHANNELS]; /* device channel, from 1, of each column */
    int inChannelMap[SONO_MAX_MAPPED_CHANNELS];
    int blockSize;                 /* frames per buffer asked of PortAudio; 0: PortAudio's choice */
    double requestedInputLatency;  /* seconds suggested to PortAudio; 0 without input */
    double requestedOutputLatency; /* seconds; 0 without output */
    double started;                /* seconds since the epoch, right after the stream started; 0 without */
    double onset;                  /* when the first played frame was due at the converter; NaN: no time */
    double inputOnset;             /* when the first recorded frame was taken; NaN: no time */
    long long passes;              /* whole passes of a looping play; 0 otherwise */
    int loop;                      /* non-zero for a looping play */
    /* Since the block streams: */
    long long firstXrunFrame; /* firstXrun, 64-bit */
    int untilStopped;         /* non-zero while the stream runs until stopped (a loop, an input-only
                                 block stream): waitBackgroundStream would wait for good */
    int blockStream;          /* non-zero for a stream of openBlockStream; then: */
    long long written;        /* output frames queued by writeBlockStream */
    long long firstWritten;   /* the stream frame at which the first of them played, or -1 */
    long long queued;         /* output frames queued and not yet played */
    long long starved;        /* silent frames played between queued ones: the queue ran dry */
    long long firstStarved;   /* the stream frame where the first such gap began, or -1 */
    long long dropped;        /* recorded frames lost to a full input queue */
    long long firstDropped;   /* the stream frame of the first of them, or -1 */
    long long unread;         /* recorded frames not yet read */
} sonoStreamReport;

/* --- Stream options -------------------------------------------------------- */
/* What a stream may be told beyond its devices, rate and channels. A zeroed
 * record except for blockSize (SONO_BLOCK_SIZE_DEFAULT) asks for the stream
 * each engine opens without options. */
enum { SONO_LATENCY_LOW = 0, SONO_LATENCY_HIGH = 1, SONO_LATENCY_SECONDS = 2 };
#define SONO_BLOCK_SIZE_DEFAULT (-1)

typedef struct sonoStreamOptions {
    /* The device channel, counted from 1, of each played (recorded) column,
     * as many as the columns; NULL: column k on channel k. The stream opens
     * as many channels as the highest one named; every other channel of it
     * plays exact silence (is not recorded). Channels below 1, repeated, or
     * more than SONO_MAX_MAPPED_CHANNELS columns: paInvalidChannelCount. */
    const int *outChannelMap;
    const int *inChannelMap;
    int latency;           /* SONO_LATENCY_LOW (the devices' default low latency), _HIGH, _SECONDS */
    double latencySeconds; /* with SONO_LATENCY_SECONDS: the latency suggested to PortAudio */
    int blockSize; /* frames per buffer; SONO_BLOCK_SIZE_DEFAULT: the engine's own; 0: PortAudio's choice */
    int loop;      /* non-zero: a background play starts over at its end until stopped */
} sonoStreamOptions;

/* pa_playwav with options: the same refusals and codes, on the stream the
 * options shape (frames per buffer 256 by default, no flag). A loop gives
 * paInvalidFlag: a blocking play would never end. NULL options: pa_playwav. */
SONOCORE_API int playWithOptions(const float *samples, int sampleCount, int channels, int device,
                                 int sampleRate, const sonoStreamOptions *options);
/* recordIntoBlock with options (frames per buffer 1024 by default,
 * paClipOff); `channels` is the number of recorded columns. A loop gives
 * paInvalidFlag. NULL options: recordIntoBlock. */
SONOCORE_API int recordWithOptions(int frames, int channels, int device, int sampleRate,
                                   const sonoStreamOptions *options, sonoRecordingDestination destination,
                                   void *context);

/* Starts the background stream and returns once it runs: 0, SONO_STREAM_BUSY
 * while another one runs, or a PortAudio code (then nothing runs). A stream
 * that ended unread is released first. Input and output together run as one
 * full-duplex stream, so both move the same frames on one clock (devices of
 * two host APIs: paBadIODeviceCombination). frames < 1, or output channels
 * without samples, give paBadBufferPtr; no channels at all
 * paInvalidChannelCount; a recording beyond the 32-bit range or beyond memory
 * paInsufficientMemory, before anything plays. */
SONOCORE_API int startBackgroundStream(const sonoStreamSetup *setup);
/* The same with options (NULL: none). A loop needs a play without input
 * (else paInvalidFlag). */
SONOCORE_API int startBackgroundStreamWithOptions(const sonoStreamSetup *setup,
                                                  const sonoStreamOptions *options);
/* The report so far of the stream that runs or ended unread (*active as
 * for getBackgroundStreamStatus), a zero report with firstXrun -1 and NaN
 * onsets without one. Returns what getBackgroundStreamStatus returns. */
SONOCORE_API int getBackgroundStreamReport(int *active, sonoStreamReport *report);

/* isFormatSupported for a stream shaped by options (NULL: none): the
 * latency they suggest, and `channels` columns on the channels of the map of
 * the direction asked about (the stream as wide as its highest channel; a
 * map that is not one: paInvalidChannelCount). */
SONOCORE_API int isFormatSupportedWithOptions(int device, int channels, int sampleRate, int input,
                                              const sonoStreamOptions *options);
/* How many standard rates there are: 8000, 11025, 16000, 22050, 32000, 44100,
 * 48000, 88200, 96000, 176400 and 192000 Hz. */
#define SONO_STANDARD_RATE_COUNT 11
/* Those of the standard rates that isFormatSupportedWithOptions accepts for
 * `device`, `channels` and `input`, asked in one PortAudio bracket: written
 * to `accepted` (room for SONO_STANDARD_RATE_COUNT) in increasing order, and
 * their count returned; *defaultRate gets the device's default rate. A
 * negative return is the code that refused the device (or the bracket);
 * *defaultRate is then 0. */
SONOCORE_API int getAcceptedStandardRates(int device, int channels, int input,
                                          const sonoStreamOptions *options, int *accepted,
                                          double *defaultRate);
/* *active is 1 while the stream runs, *frames the frames moved so far (both 0
 * without a stream). Returns 0, or the code of the failure that ended the
 * stream (paDeviceUnavailable for a lost device). */
SONOCORE_API int getBackgroundStreamStatus(int *active, int *frames);
/* Aborts the running stream within milliseconds; what it recorded until then
 * stays for waitBackgroundStream. 0 (also without a stream) or a code. */
SONOCORE_API int stopBackgroundStream(void);
/* Waits until the stream has ended (interruptible, see setInterruptCheck;
 * a block stream with output is told to end once its queue has played),
 * then hands it over and forgets it: its recording (a block stream's frames
 * not yet read; *error paInsufficientMemory when they cannot be) as planar doubles,
 * *frames x *channels from MyHeapAlloc (NULL for a play, and without a
 * stream), its report, and *error: 0, SONO_INTERRUPTED (the stream is aborted
 * and its recording dropped), or the code of its failure. Without a stream it
 * returns at once with NULL, 0 frames and channels, a zero report with
 * firstXrun -1, and *error 0. */
SONOCORE_API double *waitBackgroundStream(int *frames, int *channels, sonoStreamReport *report, int *error);
/* --- Block streams ------------------------------------------------------------- */
/* The background stream fed and read in blocks while it runs: its output
 * plays what writeBlockStream queues (silence while nothing is queued), its
 * input fills a queue that readBlockStream empties; both sides on one clock,
 * so that the k-th frame read was recorded as the stream's k-th frame
 * played. It runs until stopBackgroundStream, or, with an output side, until
 * waitBackgroundStream has let its queue play out. */

/* A block stream that cannot be written or read answers SONO_NO_STREAM,
 * SONO_NOT_BLOCK_STREAM, SONO_NO_SUCH_SIDE or SONO_STREAM_ENDED. */

typedef struct sonoBlockStreamSetup {
    int outChannels; /* 0: no output */
    int outDevice;
    int inChannels; /* 0: no input */
    int inDevice;
    int sampleRate;
    double queueSeconds; /* the capacity of each queue */
    int startPaused; /* non-zero: opened and not started (SONO_STATE_OPENED) until startOpenedStreamByHandle
                      */
} sonoBlockStreamSetup;

/* Starts a block stream: 0, SONO_STREAM_BUSY while another background
 * stream runs, or a PortAudio code (then nothing runs). No channels at all:
 * paInvalidChannelCount; a rate below 1: paInvalidSampleRate; a queue of
 * less than one frame (or not a number): paBadBufferPtr; queues beyond memory: paInsufficientMemory. The
 * options apply as to startBackgroundStreamWithOptions, except the loop (paInvalidFlag). */
SONOCORE_API int openBlockStream(const sonoBlockStreamSetup *setup, const sonoStreamOptions *options);
/* Queues `frames` frames of `channels` planar doubles (channel k, frame f at
 * k * frames + f; channels must be the stream's output columns, else
 * paInvalidChannelCount), converted to floats, waiting while the queue is
 * full (0 frames: nothing, whatever the channels); *written receives the
 * frames queued, all of them unless the wait was
 * interrupted (SONO_INTERRUPTED: a leading part stays queued) or the stream
 * failed (its code). 0, a SONO_ code above, or a PortAudio code. */
SONOCORE_API int writeBlockStream(const double *samples, int frames, int channels, int *written);
/* Hands the next `frames` recorded frames (waiting until they are in), or
 * with frames < 0 every frame recorded and not yet read, to a block that
 * `destination` gives (asked once, for the count; not at all for none), as
 * planar doubles. *read receives the frames handed over. An interrupted
 * wait (SONO_INTERRUPTED) or a failed stream hands over nothing and keeps
 * the frames taken, which come first at the next read. A stream that has
 * ended by itself or by stopBackgroundStream, until waitBackgroundStream
 * collects it, hands over what is left of its recording: at most `frames`,
 * none once it is empty (0 and *read 0; a file recording has none left).
 * 0, a SONO_ code, a PortAudio code, or paInsufficientMemory when the count
 * passes the 32-bit range or `destination` gives no block. */
SONOCORE_API int readBlockStream(int frames, sonoRecordingDestination destination, void *context, int *read);

/* --- Sound files ------------------------------------------------------------- */
/* Files of every format libsndfile reads; written as the extension says
 * (.wav, .w64, .aiff, .caf, .flac, .ogg, .opus, .mp3). An integer sample
 * type of b bits holds round(x * 2^(b-1)), clipped, so that a value read
 * back is the written one rounded to its step. A failure returns
 * SONO_FILE_FAILED and, where `message` is not NULL, "FILE: REASON" in a
 * block of the host's heap for the caller to release (REASON libsndfile's
 * own, or what the format refuses). */
#define SONO_BITS_DEFAULT 0 /* the format's first: 24 bits, where it has a depth */
#define SONO_BITS_FLOAT (-1)

typedef struct sonoSoundFileInfo {
    long long frames;
    int channels;
    int sampleRate;
    int bits;         /* of the samples: 8 to 32 (32 also for float), 64; 0 for compressed ones */
    char format[64];  /* libsndfile's name of the container ("WAV (Microsoft)") */
    char subtype[64]; /* and of the sample type ("Signed 24 bit PCM") */
} sonoSoundFileInfo;

/* Describes a sound file without reading its samples. */
SONOCORE_API int describeSoundFile(const char *path, sonoSoundFileInfo *info, char **message);
/* Reads frames first..last (counted from 1; last < 0: to the end) into a
 * planar frames x channels block that `destination` gives (not asked for
 * none), and describes the file in *info. paInsufficientMemory when the
 * block cannot be had. */
SONOCORE_API int readSoundFile(const char *path, long long first, long long last,
                               sonoRecordingDestination destination, void *context, sonoSoundFileInfo *info,
                               char **message);
/* Writes planar frames x channels doubles at `sampleRate`; bits:
 * SONO_BITS_DEFAULT, SONO_BITS_FLOAT, 8, 16, 24 or 32, as the format takes
 * them. */
SONOCORE_API int writeSoundFile(const char *path, const double *samples, int frames, int channels,
                                int sampleRate, int bits, char **message);

/* The background stream between sound files and devices: a recording
 * straight into a file (a thread of the library drains the input queue to
 * disk; the header of WAV, W64, AIFF and CAF files is brought up to date
 * every second, so that a killed process leaves a file that reads back
 * with every frame but the last second's), a play of a file (a thread keeps
 * the output queue filled; memory does not grow with the file), or both on
 * one clock for as many frames as the played file has plus a tail. */
typedef struct sonoFileStreamSetup {
    const char *playPath; /* NULL: no play; its rate and channels are the stream's */
    int outDevice;
    const char *recordPath; /* NULL: no recording */
    int inChannels;
    int inDevice;
    int sampleRate;       /* the recording's, without a play */
    int bits;             /* the recording's samples: SONO_BITS_DEFAULT, SONO_BITS_FLOAT, 8, 16, 24, 32 */
    long long frames;     /* the recording's length without a play; 0: until stopped */
    long long tailFrames; /* with both: frames recorded after the played file's */
    double queueSeconds;  /* each queue's capacity; 0: 2 s */
    const char *device;   /* the device's name, for the recording's text fields (may be NULL) */
    /* Since the played files that are read only once (a FIFO): */
    double tailSeconds; /* with both: seconds recorded after the played file's, at its rate (beside
                           tailFrames) */
    /* Asked once the played file is open, with what it is, before anything
     * starts: 0 to go on, or a code that startFileStream then returns as it
     * is (the caller has told why). NULL: nothing is asked. */
    int (*checkPlayed)(void *context, const sonoSoundFileInfo *played);
    void *checkContext;
} sonoFileStreamSetup;

/* Opens the files, then starts the stream: 0, SONO_STREAM_BUSY, a
 * PortAudio code, SONO_FILE_FAILED with "FILE: REASON" in *message (a
 * block of the host's heap), or what checkPlayed refused with. Nothing runs
 * after a failure, and a recording file made for it is removed. The played
 * file is opened once, so that a FIFO or a pipe plays as a file does. A loop (options) plays the file again
 * and again until stopped (without a recording). While it runs, a disk that fails ends the stream with
 * SONO_FILE_FAILED (getErrorText tells the file and libsndfile's reason); stopBackgroundStream writes what is
 * still queued before it closes the file. readBlockStream on a file recording hands over a copy of the latest
 * frames written (at most a second's), and takes nothing from the file. */
SONOCORE_API int startFileStream(const sonoFileStreamSetup *setup, const sonoStreamOptions *options,
                                 char **message);

/* Aborts and releases the stream, if any: for unloading and exit. */
SONOCORE_API void releaseBackgroundStream(void);

/* The frames of an ended stream's recording (a block stream's unread
 * frames) that the last start released before waitBackgroundStream
 * collected them: 0 when it had none, when it was collected, failed or
 * recorded into a file. Answered once: then 0 until another start
 * discards a recording. */
SONOCORE_API long long takeDiscardedFrames(void);

/* --- Several streams, with handles ------------------------------------------- */
/* Beside the implicit stream of the calls above (handle 0), streams started
 * with a handle run at once, each on devices of its own or on one device where
 * its host API shares it (JACK; ALSA through dmix and dsnoop). A handle is a
 * number never reused in the process. A handled stream is never released
 * implicitly: it counts toward SONO_MAX_HANDLED_STREAMS until a wait collects
 * it. PortAudio is started once for all running streams (its starts nest) and
 * ended with the last. Each stream keeps its own report, xruns, queues and
 * files; a lost device ends only the streams on it. */
#define SONO_IMPLICIT_STREAM 0
#define SONO_MAX_HANDLED_STREAMS 16

/* A stream's state. Opened: opened and not yet started. Starting: its start
 * runs. Running. Draining: a wait lets its queued output play out. Ended: it
 * stopped or ran to its end, and holds what it left until a wait collects it.
 * Failed: it ended with a failure. Collected: a wait took it (or it never
 * was). */
typedef enum sonoStreamState {
    SONO_STATE_OPENED = 0,
    SONO_STATE_STARTING = 1,
    SONO_STATE_RUNNING = 2,
    SONO_STATE_DRAINING = 3,
    SONO_STATE_ENDED = 4,
    SONO_STATE_FAILED = 5,
    SONO_STATE_COLLECTED = 6
} sonoStreamState;

/* What a stream is and does now, read without changing anything. */
typedef enum sonoStreamKind {
    SONO_KIND_PLAY = 0,        /* pa_play */
    SONO_KIND_RECORD = 1,      /* pa_record */
    SONO_KIND_PLAYRECORD = 2,  /* pa_playrec */
    SONO_KIND_BLOCK = 3,       /* pa_open */
    SONO_KIND_FILE_RECORD = 4, /* pa_recordfile */
    SONO_KIND_FILE_PLAY = 5,   /* pa_playfile */
    SONO_KIND_FILE_PLAYRECORD = 6
} sonoStreamKind;

typedef struct sonoStreamDescription {
    long long handle;
    int state;       /* sonoStreamState */
    int kind;        /* sonoStreamKind */
    int outDevice;   /* -1 without output */
    int inDevice;    /* -1 without input */
    int outChannels; /* the stream's own widths, 0 for a side it does not have */
    int inChannels;
    double sampleRate;
    long long frames; /* moved so far */
    char hostApi[64];
    /* On JACK, the first of PortAudio's ports of each side ("out_2" is
     * firstOutPort 2): its ports are PortAudio:out_F ... out_(F+outChannels-1);
     * -1 elsewhere and for a side it does not have. */
    int firstOutPort;
    int firstInPort;
} sonoStreamDescription;

/* The starts of the calls above with a handle: `handle` NULL starts the
 * implicit stream (as those calls do), else a new handled stream whose handle
 * is written there (0 after a failure). The refusals beyond theirs:
 * SONO_TOO_MANY_STREAMS, SONO_VIRTUAL_DEVICE_BUSY (a second output stream on
 * the virtual device, whose playback is one file; input streams share it).
 * Nothing starts after a refusal, and other streams run on. */
SONOCORE_API int startStreamWithHandle(const sonoStreamSetup *setup, const sonoStreamOptions *options,
                                       long long *handle);
SONOCORE_API int openBlockStreamWithHandle(const sonoBlockStreamSetup *setup,
                                           const sonoStreamOptions *options, long long *handle);
SONOCORE_API int startFileStreamWithHandle(const sonoFileStreamSetup *setup, const sonoStreamOptions *options,
                                           char **message, long long *handle);

/* The calls above on the stream of `handle` (0: the implicit stream, as they
 * do): the same answers, and SONO_UNKNOWN_STREAM for a handle of no stream
 * (collected, or never made). A wait that is interrupted aborts only its own
 * stream; a wait on a handled stream collects it. */
SONOCORE_API int getStreamReportByHandle(long long handle, int *active, sonoStreamReport *report);
SONOCORE_API int stopStreamByHandle(long long handle);
SONOCORE_API double *waitStreamByHandle(long long handle, int *frames, int *channels,
                                        sonoStreamReport *report, int *error);
SONOCORE_API int writeBlockStreamByHandle(long long handle, const double *samples, int frames, int channels,
                                          int *written);
SONOCORE_API int readBlockStreamByHandle(long long handle, int frames, sonoRecordingDestination destination,
                                         void *context, int *read);
/* Stops every stream, the implicit one and the handled ones: 0 or the first
 * failure. What they recorded stays for their waits. */
SONOCORE_API int stopAllStreams(void);

/* Starts a block stream opened with startPaused: 0, SONO_UNKNOWN_STREAM,
 * SONO_ALREADY_STARTED (it is not left opened), or PortAudio's refusal (then
 * the stream is gone: a handled one collected). */
SONOCORE_API int startOpenedStreamByHandle(long long handle);

/* Sounds placed at exact output frames of a block stream with an output side
 * (pa_open), summed with its queue and with each other. Frame 0 is the first
 * frame of the stream's first callback. Other streams: SONO_NO_MIXER (or
 * SONO_UNKNOWN_STREAM); a stream that has ended: SONO_STREAM_ENDED. */
enum { SONO_AT_FRAME = 0, SONO_AT_NOW = 1, SONO_AT_AFTER = 2 };
typedef struct sonoSoundPlacement {
    const double *samples; /* frames x columns, planar (column after column) */
    int frames;
    int columns;
    const int *outChannels; /* the stream channel, from 1, of each column; NULL: column k on channel k */
    int mapWidth;           /* the entries of outChannels */
    double gain;
    int at;          /* SONO_AT_FRAME, _NOW (two blocks past what PortAudio has), _AFTER */
    long long frame; /* with SONO_AT_FRAME */
} sonoSoundPlacement;
/* 0 with the sound's id and its exact start frame, or a refusal:
 * SONO_SOUND_EMPTY ... SONO_SOUND_FULL, paInsufficientMemory; after
 * SONO_SOUND_TOO_LATE *needed is the earliest start that was possible (else -1). */
SONOCORE_API int scheduleSoundByHandle(long long handle, const sonoSoundPlacement *placement, long long *id,
                                       long long *startFrame, long long *needed);
/* Removes a sound that has not started (fade < 0), or ends one with a linear
 * fade of `fade` seconds (one that has not started is removed):
 * 0, SONO_SOUND_UNKNOWN, SONO_SOUND_STARTED, SONO_SOUND_ENDED, SONO_SOUND_FADE. */
SONOCORE_API int cancelSoundByHandle(long long handle, long long id, double fade);

/* What became of a sound (the first two are not final). */
enum {
    SONO_SOUND_PENDING = 0,
    SONO_SOUND_PLAYING = 1,
    SONO_SOUND_PLAYED = 2,
    SONO_SOUND_CUT = 3,
    SONO_SOUND_FADED = 4,
    SONO_SOUND_CANCELLED = 5,
    SONO_SOUND_NEVER_REACHED = 6
};
typedef struct sonoSoundReport {
    long long id;
    long long startFrame;
    long long frames;
    int outcome;        /* SONO_SOUND_PENDING ... */
    double onsetTime;   /* PortAudio's stream time of its first frame at the DAC; NaN when unknown */
    long long endFrame; /* the frame after its last frame mixed; -1 while in flight or never started */
    double endTime;     /* NaN while in flight or never started */
    int xrun;           /* non-zero: a buffer it was mixed into had an xrun */
} sonoSoundReport;
typedef struct sonoMixerStatus {
    long long outputFrame; /* the first frame not yet handed to PortAudio */
    double streamTime;     /* PortAudio's stream time of the latest callback (NaN before one) */
    double outputTime;     /* PortAudio's DAC time of the latest buffer's first frame (NaN before one) */
    long long bufferFrame; /* that buffer's first frame (-1 before one) */
    long long overs;       /* summed samples beyond +-1 so far */
    int sounds;            /* sounds scheduled on the stream */
} sonoMixerStatus;
/* The mixer's progress and its sounds' reports in id order: up to `capacity`
 * written to `reports` (may be NULL). 0, SONO_UNKNOWN_STREAM or SONO_NO_MIXER. */
SONOCORE_API int getMixerReportByHandle(long long handle, sonoMixerStatus *status, sonoSoundReport *reports,
                                        int capacity);

/* The state of the stream of `handle`, observed without side effects: a
 * stream that has ended by itself reads SONO_STATE_ENDED (or FAILED) before
 * any call concludes it. SONO_STATE_COLLECTED for a handle of no stream. */
SONOCORE_API int getStreamState(long long handle);
/* Describes the stream of `handle` without side effects: 0, or
 * SONO_UNKNOWN_STREAM (the record is then zeroed, its handle and devices -1). */
SONOCORE_API int describeStreamByHandle(long long handle, sonoStreamDescription *description);
/* The handles of the streams not yet collected, the implicit stream's 0 first
 * when it has one, then the handled ones in their order: up to `capacity`
 * written, their count returned. */
SONOCORE_API int listStreamHandles(long long *handles, int capacity);
/* A copy of this process's token (from MyHeapAlloc, or NULL): a text that
 * tells this session's handles from another's. */
SONOCORE_API char *getSessionToken(void);

#ifdef __cplusplus
}
#endif

#endif
