// The gateway's DLL as Scilab for Windows loads it, with this program playing
// Scilab: the emulated host's functions are this program's exports, where
// the DLL's binding looks for Scilab's (host_functions.def). The commands
// must answer as they do on Linux, the blocks they take must come from the
// host's heap (libsonohost's MyHeapAlloc bound to the host's), and every
// block must go back. PortAudio is the real one, under Wine.
#include "emulated_host.hpp"
#include "event_log.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using emuhost::Value;
using Strings = std::vector<std::string>;

class GatewayDll : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gateway_ = LoadLibraryW(L"libsonogate.dll");
        ASSERT_NE(gateway_, nullptr) << "LoadLibrary failed: " << GetLastError();
        entry_ = reinterpret_cast<int (*)(wchar_t *)>(
            reinterpret_cast<void *>(GetProcAddress(gateway_, "sonogate")));
        ASSERT_NE(entry_, nullptr);
    }

    void SetUp() override
    {
        emuhost::reset();
        testlog::clear();
    }

    void TearDown() override { EXPECT_EQ(emuhost::heap().live, 0) << "blocks left on the host's heap"; }

    // Registers `command` as Scilab's addinter does and calls it as Scilab 6
    // does: with a context of the call's own, `inputs` and `outputs`.
    static void call(const std::string &command, std::vector<Value> inputs, int outputs = 1)
    {
        std::wstring wide(command.begin(), command.end());
        (void)entry_(wide.data());
        ASSERT_EQ(emuhost::host().registered.count(command), 1u) << command << " is not registered";
        context_ = emuhost::StackContext{};
        context_.inputs = static_cast<int>(inputs.size());
        context_.outputs = outputs;
        emuhost::host().inputs = std::move(inputs);
        emuhost::host().stackContexts = {&context_};
        std::string name = command;
        (void)emuhost::host().registered[command](name.data(), &context_);
    }

    static HMODULE gateway_;
    static int (*entry_)(wchar_t *);
    static emuhost::StackContext context_;
};

HMODULE GatewayDll::gateway_ = nullptr;
int (*GatewayDll::entry_)(wchar_t *) = nullptr;
emuhost::StackContext GatewayDll::context_;

TEST_F(GatewayDll, ExportsTheEntriesScilabBinds)
{
    for (const char *name :
         {"sonogate", "sonogate_", "commandTable", "sci_pa_playwav", "sci_pa_getversion"}) {
        EXPECT_NE(GetProcAddress(gateway_, name), nullptr) << name;
    }
    (void)entry_(const_cast<wchar_t *>(L"not_ours"));
    EXPECT_TRUE(emuhost::host().registered.empty());
    (void)entry_(const_cast<wchar_t *>(L"pa_getversion"));
    EXPECT_EQ(emuhost::host().registered.count("pa_getversion"), 1u);
    EXPECT_EQ(emuhost::host().referenceModules.count(L"sonogate"), 1u);
}

TEST_F(GatewayDll, AnswersTheVersionQueries)
{
    call("pa_getversion", {});
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->real, std::vector<double>{1246720.0});

    call("pa_getversiontext", {});
    ASSERT_NE(emuhost::output(1), nullptr);
    ASSERT_EQ(emuhost::output(1)->strings.size(), 1u);
    EXPECT_EQ(emuhost::output(1)->strings[0].rfind("PortAudio V19.6.0-devel", 0), 0u)
        << emuhost::output(1)->strings[0];
    // The text's block came from the host's heap and went back to it.
    EXPECT_GE(emuhost::heap().allocations, 1);
    EXPECT_TRUE(emuhost::host().errors.empty());
}

TEST_F(GatewayDll, CountsAndListsTheSameDevices)
{
    call("pa_getdevicecount", {}, 0);
    ASSERT_NE(emuhost::output(1), nullptr);
    const double count = emuhost::output(1)->real.at(0);
    EXPECT_GT(count, 0.0) << "Wine's drivers have devices";
    call("pa_deviceinfo", {}, 9);
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(static_cast<double>(emuhost::output(1)->strings.size()), count);
    ASSERT_NE(emuhost::output(9), nullptr);
    EXPECT_EQ(emuhost::output(9)->strings.size(), emuhost::output(1)->strings.size());
    EXPECT_TRUE(emuhost::host().errors.empty());
}

// The messages of refused calls, word for word as the Linux build's.
struct Refusal {
    const char *command;
    std::vector<Value> (*inputs)();
    int outputs;
    const char *message;
};

class GatewayDllRefusal : public GatewayDll, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GatewayDllRefusal, GivesTheLinuxMessage)
{
    const Refusal &r = GetParam();
    call(r.command, r.inputs(), r.outputs);
    EXPECT_EQ(emuhost::host().errors, Strings{r.message});
}

INSTANTIATE_TEST_SUITE_P(
    Each, GatewayDllRefusal,
    ::testing::Values(Refusal{"pa_playwav", [] { return std::vector<Value>{Value::text("y")}; }, 0,
                              "pa_playwav: Wrong type for input argument #1: A matrix expected.\n"},
                      Refusal{"pa_playwav",
                              [] {
                                  return std::vector<Value>{Value::matrix(2, 1, {0.0, 0.0}),
                                                            Value::scalar(8000), Value::scalar(999)};
                              },
                              0, "pa_playwav: error: \"Invalid device\".\n"},
                      Refusal{"pa_recordwav",
                              [] {
                                  return std::vector<Value>{Value::scalar(8), Value::scalar(8000),
                                                            Value::scalar(1), Value::scalar(999)};
                              },
                              1, "pa_recordwav: error: \"Invalid device\".\n"}));

} // namespace
