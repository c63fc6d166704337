// The plug-in tells its host of component restarts and of a changed project
// (a restored state) only on the host's thread, the one that handed over its
// component handler: VST3 hosts expect every component handler call there.
// Without a plug-in window the framework serves its messages on a thread of
// its own, so what it sends from there must wait for the host's next call.

#include "support/host/bundle_under_test.h"
#include "support/host/vst3_module.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

// Returns the requested interface, or null if the object is null or does not offer it. A
// successful query adds a reference, so the caller must release the result.
template <typename Interface> Interface* query(FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

// Returns the ID of the first class in the given category, or an empty string if there is none.
std::string classIdOf(IPluginFactory& factory, const char* category)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info;
        // The ID is 16 raw bytes that may include zeros, so the length is given explicitly;
        // building from the pointer alone would stop at the first zero.
        if (factory.getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, category) == 0)
            return std::string(info.cid, sizeof(TUID));
    }
    return {};
}

// Serves a memory block to the plug-in as a readable, seekable stream. The reference counts are
// constant because the object lives on the test's stack and is never deleted through release().
class ReadStream final : public IBStream
{
public:
    explicit ReadStream(const juce::MemoryBlock& bytes) : data(bytes) {}

    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Clamps the request to what is left: with 10 bytes and the position at 8, asking for 4
        // yields 2. At the end it yields 0 and still succeeds, so the reader must look at the
        // count.
        const auto count = std::min(static_cast<size_t>(numBytes), data.getSize() - position);
        std::memcpy(buffer, static_cast<const char*>(data.getData()) + position, count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(count);
        return kResultTrue;
    }
    tresult PLUGIN_API write(void*, int32, int32*) override { return kNotImplemented; }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        // Only absolute seeks are supported. The end itself is a valid position but nothing beyond
        // it, which keeps the subtraction in read() from wrapping around.
        if (mode != kIBSeekSet || pos < 0 || static_cast<size_t>(pos) > data.getSize())
            return kInvalidArgument;
        position = static_cast<size_t>(pos);
        if (result != nullptr)
            *result = pos;
        return kResultTrue;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        *pos = static_cast<int64>(position);
        return kResultTrue;
    }

private:
    // Held by reference, not copied, so the block must outlive the stream.
    const juce::MemoryBlock& data;
    size_t position = 0;
};

// A host's component handler that notes every call with the thread it came on.
class RecordingHandler final : public Vst::IComponentHandler, public Vst::IComponentHandler2
{
public:
    struct Call
    {
        std::string what;
        std::thread::id thread;
    };

    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        // Both base interfaces derive from FUnknown, so a direct cast to it would be ambiguous.
        // Answering with the IComponentHandler pointer each time also gives the object one stable
        // identity.
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
            *object = static_cast<Vst::IComponentHandler*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
            *object = static_cast<Vst::IComponentHandler2*>(this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return note("beginEdit"); }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return note("performEdit"); }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return note("endEdit"); }
    // The flags become part of the text as one decimal number, so a restart combining several
    // flags is recorded differently from one with a single flag.
    tresult PLUGIN_API restartComponent(int32 flags) override { return note("restart " + std::to_string(flags)); }
    tresult PLUGIN_API setDirty(TBool state) override { return note(state ? "dirty" : "clean"); }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return note("openEditor"); }
    tresult PLUGIN_API startGroupEdit() override { return note("startGroupEdit"); }
    tresult PLUGIN_API finishGroupEdit() override { return note("finishGroupEdit"); }

    // Hands out a copy made under the lock, so the test can walk through it while another thread
    // may still be adding calls.
    std::vector<Call> calls()
    {
        const std::scoped_lock lock(mutex);
        return recorded;
    }
    void clear()
    {
        const std::scoped_lock lock(mutex);
        recorded.clear();
    }

private:
    // Runs on the caller's thread, so the ID stored here is that of whoever called the handler.
    // The lock is needed because the calls may come from different threads.
    tresult note(const std::string& what)
    {
        const std::scoped_lock lock(mutex);
        recorded.push_back({what, std::this_thread::get_id()});
        return kResultOk;
    }

    std::mutex mutex;
    std::vector<Call> recorded;
};

// Matches the whole text, so "restart 4" is not found in a list that holds only "restart 6".
bool anyCall(const std::vector<RecordingHandler::Call>& calls, const std::string& what)
{
    return std::any_of(calls.begin(), calls.end(), [&](const auto& call) { return call.what == what; });
}

// Plays the host by hand: creates component and controller, connects them, installs the recording
// handler, restores a state and checks on which thread each notification arrives.
TEST(RestartThread, RestartsAndTheDirtyMarkReachTheHostOnItsOwnThreadOnly)
{
    host::Vst3Module module(host::bundleUnderTest());
    ASSERT_NE(module.factory(), nullptr) << module.error();
    auto& factory = *module.factory();
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    // The string returned by classIdOf() lives until the end of this statement, so its data
    // pointer stays valid for the call.
    factory.createInstance(classIdOf(factory, kVstAudioEffectClass).data(), Vst::IComponent::iid,
                           reinterpret_cast<void**>(&component));
    factory.createInstance(classIdOf(factory, kVstComponentControllerClass).data(), Vst::IEditController::iid,
                           reinterpret_cast<void**>(&controller));
    ASSERT_NE(component, nullptr);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    auto* componentPoint = query<Vst::IConnectionPoint>(component);
    auto* controllerPoint = query<Vst::IConnectionPoint>(controller);
    ASSERT_NE(componentPoint, nullptr);
    ASSERT_NE(controllerPoint, nullptr);
    // The state goes to the component while the handler belongs to the controller, so the two are
    // connected in both directions before either is used.
    ASSERT_EQ(componentPoint->connect(controllerPoint), kResultOk);
    ASSERT_EQ(controllerPoint->connect(componentPoint), kResultOk);

    // Every interface of the controller leads back to the object the host holds.
    auto* identity = query<FUnknown>(controller);
    auto* identityOfPoint = query<FUnknown>(controllerPoint);
    // The COM rule: asking any interface of an object for FUnknown must give the same pointer, or
    // a host could not tell that both belong to one controller.
    EXPECT_EQ(identityOfPoint, identity);
    // Each query above added a reference of its own, even though both pointers are equal.
    identity->release();
    identityOfPoint->release();

    RecordingHandler handler;
    // The test's own thread plays the host's thread, as it is the one that installs the handler in
    // the next statement.
    const auto hostThread = std::this_thread::get_id();
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);

    // Restoring a state changes the project; the framework sends that from its
    // own message thread, which the host must not hear from.
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("Morlane"), state);
    ReadStream stream(state);
    ASSERT_EQ(component->setState(&stream), kResultOk);
    // Gives the message thread time to send its notification while this thread makes no call into
    // the plug-in. The list may well be empty afterwards; the loop only rejects calls from a
    // foreign thread.
    juce::Thread::sleep(300);
    for (const auto& call : handler.calls())
        EXPECT_EQ(call.thread, hostThread) << call.what << " came on another thread";

    // The host's next call delivers it, on its thread.
    controller->getParamNormalized(0);
    // The parameter value just requested does not matter; the call only gives the plug-in an
    // occasion to deliver what was waiting. The "dirty" entry arrives through IComponentHandler2,
    // which the handler therefore has to offer.
    const auto calls = handler.calls();
    EXPECT_TRUE(anyCall(calls, "dirty"));
    for (const auto& call : calls)
        EXPECT_EQ(call.thread, hostThread) << call.what;

    // The framework's own restarts on the host's thread pass straight through.
    handler.clear();
    // The component has already read from this stream, so it is rewound for the controller to see
    // the state from its first byte.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState(&stream); // the framework answers kNotImplemented, as the SDK base does
    // The record was cleared just before, so this restart cannot be left over from the earlier
    // restore. It is looked up without waiting, as it must arrive during the call itself.
    EXPECT_TRUE(anyCall(handler.calls(), "restart " + std::to_string(Vst::kParamValuesChanged)));

    // The handler is a local object whose counts do not keep it alive, so the controller has to
    // let go of it before the test returns.
    controller->setComponentHandler(nullptr);
    componentPoint->disconnect(controllerPoint);
    controllerPoint->disconnect(componentPoint);
    // These give back the references taken by query(), separate from those that createInstance()
    // returned.
    componentPoint->release();
    controllerPoint->release();
    // Each object is terminated while the test still holds its reference, mirroring the
    // initialize() calls, and released only afterwards.
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}
} // namespace
