// Base fixture of the unit tests: fresh doubles for every test, and a heap
// that must end balanced, so that every test is also a leak test.
#ifndef SONO_DOUBLES_FIXTURE_HPP
#define SONO_DOUBLES_FIXTURE_HPP

#include "emulated_host.hpp"
#include "sonohost.h"
#include "event_log.hpp"
#include "fake_portaudio.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

class DoublesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakepa::reset();
        emuhost::reset();
        // The library asks the JACK server's socket before some PortAudio
        // calls; no server of this name runs, whatever runs on the machine.
        setenv("JACK_DEFAULT_SERVER", "sono-unit-tests-no-server", 1);
    }
    void TearDown() override
    {
        EXPECT_EQ(emuhost::heap().live, 0) << "blocks left on the counting heap";
        EXPECT_EQ(fakepa::openBrackets(), 0) << "PortAudio bracket left open";
    }

    static fakepa::Device device(const std::string &name, double rate = 44100.0)
    {
        fakepa::Device d;
        d.name = name;
        d.defaultSampleRate = rate;
        return d;
    }
};

#endif
