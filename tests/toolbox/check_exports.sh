#!/usr/bin/env bash
# The libraries export exactly what their callers bind by name: Scilab binds
# the gateway's entries, the gateway binds the audio library's functions.
#   usage: check_exports.sh LIBRARY_DIR TOOLBOX_ROOT
set -u
libdir=$1
root=$2
status=0

expect() {
    local library=$1
    shift
    local exported
    exported=$(nm -D --defined-only "$libdir/$library" | awk '{ print $3 }' | sort)
    for name in "$@"; do
        if ! grep -qx "$name" <<<"$exported"; then
            echo "FAIL $library does not export $name"
            status=1
        fi
    done
    # Nothing else: C++ internals stay hidden.
    local extra
    extra=$(comm -23 <(echo "$exported" | grep -v '^_\(init\|fini\)$') <(printf '%s\n' "$@" | sort))
    if [ -n "$extra" ]; then
        echo "FAIL $library also exports: $(echo $extra)"
        status=1
    fi
}

expect libsonocore.so \
    getversion getversiontxt pa_geterror getdevicecount \
    getDefaultInputDeviceID getDefaultOutputDeviceID getDefaultInputSampleRate getDefaultOutputSampleRate \
    getDeviceInfoName getDeviceInfoMaxInputChannels getDeviceInfoMaxOutputChannels \
    getDeviceInfoDefaultLowInputLatency getDeviceInfoDefaultLowOutputLatency \
    getDeviceInfoDefaultHighInputLatency getDeviceInfoDefaultHighOutputLatency getDeviceInfoDefaultSampleRate \
    convertDoubleToSample convertSampleToDouble pa_playwav paPlayCallback pa_recordwav paRecordCallback \
    getDeviceTable releaseDeviceTable getHostApiTable releaseHostApiTable isFormatSupported \
    getAlsaConfigProblem holdPortAudioStart releasePortAudioStart recordIntoBlock getErrorText playWithOptions recordWithOptions isFormatSupportedWithOptions getAcceptedStandardRates \
    setInterruptCheck startBackgroundStream getBackgroundStreamStatus stopBackgroundStream \
    waitBackgroundStream releaseBackgroundStream startBackgroundStreamWithOptions getBackgroundStreamReport \
    takeDiscardedFrames \
    openBlockStream writeBlockStream readBlockStream \
    describeSoundFile readSoundFile writeSoundFile startFileStream \
    startStreamWithHandle openBlockStreamWithHandle startFileStreamWithHandle getStreamReportByHandle \
    stopStreamByHandle waitStreamByHandle writeBlockStreamByHandle readBlockStreamByHandle stopAllStreams \
    getStreamState describeStreamByHandle listStreamHandles getSessionToken
commands=$("$(dirname "$0")/command_names.sh" "$root")
# shellcheck disable=SC2086 # one command function per name
expect libsonogate.so sonogate_ sonogate commandTable $(printf 'sci_%s ' $commands)
expect libsonohost.so MyHeapAlloc MyHeapFree strdup_windows com_ pvApiCtx

[ "$status" -eq 0 ] && echo "exports: 3 passed, 0 failed"
exit "$status"
