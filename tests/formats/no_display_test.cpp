// A plug-in instance without a window never touches the display, in every format: with
// DISPLAY unset it loads no display library at all, and with a display that goes away
// while it runs, the host goes on. (The window opens the connection when it is shown.)

#include "audio_files.h"
#include "private_display.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr double kRate = 48000.0;

struct HeadlessHost
{
    const char* name;
    std::vector<std::string> command; // host and bundle, before IN.wav OUT.wav
};

void PrintTo(const HeadlessHost& host, std::ostream* out)
{
    *out << host.name;
}

std::vector<HeadlessHost> hosts()
{
    const juce::File lv2{PULSANE_BUILT_LV2_BUNDLE};
    return {{"lv2InALilvHost",
             {PULSANE_LV2_HOST, lv2.getParentDirectory().getFullPathName().toStdString(), PULSANE_LV2_URI}},
            {"vst3InTheFrameworksHost", {PULSANE_PLUGIN_RUNNER, "vst3", PULSANE_BUILT_VST3_BUNDLE}}};
}

class NoDisplayTest : public ::testing::TestWithParam<HeadlessHost>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.createDirectory());
        ASSERT_TRUE(formats::writeAudio(input(), formats::makeSignal(2, static_cast<int>(kRate), kRate, 9), kRate));
    }
    void TearDown() override { home.deleteRecursively(); }

    juce::File input() const { return home.getChildFile("in.wav"); }
    juce::File output() const { return home.getChildFile("out.wav"); }

    // The host run under env with the given variables set ("NAME=VALUE") or removed ("-u NAME").
    juce::StringArray command(const juce::StringArray& environment, const juce::StringArray& options) const
    {
        juce::StringArray arguments{"/usr/bin/env"};
        arguments.addArray(environment);
        arguments.add("HOME=" + home.getFullPathName());
        for (const auto& part : GetParam().command)
            arguments.add(part);
        arguments.addArray({input().getFullPathName(), output().getFullPathName(), "--no-display"});
        arguments.addArray(options);
        return arguments;
    }

    juce::File home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pulsane-no-display-test-" + juce::Uuid().toString());
};

TEST_P(NoDisplayTest, WithDisplayUnsetNoDisplayLibraryIsLoaded)
{
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(command({"-u", "DISPLAY"}, {})));
    const auto log = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(60000));
    EXPECT_EQ(child.getExitCode(), 0u) << "exit 3: the display library was loaded\n" << log;
    EXPECT_TRUE(formats::readAudio(output()).has_value());
}

TEST_P(NoDisplayTest, TheHostGoesOnWhenTheDisplayGoesAwayWithNoWindowOpen)
{
    formats::PrivateDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server could be started";

    const juce::File pause = home.getChildFile("pause");
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(command({"DISPLAY=" + display.name}, {"--pause", pause.getFullPathName()})));
    for (int i = 0; i < 1500 && !pause.exists() && child.isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pause.exists()) << child.readAllProcessOutput();

    display.stop(); // the display goes away while the host runs the plug-in
    pause.deleteFile();
    const auto log = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(60000));
    EXPECT_EQ(child.getExitCode(), 0u) << log;
    EXPECT_TRUE(formats::readAudio(output()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Formats, NoDisplayTest, ::testing::ValuesIn(hosts()),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
