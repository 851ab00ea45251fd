// An ALSA_CONFIG_PATH that would make PortAudio abort: no library function
// starts PortAudio, and every command that would start it fails with an
// error naming the file instead (library and gateway over the doubles).
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of the test's own with the files a case names; ALSA_CONFIG_PATH
// is set for the test's duration.
class AlsaConfig : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder's name can only be taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "sono-unit-alsa-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Opening and closing without writing leaves a file of zero length, which exists but holds
        // no configuration.
        std::ofstream(folder_ + "/empty.conf").close();
        std::ofstream(folder_ + "/device.conf") << "pcm.!default { type null }\n";
        fakepa::script().devices = {device("a")};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the variable has to go or it would
        // reach the tests that run next.
        unsetenv("ALSA_CONFIG_PATH");
        std::error_code ignored;
        // The overload with an error code doesn't throw, so a failed clean-up can't keep the steps
        // below from running.
        fs::remove_all(folder_, ignored);
        if (pvApiCtx != nullptr) { // the numbered dispatcher's record
            MyHeapFree(pvApiCtx, "test", __LINE__);
            // The pointer is global. Setting it to null keeps the next test from using or freeing
            // the released record.
            pvApiCtx = nullptr;
        }
        DoublesTest::TearDown();
    }
    std::string name(const std::string &file) const { return folder_ + "/" + file; }
    // The last argument makes setenv replace an earlier value, which tests that switch files
    // halfway depend on.
    void use(const std::string &value) const { setenv("ALSA_CONFIG_PATH", value.c_str(), 1); }

    std::string folder_;
};

struct Verdict {
    const char *name;
    const char *value; // files of the folder, ':' or ' ' separated
    int problem;
};

// One usable file is enough for the whole list. With none, an empty file outweighs a missing one,
// so "missing.conf empty.conf" is EMPTY and not MISSING. The names become part of the test names,
// so they may hold only letters, digits and underscores.
const Verdict kVerdicts[] = {
    {"MissingFile", "missing.conf", SONO_ALSA_CONFIG_MISSING},
    {"AllOfAListMissing", "missing.conf:gone.conf", SONO_ALSA_CONFIG_MISSING},
    {"EmptyFile", "empty.conf", SONO_ALSA_CONFIG_EMPTY},
    {"MissingAndEmpty", "missing.conf empty.conf", SONO_ALSA_CONFIG_EMPTY},
    {"FileWithContent", "device.conf", SONO_ALSA_CONFIG_USABLE},
    {"OneUsableFileOfAList", "missing.conf:empty.conf:device.conf", SONO_ALSA_CONFIG_USABLE},
};

class AlsaConfigVerdict : public AlsaConfig, public ::testing::WithParamInterface<Verdict> {};

TEST_P(AlsaConfigVerdict, TellsTheProblem)
{
    // Each file of the list, named inside the test's folder.
    std::string value = folder_ + "/";
    // Puts the folder in front of each entry and keeps the separators, so "missing.conf:gone.conf"
    // becomes the folder's missing.conf, a colon and the folder's gone.conf.
    for (const char *c = GetParam().value; *c != '\0'; ++c) {
        value += *c;
        if (*c == ':' || *c == ' ') {
            value += folder_ + "/";
        }
    }
    use(value);
    EXPECT_EQ(getAlsaConfigProblem(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Each, AlsaConfigVerdict, ::testing::ValuesIn(kVerdicts),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(AlsaConfig, UnsetOrEmptyVariableIsTheSystemsConfiguration)
{
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_USABLE);
    use("");
    EXPECT_EQ(getAlsaConfigProblem(), SONO_ALSA_CONFIG_USABLE);
}

TEST_F(AlsaConfig, LibraryNeverStartsPortAudio)
{
    use(name("missing.conf"));
    EXPECT_EQ(getdevicecount(), paNotInitialized);
    EXPECT_EQ(getDefaultOutputDeviceID(), paNoDevice);
    EXPECT_EQ(getDefaultInputSampleRate(), 0);
    // Starts at 7 so that the 0 checked below must have been written by the call.
    int count = 7;
    char **names = getDeviceInfoName(&count);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(count, 0);
    const float samples[4] = {0.f, 0.f, 0.f, 0.f};
    EXPECT_EQ(pa_playwav(samples, 4, 2, 0, 44100), paNotInitialized);
    int error = 0;
    EXPECT_EQ(pa_recordwav(2, 2, 0, 44100, &error), nullptr);
    EXPECT_EQ(error, paNotInitialized);
    // The return values alone could also come from a failed start, so the log is checked to show
    // that PortAudio was not even tried.
    EXPECT_EQ(testlog::eventsStartingWith("Pa_Initialize").size(), 0u);
    EXPECT_EQ(testlog::eventsStartingWith("Pa_Terminate").size(), 0u);
    EXPECT_EQ(testlog::eventsStartingWith("Pa_OpenStream").size(), 0u);
}

TEST_F(AlsaConfig, UsableFileStartsPortAudioOncePerBracket)
{
    use(name("device.conf"));
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(testlog::eventsStartingWith("Pa_Initialize").size(), 1u);
    // One terminate for the one initialize: the call closes what it opened before returning.
    EXPECT_EQ(testlog::eventsStartingWith("Pa_Terminate").size(), 1u);
}

// Every command that starts PortAudio, by its number in the command table.
struct Refusal {
    const char *name;
    int number;
    std::vector<emuhost::Value> inputs;
};

// The inputs are valid for each command. UsableFileRunsTheCommand runs the same ones without an
// error, so in the two refusal tests the configuration file is the only cause.
const Refusal kRefusals[] = {
    {"pa_deviceinfo", 1, {}},
    {"pa_playwav", 2, {emuhost::Value::matrix(2, 1, {0.0, 0.0})}},
    {"pa_defaultinputdeviceid", 3, {}},
    {"pa_defaultoutputdeviceid", 4, {}},
    {"pa_recordwav", 7, {emuhost::Value::scalar(2)}},
    {"pa_getdevicecount", 8, {}},
};

class AlsaConfigCommand : public AlsaConfig, public ::testing::WithParamInterface<Refusal> {
protected:
    // Goes through the numbered dispatcher, which picks the command by com_.fin. It returns 0 even
    // when the command is refused; the failure shows only in the errors recorded by the host.
    void run()
    {
        emuhost::host().inputs = GetParam().inputs;
        emuhost::host().inputCount = static_cast<int>(GetParam().inputs.size());
        com_.fin = GetParam().number;
        EXPECT_EQ(sonogate_(), 0);
    }
};

TEST_P(AlsaConfigCommand, MissingFileIsAnErrorNamingIt)
{
    use(name("missing.conf"));
    run();
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{std::string(GetParam().name) + ": ALSA_CONFIG_PATH names " +
                                       name("missing.conf") + ", which does not exist.\n"});
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    // A refused command must not hand back any results, and no PortAudio function at all may
    // appear in the log.
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").size(), 0u);
}

TEST_P(AlsaConfigCommand, EmptyFileIsAnErrorNamingIt)
{
    use(name("empty.conf"));
    run();
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{std::string(GetParam().name) + ": ALSA_CONFIG_PATH names " +
                                       name("empty.conf") + ", which is empty.\n"});
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").size(), 0u);
}

TEST_P(AlsaConfigCommand, UsableFileRunsTheCommand)
{
    use(name("device.conf"));
    run();
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Each, AlsaConfigCommand, ::testing::ValuesIn(kRefusals),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(AlsaConfig, VersionCommandsStillAnswer)
{
    use(name("missing.conf"));
    // Numbers 5 and 6 are the ones absent from kRefusals: they answer without starting PortAudio,
    // so a bad file doesn't matter to them.
    com_.fin = 6; // pa_getversion
    sonogate_();
    com_.fin = 5; // pa_getversiontext
    sonogate_();
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 2);
}

// A background stream started under a usable configuration can be asked
// about, stopped and collected after the configuration went bad.
TEST_F(AlsaConfig, BackgroundStreamIsStoppedAndCollectedWhateverTheConfiguration)
{
    // Runs a command by name, as opposed to the numbered way above: sonogate is called with the
    // name, then the function registered under it is called with a context that holds the input
    // and output counts. Errors are cleared first, so after each call the list holds only that
    // command's.
    const auto call = [](const char *command, std::vector<emuhost::Value> inputs, int outputs) {
        auto &h = emuhost::host();
        h.inputs = std::move(inputs);
        h.errors.clear();
        emuhost::StackContext context;
        context.inputs = static_cast<int>(h.inputs.size());
        context.outputs = outputs;
        sonogate(const_cast<wchar_t *>(std::wstring(command, command + std::strlen(command)).c_str()));
        h.stackContexts = {&context};
        std::string name = command;
        h.registered[command](name.data(), &context);
        // The context is a local variable, so the host's pointer to it must be dropped before the
        // lambda returns.
        h.stackContexts.clear();
    };
    use(name("device.conf"));
    // As statements, the commands that return nothing are asked for 0 outputs.
    call("pa_record", {emuhost::Value::scalar(1 << 20)}, 0);
    ASSERT_TRUE(emuhost::host().errors.empty());

    use(name("missing.conf"));
    // The order matters: the stream is asked about while it exists, then stopped, then collected.
    // pa_stop returns nothing and is asked for 0 outputs, the other two for 1.
    for (const char *command : {"pa_status", "pa_stop", "pa_wait"}) {
        call(command, {}, std::strcmp(command, "pa_stop") == 0 ? 0 : 1);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(emuhost::host().errors.empty()) << command << ": " << emuhost::host().errors.front();
    }
    // Compares the two counts rather than fixed numbers: however often PortAudio was started, each
    // start has been ended once the stream is collected.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), testlog::countOf("Pa_Terminate"));
    // A command that starts PortAudio is still refused.
    call("pa_play", {emuhost::Value::matrix(2, 1, {0.0, 0.0})}, 0);
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{"pa_play: ALSA_CONFIG_PATH names " + name("missing.conf") +
                                       ", which does not exist.\n"});
}

} // namespace
