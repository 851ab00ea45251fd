// Which diagnostics handler ends up installed in a library that keeps one
// process-wide handler and restores its default when given null, as alsa-lib
// and libjack do.
#include "handler_policy.hpp"

#include <gtest/gtest.h>

namespace {

using Handler = void (*)(const char *);

void printing(const char *) {}
void silent(const char *) {}
void hosts(const char *) {}

// The library: its variable, its default, its setter (counting calls).
Handler installed = &printing;
int setterCalls = 0;
int set(Handler handler)
{
    ++setterCalls;
    installed = handler == nullptr ? &printing : handler;
    return 0;
}

struct Case {
    const char *name;
    Handler before;
    bool verbose;
    Handler after;
};

const Case kCases[] = {
    {"QuietReplacesTheDefault", &printing, false, &silent},
    {"QuietKeepsItsOwn", &silent, false, &silent},
    {"QuietLeavesTheHostsOwn", &hosts, false, &hosts},
    {"VerboseRestoresTheDefault", &silent, true, &printing},
    {"VerboseKeepsTheDefault", &printing, true, &printing},
    {"VerboseLeavesTheHostsOwn", &hosts, true, &hosts},
};

class HandlerPolicy : public ::testing::TestWithParam<Case> {};

TEST_P(HandlerPolicy, InstallsOnlyOverTheDefault)
{
    installed = GetParam().before;
    sono::applyHandlerPolicy(&installed, &set, &silent, GetParam().verbose);
    EXPECT_EQ(installed, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Each, HandlerPolicy, ::testing::ValuesIn(kCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(HandlerPolicyAbsent, ALibraryWithoutTheNamesIsNotTouched)
{
    installed = &printing;
    setterCalls = 0;
    sono::applyHandlerPolicy(static_cast<Handler *>(nullptr), &set, &silent, false);
    sono::applyHandlerPolicy(&installed, static_cast<int (*)(Handler)>(nullptr), &silent, false);
    EXPECT_EQ(setterCalls, 0);
    EXPECT_EQ(installed, &printing);
}

} // namespace
