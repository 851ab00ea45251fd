/* sonocore: the audio library. Plain C exports over PortAudio v19.
 *
 * Every function that touches devices or streams runs inside a PortAudio
 * bracket of its own (Pa_Initialize ... Pa_Terminate), so nothing of
 * PortAudio's survives a call. Every block returned comes from the host's
 * MyHeapAlloc and belongs to the caller, who releases it with MyHeapFree
 * (arrays of names with freeArrayOfString). */
#ifndef SONOCORE_H
#define SONOCORE_H

#include <portaudio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SONOCORE_API __attribute__((visibility("default")))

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

/* --- Version, error text and default devices -------------------------- */

SONOCORE_API int getversion(void);
/* A copy of PortAudio's version text, or NULL when no copy can be made. */
SONOCORE_API char *getversiontxt(void);
/* A copy of PortAudio's text for an error code, or NULL. */
SONOCORE_API char *pa_geterror(int code);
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
SONOCORE_API int pa_playwav(const float *samples, int sampleCount, int channels, int device,
                            int sampleRate);
SONOCORE_API int paPlayCallback(const void *input, void *output, unsigned long frameCount,
                                const PaStreamCallbackTimeInfo *timeInfo,
                                PaStreamCallbackFlags statusFlags, void *userData);

/* --- Recording ---------------------------------------------------------- */

/* The recording callback's user data; lives on pa_recordwav's stack. */
typedef struct paRecordData {
    float *samples;  /* channel-planar recording buffer */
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
SONOCORE_API double *pa_recordwav(int frames, int channels, int device, int sampleRate,
                                  int *error);
SONOCORE_API int paRecordCallback(const void *input, void *output, unsigned long frameCount,
                                  const PaStreamCallbackTimeInfo *timeInfo,
                                  PaStreamCallbackFlags statusFlags, void *userData);

#ifdef __cplusplus
}
#endif

#endif
