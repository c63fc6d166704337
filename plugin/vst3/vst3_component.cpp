/*
 * Answers a host's calls for one audio plug-in from its processor: buses and layouts, rate and
 * block size, activation, tail and saved state. What the host announces is kept in setup, which
 * setActive() and the calls that change buses use to size the audio path again; until
 * setupProcessing() has run, the defaults hold. The active flag makes setBusArrangements() refuse
 * a change while the component runs. State goes out as the processor's chunk with a trailer behind
 * it, and setState() takes the two apart again.
 */
#include "plugin/vst3/vst3_component.h"

#include "plugin/vst3/vst3_controller.h"
#include "plugin/vst3/vst3_state_trailer.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace morlane
{
namespace
{
using namespace Steinberg;
using Set = juce::AudioChannelSet;

// Mono and stereo are the plug-in's; any other arrangement stands for its number of channels.
Set channelSetOf(Vst::SpeakerArrangement arrangement)
{
    const int channels = Vst::SpeakerArr::getChannelCount(arrangement);
    if (arrangement == Vst::SpeakerArr::kMono || arrangement == Vst::SpeakerArr::kStereo)
        return Set::canonicalChannelSet(channels);
    // An arrangement of six speakers becomes six discrete channels, and an empty one a disabled
    // bus. A two-channel arrangement other than kStereo lands here too, so it does not compare
    // equal to Set::stereo().
    return channels == 0 ? Set::disabled() : Set::discreteChannels(channels);
}

Vst::SpeakerArrangement arrangementOf(const Set& set)
{
    // Zero is the SDK's empty arrangement: a disabled set and a layout other than mono or stereo
    // both come out as it.
    return set == Set::mono() ? Vst::SpeakerArr::kMono : set == Set::stereo() ? Vst::SpeakerArr::kStereo : 0;
}

// The stream from its start, as it came: nothing when it cannot be read from the start.
juce::MemoryBlock readWhole(IBStream& stream)
{
    juce::MemoryOutputStream bytes;
    char chunk[4096];
    // A read that succeeds with no bytes ends the loop just as a failed one does, and what came
    // before is kept. Chunks are added only while the total stays below the largest int, because
    // setState() passes the size on as an int.
    if (stream.seek(0, IBStream::kIBSeekSet, nullptr) == kResultTrue)
        for (int32 read = 0; stream.read(chunk, static_cast<int32>(sizeof(chunk)), &read) == kResultTrue && read > 0;)
            if (bytes.getDataSize() + static_cast<size_t>(read) < std::numeric_limits<int>::max())
                bytes.write(chunk, static_cast<size_t>(read));
    return bytes.getMemoryBlock();
}
} // namespace

Vst3Component::Vst3Component()
{
    listProgramsOf(&processor());
    // Prepares the processor with the default setup before the host has announced anything. The
    // flag is cleared again because the host has not activated the component yet, and
    // setBusArrangements() would otherwise refuse its first layouts.
    setActive(true);
    active = false;
}

tresult PLUGIN_API Vst3Component::connect(Vst::IConnectionPoint* other)
{
    const tresult result = ComponentBase::connect(other);
    // A controller connected directly takes the instance; one behind the host's proxy gets
    // its address in a message.
    if (FUnknownPtr<Vst3Controller> controller(other); result == kResultOk && controller != nullptr)
        controller->attach(*instance);
    else if (IPtr<Vst::IMessage> message = owned(allocateMessage()); result == kResultOk && message != nullptr)
    {
        message->setMessageID(Vst3Controller::kInstanceMessage);
        // The pointer travels as an integer attribute, so it means something only to a controller
        // in the same process.
        const auto address = reinterpret_cast<juce::pointer_sized_int>(instance.get());
        message->getAttributes()->setInt(Vst3Controller::kInstanceMessage, static_cast<int64>(address));
        sendMessage(message);
    }
    return result;
}

tresult PLUGIN_API Vst3Component::getControllerClassId(TUID classId)
{
    std::memcpy(classId, kControllerClassID, sizeof(TUID));
    return kResultTrue;
}

tresult PLUGIN_API Vst3Component::getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                             Vst::BusInfo& info)
{
    // Cleared first, so a refused query hands back no stale fields.
    info = {};
    if (type == Vst::kEvent && dir == Vst::kInput && index == 0)
    {
        info = {type, dir, 16, {}, Vst::kMain, static_cast<uint32>(Vst::BusInfo::kDefaultActive)};
        copyToString128("MIDI In", info.name);
        return kResultTrue;
    }
    const auto* bus = type == Vst::kAudio ? processor().getBus(dir == Vst::kInput, index) : nullptr;
    if (bus == nullptr)
        return kResultFalse;
    // The last enabled layout is used so that a bus that is off still reports the channels it
    // would have when switched on, instead of none.
    info = {type,
            dir,
            bus->getLastEnabledLayout().size(),
            {},
            index == 0 ? Vst::kMain : Vst::kAux,
            bus->isEnabledByDefault() ? static_cast<uint32>(Vst::BusInfo::kDefaultActive) : 0};
    copyToString128(bus->getName(), info.name);
    return kResultTrue;
}

tresult PLUGIN_API Vst3Component::activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    if (type == Vst::kEvent && dir == Vst::kInput && index == 0)
    {
        audio.setEventsActive(state != 0);
        return kResultTrue;
    }
    if (type != Vst::kAudio || processor().getBus(dir == Vst::kInput, index) == nullptr)
        return kResultFalse;
    // The processor switches the bus off too if it can; a bus it keeps on gets silence in
    // place of what the host left out.
    audio.setHostActive(dir == Vst::kInput, index, state != 0);
    // The result of enable() is not passed on: the host gets kResultTrue even when the processor
    // keeps the bus as it was.
    processor().getBus(dir == Vst::kInput, index)->enable(state != 0);
    audio.prepare(setup.maxSamplesPerBlock);
    return kResultTrue;
}

tresult PLUGIN_API Vst3Component::setActive(TBool state)
{
    active = state != 0;
    if (!active)
        processor().releaseResources();
    else
    {
        // The details come before prepareToPlay(), so a processor that asks for its own rate or
        // block size in there gets the new values.
        processor().setRateAndBufferSizeDetails(setup.sampleRate, setup.maxSamplesPerBlock);
        processor().prepareToPlay(setup.sampleRate, setup.maxSamplesPerBlock);
        audio.prepare(setup.maxSamplesPerBlock);
    }
    return kResultOk;
}

tresult PLUGIN_API Vst3Component::setState(IBStream* state)
{
    const auto bytes = state != nullptr ? readWhole(*state) : juce::MemoryBlock();
    // A null stream is an invalid argument, while an empty one, or one that cannot be rewound, is
    // a failed load. Both return before the bypass or the processor is touched.
    if (bytes.isEmpty())
        return state != nullptr ? kResultFalse : kInvalidArgument;
    // What the session holds is the host's: none of it goes back to the host as an edit.
    const HostParameterFeed::ScopedFromHost fromHost;
    const auto contents = Vst3StateTrailer::read(bytes.getData(), bytes.getSize());
    // Bytes without a bypass value leave the bypass as it is. The processor is given only the
    // first chunkSize bytes, without what append() put behind them.
    if (contents.bypassed.has_value())
        instance->bypass().setValue(*contents.bypassed ? 1.0f : 0.0f);
    if (contents.chunkSize > 0)
        processor().setStateInformation(bytes.getData(), static_cast<int>(contents.chunkSize));
    return kResultTrue;
}

tresult PLUGIN_API Vst3Component::getState(IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;
    juce::MemoryBlock bytes;
    // The chunk has to come first, since setState() hands the processor the start of the bytes.
    processor().getStateInformation(bytes);
    Vst3StateTrailer::append(bytes, instance->isBypassed());
    return state->write(bytes.getData(), static_cast<int32>(bytes.getSize()), nullptr);
}

tresult PLUGIN_API Vst3Component::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                     Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    auto& plugin = processor();
    if (active || numIns < 0 || numOuts < 0 || numIns > plugin.getBusCount(true) || numOuts > plugin.getBusCount(false))
        return kResultFalse;
    // Starting from the present layout lets the host name fewer buses than the processor has:
    // those it leaves out keep their channels.
    auto requested = plugin.getBusesLayout();
    for (int32 i = 0; i < numIns; ++i)
        requested.getChannelSet(true, i) = channelSetOf(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        requested.getChannelSet(false, i) = channelSetOf(outputs[i]);

    // Refused, the processor takes the nearest layout it supports, main buses first, and
    // the host asks what it became.
    const bool supported = plugin.checkBusesLayoutSupported(requested);
    auto nearest = plugin.getBusesLayout();
    // Runs from the last bus down to bus 0 because each call may rewrite nearest: the main buses
    // are asked last, so their wishes win over those of the auxiliary ones. With two inputs and
    // one output the order is input 1, input 0, output 0.
    for (int b = std::max(plugin.getBusCount(true), plugin.getBusCount(false)) - 1; b >= 0 && !supported; --b)
        for (const bool input : {true, false})
            if (auto* bus = plugin.getBus(input, b))
                bus->isLayoutSupported(requested.getChannelSet(input, b), &nearest);
    // Without enabling, so a bus that is off stays off and only remembers the layout for later.
    const bool applied = plugin.setBusesLayoutWithoutEnabling(supported ? requested : nearest);
    audio.prepare(setup.maxSamplesPerBlock);
    return supported && applied ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3Component::getBusArrangement(Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr)
{
    const auto* bus = processor().getBus(dir == Vst::kInput, index);
    if (bus == nullptr)
        return kResultFalse;
    arr = arrangementOf(bus->getLastEnabledLayout());
    return kResultTrue;
}

tresult PLUGIN_API Vst3Component::setupProcessing(Vst::ProcessSetup& newSetup)
{
    if (canProcessSampleSize(newSetup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    setup = newSetup;
    const auto announced = newSetup.maxSamplesPerBlock;
    // An announcement of 100000 is stored as 65536, one of 512 as it is, and zero or less as 1024,
    // so the sizes passed on below are positive.
    setup.maxSamplesPerBlock = announced > 0 ? std::min(announced, kMaximumAnnouncedBlock) : kDefaultBlock;
    processor().setRateAndBufferSizeDetails(setup.sampleRate, setup.maxSamplesPerBlock);
    processor().setNonRealtime(setup.processMode == Vst::kOffline);
    audio.prepare(setup.maxSamplesPerBlock);
    return kResultTrue;
}

tresult PLUGIN_API Vst3Component::setProcessing(TBool state)
{
    // Resetting on stop keeps old voices and tails from sounding into the next start.
    if (state == 0)
        processor().reset();
    return kResultTrue;
}

uint32 PLUGIN_API Vst3Component::getTailSamples()
{
    const double tail = processor().getTailLengthSeconds();
    if (tail <= 0.0 || setup.sampleRate <= 0.0)
        return Vst::kNoTail;
    // Infinity is picked out before the conversion, as it has no integer value. A tail of 0.5
    // seconds at 48000 Hz gives 24000 samples.
    return std::isinf(tail) ? Vst::kInfiniteTail
                            : static_cast<uint32>(juce::roundToIntAccurate(tail * setup.sampleRate));
}
} // namespace morlane
