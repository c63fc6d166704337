#include "ui/label.h"
#include "ui/pattern_selector.h"
#include "ui/ratio_selector.h"
#include "ui/slider.h"

#include "control_fixture.h"

#include <atomic>
#include <memory>

namespace
{
using namespace ui_tests;

class ControlLifetime : public ControlFixture
{
};

// Host automation keeps changing every parameter on another thread while
// windows full of bound controls are built, shown and destroyed on the
// message thread. Nothing may reach a destroyed control (run it under the
// address and thread sanitizers).
TEST_F(ControlLifetime, DestroyingControlsWhileAutomationRunsIsSafe)
{
    std::atomic<bool> running{true};
    std::atomic<int> writes{0};
    auto& parameters = processor.getParameters();
    std::thread automation(
        [&]
        {
            for (int i = 0; running.load(); ++i)
            {
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost(static_cast<float>((i * 37) % 101) / 100.0f);
                writes.fetch_add(1);
            }
        });

    for (int round = 0; round < 40; ++round)
    {
        auto slider = std::make_unique<morlane::Morlane_Slider>(processor.parameters, morlane::kParameter_EnvelopeLag);
        auto label = std::make_unique<morlane::Morlane_Label>(processor.parameters, morlane::kParameter_EnvelopeLag);
        auto ratio = std::make_unique<morlane::Morlane_RatioSelector>(processor.parameters);
        auto pattern =
            std::make_unique<morlane::Morlane_PatternSelector>(processor.parameters, &processor.sequencerData);
        slider->setBounds(0, 0, 110, 20);
        ratio->setBounds(0, 0, 64, 23);
        testing_support::Mouse(*slider).down(30, 10);
        testing_support::runDispatchLoopUntil(round % 3); // let some updates land, leave others pending
        testing_support::paintComponent(*ratio);
        pattern.reset();
        slider.reset(); // mid-press: ends its edit
        ratio.reset();
        label.reset();
    }
    testing_support::runDispatchLoopUntil(5);
    running.store(false);
    automation.join();
    testing_support::runDispatchLoopUntil(5);
    EXPECT_GT(writes.load(), 0);
}
} // namespace
