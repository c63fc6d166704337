/*
 * Stands between a host and the framework's VST3 component, forwarding control calls under one
 * recursive lock and choosing who renders the audio. After calls that may change buses, sample
 * size or block size, choosePath() decides between the plug-in's own audio path and the
 * framework's; process() reads that choice without taking the lock. Blocks longer than the
 * announced size are cut into pieces, each with its own channel pointers and transport position.
 * While the own path runs, a message-thread timer and getState() bring the framework up to date.
 * wrap() builds the object, and it lives by its reference count.
 */
#include "plugin/vst3/vst3_component_guard.h"

#include "plugin/shell/processor.h"
#include "plugin/vst3/vst3_audio_path.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace morlane
{
namespace
{
using namespace Steinberg;
using Vst::AudioBusBuffers;
using Vst::ProcessContext;

bool sameIid(const TUID a, const FUID& b)
{
    return FUnknownPrivate::iidEqual(a, b);
}

// On success queryInterface() has added a reference that the caller now owns and must release;
// null means the object does not offer the interface.
template <typename Interface> Interface* queried(FUnknown* object)
{
    void* result = nullptr;
    if (object->queryInterface(Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

template <typename Interface> void releaseIfAny(Interface* object)
{
    if (object != nullptr)
        object->release();
}

// Picks the 32- or 64-bit pointer list by sample type, so the piece handling below is written once
// for both. The two lists share storage in the SDK's struct, so reading the one that does not
// match the block's sample size would misread the pointers.
template <typename Sample> Sample** channelsOf(const AudioBusBuffers& bus);

template <> Vst::Sample32** channelsOf<Vst::Sample32>(const AudioBusBuffers& bus)
{
    return bus.channelBuffers32;
}

template <> Vst::Sample64** channelsOf<Vst::Sample64>(const AudioBusBuffers& bus)
{
    return bus.channelBuffers64;
}

void setChannels(AudioBusBuffers& bus, Vst::Sample32** channels)
{
    bus.channelBuffers32 = channels;
}

void setChannels(AudioBusBuffers& bus, Vst::Sample64** channels)
{
    bus.channelBuffers64 = channels;
}

// Whether the pieces' scratch can describe these buses.
template <typename Sample> bool fitsScratch(const AudioBusBuffers* buses, int32 count)
{
    // Must pass before describePieceBuses() runs, which writes into fixed arrays without checking.
    // A count of zero passes without looking at buses, so that pointer may then be null.
    if (count < 0 || count > Vst3ComponentGuard::kMaxBuses)
        return false;
    int32 channels = 0;
    for (int32 b = 0; b < count; ++b)
    {
        if (buses[b].numChannels < 0)
            return false;
        // A bus without a channel list takes no slots in the scratch, just as describePieceBuses()
        // skips it, so its channels do not count towards the limit.
        if (channelsOf<Sample>(buses[b]) != nullptr)
            channels += buses[b].numChannels;
        if (channels > Vst3ComponentGuard::kMaxChannels)
            return false;
    }
    return true;
}

// Copies the host's bus descriptors, their channel pointers into `store`.
template <typename Sample>
void describePieceBuses(const AudioBusBuffers* host, int32 count, AudioBusBuffers* piece, Sample** store)
{
    for (int32 b = 0; b < count; ++b)
    {
        // Copies the whole descriptor, silence flags included, then points it at its own run of
        // slots in store: two stereo buses get slots 0 to 1 and 2 to 3. Only pointers are copied,
        // not samples, so advancing them later leaves the host's own lists as they were.
        piece[b] = host[b];
        Sample** hostChannels = channelsOf<Sample>(host[b]);
        if (hostChannels == nullptr)
            continue;
        std::copy(hostChannels, hostChannels + host[b].numChannels, store);
        setChannels(piece[b], store);
        store += host[b].numChannels;
    }
}

template <typename Sample> void advancePieceBuses(AudioBusBuffers* piece, int32 count, int32 samples)
{
    for (int32 b = 0; b < count; ++b)
    {
        Sample** channels = channelsOf<Sample>(piece[b]);
        if (channels == nullptr)
            continue;
        // A null channel stays null instead of turning into a small bogus address, so whoever
        // processes the next piece still sees it as missing.
        for (int32 c = 0; c < piece[b].numChannels; ++c)
            if (channels[c] != nullptr)
                channels[c] += samples;
    }
}

// Start counts from the pointers in buses, so this is meant for the host's own descriptors and not
// for piece descriptors that have already been advanced.
template <typename Sample> void clearBuses(const AudioBusBuffers* buses, int32 count, int32 start, int32 samples)
{
    for (int32 b = 0; b < count; ++b)
    {
        Sample** channels = channelsOf<Sample>(buses[b]);
        if (channels == nullptr)
            continue;
        for (int32 c = 0; c < buses[b].numChannels; ++c)
            if (channels[c] != nullptr)
                std::fill(channels[c] + start, channels[c] + start + samples, Sample(0));
    }
}

bool hasFlag(const ProcessContext& context, uint32 flag)
{
    return (context.state & flag) != 0;
}

// The host's transport `samples` later, as a host would describe the block
// starting there. Transport positions move only while playing; the system time
// always does.
void advanceContext(ProcessContext& context, int32 samples, double fallbackRate)
{
    // The rate in the context wins, and the one from setupProcessing() steps in when the host left
    // it at zero. The negated compare below also turns away NaN, so the division cannot spread it
    // into the times.
    const double rate = context.sampleRate > 0.0 ? context.sampleRate : fallbackRate;
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    const double seconds = static_cast<double>(samples) / rate;

    // System time is in nanoseconds: 480 samples at 48000 Hz add 10000000.
    if (hasFlag(context, ProcessContext::kSystemTimeValid))
        context.systemTime += static_cast<int64>(std::llround(seconds * 1.0e9));

    if (!hasFlag(context, ProcessContext::kPlaying))
        return;
    // No validity flag is asked for here, since the SDK defines this field as always valid, unlike
    // the ones that follow.
    context.projectTimeSamples += samples;
    if (hasFlag(context, ProcessContext::kContTimeValid))
        context.continousTimeSamples += samples;

    const bool musicKnown =
        hasFlag(context, ProcessContext::kProjectTimeMusicValid) && hasFlag(context, ProcessContext::kTempoValid);
    if (!musicKnown || !std::isfinite(context.tempo) || context.tempo <= 0.0)
        return;
    // Musical time counts quarter notes: 24000 samples at 48000 Hz are 0.5 seconds, which at 120
    // beats a minute adds 1.0.
    context.projectTimeMusic += seconds * context.tempo / 60.0;

    if (hasFlag(context, ProcessContext::kBarPositionValid) && hasFlag(context, ProcessContext::kTimeSigValid) &&
        context.timeSigNumerator > 0 && context.timeSigDenominator > 0)
    {
        // The bar length is in quarter notes too: 4/4 gives 4, 6/8 gives 3. With the last bar at
        // 8.0 and the position now 12.5 in 4/4, floor(4.5 / 4) is 1 and the bar start moves to
        // 12.0. Inside the same bar the result is 0 and nothing moves.
        const double barLength = 4.0 * context.timeSigNumerator / context.timeSigDenominator;
        const double bars = std::floor((context.projectTimeMusic - context.barPositionMusic) / barLength);
        if (bars > 0.0 && std::isfinite(bars))
            context.barPositionMusic += bars * barLength;
    }
}

// The whole stream, from its start; false when it cannot be read from the start.
bool readWhole(IBStream& stream, juce::MemoryBlock& bytes)
{
    if (stream.seek(0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return false;
    char chunk[4096];
    for (;;)
    {
        int32 read = 0;
        const tresult result = stream.read(chunk, static_cast<int32>(sizeof(chunk)), &read);
        // Bytes are kept before the result is looked at, so a last read that delivers data
        // together with an error still counts. The function returns true then as well: false
        // stands only for a failed seek.
        if (read > 0)
            bytes.append(chunk, static_cast<size_t>(read));
        if (result != kResultTrue || read <= 0)
            break;
    }
    return true;
}

// The bypass the framework's wrapper reads from the private section it
// appends to the plug-in's state: its identifier at the very end, before it
// the section's size (64 bits, little-endian), before that the section, a
// value tree holding "Bypass". A state without the section leaves the
// bypass as it is; a section without the value means not bypassed.
std::optional<bool> bypassInState(const juce::MemoryBlock& state)
{
    static constexpr char identifier[] = "JUCEPrivateData";
    constexpr size_t identifierSize = sizeof(identifier) - 1;
    const size_t size = state.getSize();
    // The identifier has 15 characters without its terminating null and the size field 8 bytes, so
    // anything under 23 bytes cannot hold the section's ending.
    if (size < identifierSize + sizeof(uint64))
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(state.getData());
    if (std::memcmp(bytes + size - identifierSize, identifier, identifierSize) != 0)
        return std::nullopt;
    uint64 sectionSize = 0;
    // Copied byte by byte because the field may sit at an unaligned offset; the swap acts only on
    // big-endian machines.
    std::memcpy(&sectionSize, bytes + size - identifierSize - sizeof(uint64), sizeof(uint64));
    sectionSize = juce::ByteOrder::swapIfBigEndian(sectionSize);
    // The size comes from the stored bytes, so it is checked against what lies before the size
    // field; otherwise the section's start could fall before the buffer.
    if (sectionSize == 0 || sectionSize > size - identifierSize - sizeof(uint64))
        return std::nullopt;
    // In a state of 100 bytes with a section of 40, the section starts at 100 - 15 - 8 - 40 = 37.
    const char* section = bytes + size - identifierSize - sizeof(uint64) - sectionSize;
    const auto tree = juce::ValueTree::readFromData(section, static_cast<size_t>(sectionSize));
    // Bytes that do not parse give an invalid tree, whose properties all read as the default, so
    // such a section also means not bypassed.
    return static_cast<bool>(tree.getProperty("Bypass", juce::var(false)));
}
} // namespace

// Calls the guard's syncFramework() on the message thread. It is stopped and
// deleted with the message thread held (or on it), so no call can be running
// then.
class Vst3ComponentGuard::FrameworkSync final : private juce::Timer
{
public:
    explicit FrameworkSync(Vst3ComponentGuard& owner) : guard(owner) { startTimer(kSyncMilliseconds); }

    // Takes ownership of sync. Without a message manager, or on the message thread itself, there
    // is no other thread to hold off and the timer is deleted directly; elsewhere the lock waits
    // until the message thread is held. The caller must therefore not own something the message
    // thread is blocked on.
    static void destroy(FrameworkSync* sync)
    {
        const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || manager->isThisTheMessageThread())
        {
            sync->stopTimer();
            delete sync;
            return;
        }
        const juce::MessageManagerLock messageThreadHeld;
        sync->stopTimer();
        delete sync;
    }

private:
    void timerCallback() override { guard.syncFramework(); }

    // Has to outlive the timer, which is why the guard's destructor gets rid of the timer before
    // anything else.
    Vst3ComponentGuard& guard;
};

// Returns null when the component or processor interface is missing, after giving back whichever
// of the two it got. The guard holds references of its own, and the caller's reference to
// framework is left alone. The other three interfaces are optional and may stay null. Without a
// plugin there is no own path, and audio always goes to the framework.
Vst3ComponentGuard* Vst3ComponentGuard::wrap(FUnknown* framework, MorlaneTemplateAudioProcessor* plugin)
{
    if (framework == nullptr)
        return nullptr;
    auto* component = queried<Vst::IComponent>(framework);
    auto* processor = queried<Vst::IAudioProcessor>(framework);
    if (component == nullptr || processor == nullptr)
    {
        releaseIfAny(component);
        releaseIfAny(processor);
        return nullptr;
    }
    auto* guard = new Vst3ComponentGuard(component, processor);
    guard->unitInfo = queried<Vst::IUnitInfo>(framework);
    guard->connection = queried<Vst::IConnectionPoint>(framework);
    guard->contextRequirements = queried<Vst::IProcessContextRequirements>(framework);
    if (plugin != nullptr)
    {
        guard->audioPath = std::make_unique<Vst3AudioPath>(*plugin, &plugin->parameters);
        // The path is chosen before the timer exists, so the first tick finds the audio path set
        // up.
        guard->choosePath(true);
        guard->sync = std::make_unique<FrameworkSync>(*guard);
    }
    return guard;
}

// Takes over the two references wrap() obtained, without adding any; the destructor releases them.
Vst3ComponentGuard::Vst3ComponentGuard(Vst::IComponent* frameworkComponent, Vst::IAudioProcessor* frameworkProcessor)
    : component(frameworkComponent), processor(frameworkProcessor)
{
}

Vst3ComponentGuard::~Vst3ComponentGuard()
{
    // The order matters: the timer's callback uses both the audio path and the framework's
    // processor, so it goes first. The audio path refers to the plug-in and goes while the
    // framework's objects are still held.
    if (sync != nullptr)
        FrameworkSync::destroy(sync.release());
    audioPath.reset();
    releaseIfAny(contextRequirements);
    releaseIfAny(connection);
    releaseIfAny(unitInfo);
    processor->release();
    component->release();
}

tresult PLUGIN_API Vst3ComponentGuard::queryInterface(const TUID queryIid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;

    void* self = nullptr;
    // These three share one pointer because COM asks that a query for FUnknown give the same
    // address each time. The casts are needed as each base class of the guard may sit at a
    // different address.
    if (sameIid(queryIid, FUnknown::iid) || sameIid(queryIid, IPluginBase::iid) ||
        sameIid(queryIid, Vst::IComponent::iid))
        self = static_cast<Vst::IComponent*>(this);
    else if (sameIid(queryIid, Vst::IAudioProcessor::iid))
        self = static_cast<Vst::IAudioProcessor*>(this);
    else if (sameIid(queryIid, Vst::IUnitInfo::iid) && unitInfo != nullptr)
        self = static_cast<Vst::IUnitInfo*>(this);
    else if (sameIid(queryIid, Vst::IConnectionPoint::iid) && connection != nullptr)
        self = static_cast<Vst::IConnectionPoint*>(this);
    else if (sameIid(queryIid, Vst::IProcessContextRequirements::iid) && contextRequirements != nullptr)
        self = static_cast<Vst::IProcessContextRequirements*>(this);

    // Whatever the guard does not take over is answered by the framework's component, including an
    // optional interface it did not find in wrap(). A pointer obtained this way belongs to the
    // framework's object, so calls on it do not pass through the guard or its lock.
    if (self == nullptr)
        return component->queryInterface(queryIid, object);
    addRef();
    *object = self;
    return kResultOk;
}

uint32 PLUGIN_API Vst3ComponentGuard::addRef()
{
    return ++references;
}

uint32 PLUGIN_API Vst3ComponentGuard::release()
{
    // The new count is kept in a local because no member may be read once the object has deleted
    // itself.
    const uint32 remaining = --references;
    if (remaining == 0)
        delete this;
    return remaining;
}

// IPluginBase and IComponent: forwarded.

tresult PLUGIN_API Vst3ComponentGuard::initialize(FUnknown* context)
{
    // The mutex is recursive, so a call that comes back into the guard on the same thread while
    // the framework is working does not deadlock.
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    const tresult result = component->initialize(context);
    choosePath(true);
    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::terminate()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return component->terminate();
}

tresult PLUGIN_API Vst3ComponentGuard::getControllerClassId(TUID classId)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return component->getControllerClassId(classId);
}

tresult PLUGIN_API Vst3ComponentGuard::setIoMode(Vst::IoMode mode)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return component->setIoMode(mode);
}

int32 PLUGIN_API Vst3ComponentGuard::getBusCount(Vst::MediaType type, Vst::BusDirection dir)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return component->getBusCount(type, dir);
}

tresult PLUGIN_API Vst3ComponentGuard::getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                                  Vst::BusInfo& bus)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return component->getBusInfo(type, dir, index, bus);
}

tresult PLUGIN_API Vst3ComponentGuard::getRoutingInfo(Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return component->getRoutingInfo(inInfo, outInfo);
}

tresult PLUGIN_API Vst3ComponentGuard::activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    const tresult result = component->activateBus(type, dir, index, state);
    // The own path follows only a switch the framework accepted, so both have the same view of
    // which buses the host uses. It is told before choosePath() looks at the buses again.
    if (result == kResultTrue && type == Vst::kAudio && audioPath != nullptr)
        audioPath->setHostActive(dir == Vst::kInput, index, state != 0);
    choosePath(false);
    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::setActive(TBool state)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    const tresult result = component->setActive(state);
    // Only activation prepares the own path; on deactivation the buses are read again, but nothing
    // is resized.
    choosePath(state != 0);
    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::setState(IBStream* state)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    if (audioPath == nullptr || state == nullptr)
        return component->setState(state);
    // The framework's wrapper restores its bypass from the state; the plug-in's
    // path reads the same value from the same bytes.
    juce::MemoryBlock bytes;
    // Read before the framework gets the stream, and applied only after it has accepted the state,
    // so a refused state leaves the own path's bypass alone.
    const bool read = readWhole(*state, bytes);
    const tresult result = component->setState(state);
    if (read && result == kResultTrue)
        if (const auto bypassed = bypassInState(bytes))
            audioPath->restoreBypass(*bypassed);
    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::getState(IBStream* state)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    // The framework's wrapper writes its bypass into the state: it learns the latest first.
    if (ownPath.load())
        audioPath->syncFramework(*processor);
    return component->getState(state);
}

// IAudioProcessor

tresult PLUGIN_API Vst3ComponentGuard::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                          Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    const tresult result = processor->setBusArrangements(inputs, numIns, outputs, numOuts);
    // Done whatever the result, so the choice rests on the layout the framework has now and not on
    // the one that was asked for.
    choosePath(false);
    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::getBusArrangement(Vst::BusDirection dir, int32 index,
                                                         Vst::SpeakerArrangement& arrangement)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return processor->getBusArrangement(dir, index, arrangement);
}

tresult PLUGIN_API Vst3ComponentGuard::canProcessSampleSize(int32 symbolicSampleSize)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return processor->canProcessSampleSize(symbolicSampleSize);
}

uint32 PLUGIN_API Vst3ComponentGuard::getLatencySamples()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return processor->getLatencySamples();
}

tresult PLUGIN_API Vst3ComponentGuard::setupProcessing(Vst::ProcessSetup& setup)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    // Works on a copy, leaving the host's struct as it came. The framework hears the limited size,
    // and process() cuts longer blocks to that same size, so the framework is not given more than
    // it was told.
    Vst::ProcessSetup announced = setup;
    announced.maxSamplesPerBlock = setup.maxSamplesPerBlock > 0
                                       ? std::min(setup.maxSamplesPerBlock, kMaximumAnnouncedBlock)
                                       : kFrameworkDefaultBlock;
    const tresult result = processor->setupProcessing(announced);
    // A refused setup leaves the earlier size, sample type and rate in force, as the framework
    // still works with those.
    if (result == kResultOk)
    {
        announcedBlock = announced.maxSamplesPerBlock;
        sampleSize = setup.symbolicSampleSize;
        sampleRate = setup.sampleRate;
    }
    choosePath(true);
    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::setProcessing(TBool state)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return processor->setProcessing(state);
}

// Takes no lock, so audio does not wait for a control call. With 512 announced, a block of 512
// goes through whole and one of 513 is cut; an empty block also takes the direct way.
tresult PLUGIN_API Vst3ComponentGuard::process(Vst::ProcessData& data)
{
    // One unsigned compare: a negative count reads as huge and takes the slow path too.
    if (static_cast<uint32>(data.numSamples) <= static_cast<uint32>(announcedBlock))
        return processBlock(data);
    return processInPieces(data);
}

tresult Vst3ComponentGuard::processBlock(Vst::ProcessData& data)
{
    if (ownPath.load(std::memory_order_relaxed))
        return audioPath->process(data);
    // With the framework rendering, the own path is still shown each block first.
    if (audioPath != nullptr)
        audioPath->observe(data);
    return processor->process(data);
}

// Called with frameworkCalls held, except from wrap(), where nobody else has the guard yet. The
// buses are updated first because both the preparation and isSupported() depend on them. The own
// path is used only for buses it can carry, 32-bit samples and a host other than the one excluded
// by name.
void Vst3ComponentGuard::choosePath(bool prepare)
{
    if (audioPath == nullptr)
        return;
    audioPath->updateBuses();
    if (prepare)
        audioPath->prepare(announcedBlock);
    const bool own = audioPath->isSupported() && sampleSize == Vst::kSample32 && !juce::PluginHostType().isWavelab();
    // Leaving the plug-in's path: the framework's wrapper takes over with what it has not been told yet.
    if (ownPath.load() && !own)
        audioPath->syncFramework(*processor);
    // Stored last, so the framework has its missing values before the audio thread is sent its
    // way.
    ownPath.store(own);
}

void Vst3ComponentGuard::syncFramework()
{
    // Only tries the lock: when a host call is under way the message thread does not wait, and the
    // next timer tick tries again. On the framework's path there is nothing to bring over, as it
    // handles the blocks itself.
    const std::unique_lock<std::recursive_mutex> held(frameworkCalls, std::try_to_lock);
    if (held.owns_lock() && ownPath.load())
        audioPath->syncFramework(*processor);
}

uint32 PLUGIN_API Vst3ComponentGuard::getTailSamples()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return processor->getTailSamples();
}

tresult Vst3ComponentGuard::processInPieces(Vst::ProcessData& data)
{
    if (data.numSamples < 0)
        return kInvalidArgument;
    // Goes by the sample size of the last accepted setup, not by the one in data, and each type
    // has its own pointer scratch.
    if (sampleSize == Vst::kSample64)
        return processInPieces(data, inputChannels64, outputChannels64);
    return processInPieces(data, inputChannels32, outputChannels32);
}

template <typename Sample>
tresult Vst3ComponentGuard::processInPieces(Vst::ProcessData& data, Sample** inputChannels, Sample** outputChannels)
{
    // A null bus list counts as no buses whatever the number beside it says, so later loops need
    // not test the pointers.
    const int32 numInputs = data.inputs != nullptr ? data.numInputs : 0;
    const int32 numOutputs = data.outputs != nullptr ? data.numOutputs : 0;
    if (!fitsScratch<Sample>(data.inputs, numInputs) || !fitsScratch<Sample>(data.outputs, numOutputs))
    {
        // Buses too many to describe cannot be cut up, so the host gets silence for the whole
        // block along with the failure.
        clearOutputs(data, 0, data.numSamples);
        return kResultFalse;
    }

    describePieceBuses(data.inputs, numInputs, pieceInputs, inputChannels);
    describePieceBuses(data.outputs, numOutputs, pieceOutputs, outputChannels);
    // Starts with all bits set and is narrowed with AND, so a channel is reported silent only if
    // it was silent in each piece: flags 0b11 and then 0b01 leave 0b01.
    std::fill(outputSilence, outputSilence + numOutputs, ~uint64(0));

    // A shallow copy: the host's output parameter and event queues stay in it, so all pieces write
    // to the same ones.
    Vst::ProcessData piece = data;
    piece.numInputs = numInputs;
    piece.numOutputs = numOutputs;
    piece.inputs = numInputs > 0 ? pieceInputs : nullptr;
    piece.outputs = numOutputs > 0 ? pieceOutputs : nullptr;

    for (int32 done = 0; done < data.numSamples;)
    {
        // With 512 announced, 1200 samples run as 512, 512 and 176. The announced size must be
        // positive or the loop would not advance, which setupProcessing() sees to for the sizes it
        // stores.
        piece.numSamples = std::min(announcedBlock, data.numSamples - done);
        if (data.processContext != nullptr)
        {
            // Starts from the host's context each time and moves it by the whole distance done, so
            // rounding does not add up from piece to piece.
            pieceContext = *data.processContext;
            advanceContext(pieceContext, done, sampleRate);
            piece.processContext = &pieceContext;
        }
        // The piece before may have changed these flags, so each piece starts with what the host
        // passed in.
        for (int32 b = 0; b < numOutputs; ++b)
            pieceOutputs[b].silenceFlags = data.outputs[b].silenceFlags;

        const tresult result = processBlock(piece);
        if (result != kResultOk)
        {
            // Pieces already rendered stay; only the rest is silenced. This goes through the
            // host's descriptors, whose pointers still mark the start of the block, hence the
            // offset.
            clearOutputs(data, done, data.numSamples - done);
            return result;
        }
        for (int32 b = 0; b < numOutputs; ++b)
            outputSilence[b] &= pieceOutputs[b].silenceFlags;

        // Parameter changes and events arrive once, with the first piece: the
        // framework applies each queue's last value at the start of its block.
        piece.inputParameterChanges = nullptr;
        piece.inputEvents = nullptr;
        // Moves by the length just processed, which has to happen before the next turn sets a new
        // one.
        advancePieceBuses<Sample>(pieceInputs, numInputs, piece.numSamples);
        advancePieceBuses<Sample>(pieceOutputs, numOutputs, piece.numSamples);
        done += piece.numSamples;
    }

    // The host's flags are written only once all pieces have succeeded; an early return leaves
    // them to whatever they were.
    for (int32 b = 0; b < numOutputs; ++b)
        data.outputs[b].silenceFlags = outputSilence[b];
    return kResultOk;
}

void Vst3ComponentGuard::clearOutputs(const Vst::ProcessData& data, int32 start, int32 count) const
{
    if (data.outputs == nullptr || count <= 0)
        return;
    // Uses the host's own bus count instead of the scratch limits, so it also works for buses
    // fitsScratch() turned down. The silence flags are not touched.
    if (sampleSize == Vst::kSample64)
        clearBuses<Vst::Sample64>(data.outputs, data.numOutputs, start, count);
    else
        clearBuses<Vst::Sample32>(data.outputs, data.numOutputs, start, count);
}

// IUnitInfo: forwarded.

int32 PLUGIN_API Vst3ComponentGuard::getUnitCount()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    // No null check here or in the unit calls below: queryInterface() hands out this interface of
    // the guard only when the framework's unitInfo was found.
    return unitInfo->getUnitCount();
}

tresult PLUGIN_API Vst3ComponentGuard::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getUnitInfo(unitIndex, info);
}

int32 PLUGIN_API Vst3ComponentGuard::getProgramListCount()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getProgramListCount();
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getProgramListInfo(listIndex, info);
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramName(Vst::ProgramListID listId, int32 programIndex,
                                                      Vst::String128 name)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getProgramName(listId, programIndex, name);
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramInfo(Vst::ProgramListID listId, int32 programIndex,
                                                      Vst::CString attributeId, Vst::String128 attributeValue)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getProgramInfo(listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API Vst3ComponentGuard::hasProgramPitchNames(Vst::ProgramListID listId, int32 programIndex)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->hasProgramPitchNames(listId, programIndex);
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramPitchName(Vst::ProgramListID listId, int32 programIndex,
                                                           int16 midiPitch, Vst::String128 name)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getProgramPitchName(listId, programIndex, midiPitch, name);
}

Vst::UnitID PLUGIN_API Vst3ComponentGuard::getSelectedUnit()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getSelectedUnit();
}

tresult PLUGIN_API Vst3ComponentGuard::selectUnit(Vst::UnitID unitId)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->selectUnit(unitId);
}

tresult PLUGIN_API Vst3ComponentGuard::getUnitByBus(Vst::MediaType type, Vst::BusDirection dir, int32 busIndex,
                                                    int32 channel, Vst::UnitID& unitId)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->getUnitByBus(type, dir, busIndex, channel, unitId);
}

tresult PLUGIN_API Vst3ComponentGuard::setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return unitInfo->setUnitProgramData(listOrUnitId, programIndex, data);
}

// IConnectionPoint and IProcessContextRequirements: forwarded.

tresult PLUGIN_API Vst3ComponentGuard::connect(Vst::IConnectionPoint* other)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    // The same holds for connection, which is set whenever a host has obtained this interface from
    // queryInterface(). The host's own peer is passed on, so the framework's object talks to it
    // directly and not through the guard.
    return connection->connect(other);
}

tresult PLUGIN_API Vst3ComponentGuard::disconnect(Vst::IConnectionPoint* other)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return connection->disconnect(other);
}

tresult PLUGIN_API Vst3ComponentGuard::notify(Vst::IMessage* message)
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    return connection->notify(message);
}

uint32 PLUGIN_API Vst3ComponentGuard::getProcessContextRequirements()
{
    const std::lock_guard<std::recursive_mutex> held(frameworkCalls);
    // Answers for the framework alone, whichever path renders the audio, and again relies on
    // queryInterface() having checked the pointer.
    return contextRequirements->getProcessContextRequirements();
}
} // namespace morlane
