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
    getStreamState describeStreamByHandle listStreamHandles getSessionToken \
    startOpenedStreamByHandle scheduleSoundByHandle cancelSoundByHandle getMixerReportByHandle
commands=$("$(dirname "$0")/command_names.sh" "$root")
# shellcheck disable=SC2086 # one command function per name
expect libsonogate.so sonogate_ sonogate commandTable $(printf 'sci_%s ' $commands)
expect libsonohost.so MyHeapAlloc MyHeapFree strdup_windows com_ pvApiCtx

# What the gateway imports from the host is what host/host_functions.def,
# the one list of Scilab's functions the toolbox calls, names (with the
# audio library's and libsonohost's names; versioned names are the C and C++
# libraries', gettext among them).
listed=$(printf '%s\n' '#define SONO_HOST_FUNCTION(dll, result, name, parameters, arguments) name' \
    '#define SONO_HOST_PRINTER(dll, name) name' '#define SONO_HOST_ALLOCATOR(dll, result, name, parameters)' \
    '#include "host_functions.def"' | cpp -P -I "$root/host" | tr -s ' \t' '\n' | grep .)
ours=$( (nm -D --defined-only "$libdir/libsonocore.so"; nm -D --defined-only "$libdir/libsonohost.so") | awk '{ print $3 }')
imported=$(nm -D --undefined-only "$libdir/libsonogate.so" | awk '$1 == "U" && $2 !~ /@/ { print $2 }' | sort -u)
unlisted=$(comm -23 <(echo "$imported") <( (echo "$listed"; echo "$ours") | sort -u))
if [ -n "$unlisted" ]; then
    echo "FAIL libsonogate.so imports what host/host_functions.def does not list: $(echo $unlisted)"
    status=1
fi
unused=$(comm -13 <(echo "$imported") <(echo "$listed" | grep -vx gettext | sort -u))
if [ -n "$unused" ]; then
    echo "FAIL host/host_functions.def lists what libsonogate.so does not import: $(echo $unused)"
    status=1
fi

[ "$status" -eq 0 ] && echo "exports: 4 passed, 0 failed"
exit "$status"
