/*
 * Hands out running port numbers, restarting from 0 when portAudioGeneration() has changed: after
 * a first claim of 2 outputs and 1 input, the next returns {2, 1}.
 */
#include "jack_ports.hpp"

#include "portaudio_start.hpp"

namespace sono {

namespace {

// Opened on the interpreter's thread only.
unsigned long countedStart = 0;
JackPortBases next{0, 0};

} // namespace

JackPortBases claimJackPorts(int outChannels, int inChannels)
{
    if (portAudioGeneration() != countedStart) {
        countedStart = portAudioGeneration();
        next = JackPortBases{0, 0};
    }
    const JackPortBases first = next;
    next.output += outChannels;
    next.input += inChannels;
    return first;
}

} // namespace sono
