// The edit controller through the raw VST3 interfaces: it finds its instance whether
// the host connects the two halves directly or through proxies of its own, takes the
// values the host sets without sending them back as edits, and answers a careless host
// without failing.

#include "support/host/bundle_under_test.h"
#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wextra"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Winconsistent-missing-destructor-override"
#endif
#include <public.sdk/source/vst/hosting/hostclasses.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
using namespace Steinberg;
using host::ParameterChanges;
using host::RawPlugin;

// What the controller sends the host.
class RecordingHandler final : public host::Unshared<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return note(); }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return note(); }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return note(); }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    std::atomic<int> edits{0};

private:
    tresult note()
    {
        ++edits;
        return kResultOk;
    }
};

// A host's connection proxy: it passes messages on and nothing else (it answers no
// interface of the object behind it).
class Proxy final : public host::Unshared<Vst::IConnectionPoint>
{
public:
    explicit Proxy(Vst::IConnectionPoint& behind) : target(behind) {}
    tresult PLUGIN_API connect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify(Vst::IMessage* message) override { return target.notify(message); }

private:
    Vst::IConnectionPoint& target;
};

class Vst3Controller : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(module.factory(), nullptr) << module.error(); }
    host::Vst3Module module{host::bundleUnderTest()};
};

TEST_F(Vst3Controller, FindsItsInstanceBehindTheHostsProxies)
{
    auto& factory = *module.factory();
    Vst::HostApplication hostApplication;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    factory.createInstance(host::classIdOf(factory, kVstAudioEffectClass).data(), Vst::IComponent::iid,
                           reinterpret_cast<void**>(&component));
    factory.createInstance(host::classIdOf(factory, kVstComponentControllerClass).data(), Vst::IEditController::iid,
                           reinterpret_cast<void**>(&controller));
    ASSERT_NE(component, nullptr);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(component->initialize(&hostApplication), kResultOk);
    ASSERT_EQ(controller->initialize(&hostApplication), kResultOk);
    auto* componentPoint = host::query<Vst::IConnectionPoint>(component);
    auto* controllerPoint = host::query<Vst::IConnectionPoint>(controller);
    Proxy toController(*controllerPoint), toComponent(*componentPoint);
    EXPECT_EQ(controller->getParameterCount(), 0) << "nothing to control before the connection";
    ASSERT_EQ(controllerPoint->connect(&toComponent), kResultOk);
    ASSERT_EQ(componentPoint->connect(&toController), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 12);

    // Both halves control one instance: a state restored into the component is the controller's.
    host::MemoryStream state;
    ASSERT_EQ(component->getState(&state), kResultOk);
    Vst::ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(6, info), kResultOk);
    ASSERT_EQ(controller->setParamNormalized(info.id, 0.25), kResultOk);
    host::MemoryStream changed;
    ASSERT_EQ(component->getState(&changed), kResultOk);
    EXPECT_FALSE(changed.data == state.data);

    for (auto* point : {componentPoint, controllerPoint})
        point->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}

TEST_F(Vst3Controller, TakesTheHostsValuesAndSendsNoneBack)
{
    RawPlugin plugin;
    ASSERT_TRUE(plugin.create(*module.factory()));
    ASSERT_TRUE(plugin.start(256));
    RecordingHandler handler;
    ASSERT_EQ(plugin.controller->setComponentHandler(&handler), kResultOk);
    for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(plugin.controller->getParameterInfo(i, info), kResultOk);
        const double value = i % 2 == 0 ? 1.0 : 0.0;
        EXPECT_EQ(plugin.controller->setParamNormalized(info.id, value), kResultOk);
        EXPECT_EQ(plugin.controller->getParamNormalized(info.id), value) << i;
        ParameterChanges automation;
        automation.set(info.id, 0.5);
        std::vector<float> in(256 * 2), out(256 * 2);
        float* inputs[2] = {in.data(), in.data() + 256};
        float* outputs[2] = {out.data(), out.data() + 256};
        ASSERT_EQ(plugin.process(256, inputs, outputs, nullptr, &automation), kResultOk);
        // The host's automation moved it from there (to 0.5, or a step nearest to it).
        const double halfStep = info.stepCount > 0 ? 0.5 / info.stepCount : 0.0;
        EXPECT_NEAR(plugin.controller->getParamNormalized(info.id), 0.5, std::max(0.1, halfStep)) << i;
        EXPECT_NE(plugin.controller->getParamNormalized(info.id), value) << i;
    }
    EXPECT_EQ(handler.edits.load(), 0);
    plugin.controller->setComponentHandler(nullptr);
}

// 3.0.1 ended its host when asked for the parameter after the last.
TEST_F(Vst3Controller, AParameterThatIsNotThereIsAnInvalidArgument)
{
    RawPlugin plugin;
    ASSERT_TRUE(plugin.create(*module.factory()));
    Vst::ParameterInfo info{};
    for (const int32 index : {-1, 12, 1000})
        EXPECT_EQ(plugin.controller->getParameterInfo(index, info), kInvalidArgument) << index;
    EXPECT_EQ(plugin.controller->createView("no such view"), nullptr);
}
} // namespace
