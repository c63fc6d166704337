/*
 * Drives the processor from the LV2 ports. In run the parameter ports are read first, then the
 * control sequence is walked: parameter messages act at once, MIDI events are queued, and a
 * position message first has the samples before it processed under the old transport. The rest of
 * the block follows, and notify reports last. Values from the host pass through setFromHost, the
 * plug-in's own changes are marked in writeBack for the window, and lastTold holds what the notify
 * port need not repeat. The constructor fixes maxBlock, and process cuts its slices to it.
 */
#include "plugin/lv2/lv2_plugin_instance.h"

#include "plugin/lv2/lv2_ports.h"
#include "plugin/lv2/lv2_position_reader.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace morlane::lv2
{
namespace
{
// The list ends with a null entry, and a null list counts as empty. A feature whose data is null
// looks the same to the caller as one the host does not offer.
const void* featureData(const LV2_Feature* const* features, const char* uri)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

// The longest block the host announces through its options, or nothing.
std::optional<int> announcedMaxBlock(const LV2_Feature* const* features, const LV2_URID_Map* map,
                                     const std::optional<Lv2Urids>& urids)
{
    const auto* options = static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
    if (options == nullptr || map == nullptr || !urids.has_value())
        return std::nullopt;
    const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    // The host gives no count: the array ends with an entry whose key and value are both zero.
    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key != maxKey || option->value == nullptr)
            continue;
        if (option->type == urids->atomInt && option->size >= sizeof(int32_t))
            return *static_cast<const int32_t*>(option->value);
        // Limited while still 64 bits wide: 2^32 + 64 cast straight to int would come out as 64,
        // whereas here it becomes 1 << 20, the same ceiling the constructor applies.
        if (option->type == urids->atomLong && option->size >= sizeof(int64_t))
            return static_cast<int>(std::min<int64_t>(*static_cast<const int64_t*>(option->value), 1 << 20));
    }
    return std::nullopt;
}
} // namespace

void Lv2PluginInstance::PlayHead::tell(const std::optional<HostPosition>& position) noexcept
{
    if (!position.has_value())
    {
        // Drops the position of an earlier slice, which getPosition would otherwise report again
        // for later samples.
        told = juce::nullopt;
        return;
    }
    PositionInfo info;
    info.setIsPlaying(position->playing);
    info.setBpm(position->bpm);
    info.setPpqPosition(position->ppq);
    info.setTimeInSamples(static_cast<juce::int64>(position->timeInSamples));
    told = info;
}

// Members are initialised in the order the class declares them: owned, then the processor
// reference into it, then feed, which takes the processor's parameters. Reordering the
// declarations would break that chain.
Lv2PluginInstance::Lv2PluginInstance(double rate, const LV2_Feature* const* features)
    : owned(MorlaneTemplateAudioProcessor::createFor(juce::AudioProcessor::wrapperType_LV2)), processor(*owned),
      sampleRate(rate)
{
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    if (map != nullptr)
    {
        // Without a map urids stays empty. That is what run, notify, save and restore test before
        // they touch an atom type or the forge.
        urids.emplace(*map);
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
    }
    // Comes after urids is filled, because the option's type is recognised through it. The lower
    // limit matters as much as the upper: with a maxBlock of 0 the loop in process would never
    // advance.
    maxBlock = std::clamp(announcedMaxBlock(features, map, urids).value_or(kDefaultMaxBlockLength), 1, 1 << 20);

    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto index = static_cast<size_t>(i);
        const juce::String id = kParameterTable[index].id;
        parameters[index] = processor.parameters.getParameter(id);
        values[index] = processor.parameters.getRawParameterValue(id);
        // The host knows the defaults from the description; it is told what differs
        // from them, and everything when it asks (patch:Get).
        lastTold[index] = values[index]->load();
    }

    // The buses, the rate and the block size are settled before prepareToPlay, so that the
    // processor prepares for the layout and the longest slice that process will hand it.
    processor.enableAllBuses();
    processor.setPlayHead(&playHead);
    processor.setRateAndBufferSizeDetails(sampleRate, maxBlock);
    processor.prepareToPlay(sampleRate, maxBlock);
    // Two main and two sidechain channels are reserved at the full slice length, so that process
    // can fill them without allocating on the audio thread.
    scratch.setSize(4, maxBlock);
    scratch.clear();
    midi.ensureSize(MorlaneTemplateAudioProcessor::kMidiBufferBytes);
    // Registered last, so that whatever the preparation announces does not reach the callbacks and
    // pass for a change made in the plug-in.
    processor.addListener(this);
}

Lv2PluginInstance::~Lv2PluginInstance()
{
    // Undone before any member goes: playHead is declared after the processor and so is destroyed
    // before it, and the processor must not keep a pointer to it.
    processor.removeListener(this);
    processor.setPlayHead(nullptr);
    processor.releaseResources();
}

void Lv2PluginInstance::connect(std::uint32_t port, void* data) noexcept
{
    switch (port)
    {
    case kAudioIn1:
    case kAudioIn2:
        audioIn[port - kAudioIn1] = static_cast<const float*>(data);
        break;
    case kAudioOut1:
    case kAudioOut2:
        audioOut[port - kAudioOut1] = static_cast<float*>(data);
        break;
    case kControlIn:
        control = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case kNotifyOut:
        notifyPort = static_cast<LV2_Atom_Sequence*>(data);
        break;
    case kSidechainIn1:
    case kSidechainIn2:
        sidechainIn[port - kSidechainIn1] = static_cast<const float*>(data);
        break;
    default:
        // Port 8, for example, is parameter 2, since the parameter ports start at 6. Numbers
        // outside the table are ignored.
        if (port >= kFirstParameterPort && port < kEndOfParameterPorts)
            parameterPorts.connect(static_cast<int>(port - kFirstParameterPort), static_cast<const float*>(data));
        break;
    }
}

void Lv2PluginInstance::activate()
{
    processor.reset();
}

void Lv2PluginInstance::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    // Parameter changes are left out because notify finds those by comparing values. Only a flag
    // is raised here, which the next notify turns into a message.
    if (details.nonParameterStateChanged && !restoring)
        stateChanged = true;
}

void Lv2PluginInstance::audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float)
{
    // Values the host set are announced to the listeners later, and this object is one of them.
    // Without this test they would be queued to be written back to the host.
    if (restoring || HostParameterFeed::isFromHost())
        return;
    // The processor's own parameter index need not equal the position in the table, so the
    // parameter is looked up; one outside the table changes nothing.
    for (int i = 0; i < kNumParameters; ++i)
        if (parameters[static_cast<size_t>(i)]->getParameterIndex() == parameterIndex)
            writeBack.changedInPlugin(i);
}

void Lv2PluginInstance::hostToldPort(int parameterIndex, float value) noexcept
{
    // The range is checked here because writeBack.hostTold indexes its arrays without a check.
    if (parameterIndex >= 0 && parameterIndex < kNumParameters)
        writeBack.hostTold(parameterIndex, value, parameterPorts.lastRead(parameterIndex));
}

void Lv2PluginInstance::readPorts() noexcept
{
    parameterPorts.read(
        [this](int index, float value)
        {
            // The question uses up the remembered value, so it must be asked once for each value
            // delivered. If the window wrote 5, the first 5 to arrive is skipped, and a later 5
            // counts as the host's.
            if (!writeBack.isOwnValueBack(index, value))
                setFromHost(index, value);
        });
}

void Lv2PluginInstance::setFromHost(int parameterIndex, float value) noexcept
{
    const auto index = static_cast<size_t>(parameterIndex);
    if (!std::isfinite(value))
        return;
    // Straight into the parameter and the value the engine reads, without the listeners'
    // lock; the listeners hear of it when the window flushes the feed.
    auto* parameter = parameters[index];
    // The way to 0..1 and back applies the parameter's range and step. A whole-number parameter
    // sent 3.4 takes 3; as that differs from what the host sent, lastTold stays as it was and
    // notify sends the 3 unless it was already the value last told.
    const float normalised = parameter->convertTo0to1(value);
    parameter->setValue(normalised);
    const float taken = parameter->convertFrom0to1(normalised);
    values[index]->store(taken);
    feed.taken(parameterIndex);
    // Voids an older change still waiting for the window, which would otherwise overwrite the
    // host's newer value.
    writeBack.setByHost(parameterIndex);
    // The host knows what it set: only a value the parameter could not take as it
    // came (kept in range, whole numbers) is told back. Echoing every automation
    // point would fill the log of hosts that look patch:Set up among the plug-in's
    // properties, and the parameters are ports.
    if (taken == value)
        lastTold[index] = taken;
}

void Lv2PluginInstance::run(std::uint32_t samples) noexcept
{
    // The ports come before the messages, so a patch:Set in the same block wins over the port's
    // value.
    readPorts();

    std::uint32_t processed = 0;
    std::optional<HostPosition> told;
    // The queue is filled up to midiEventCount and emptied from nextMidiEvent. Both restart with
    // each block because the frames kept in it count from the block's start.
    midiEventCount = nextMidiEvent = 0;
    if (control != nullptr && urids.has_value() && control->atom.type == urids->atomSequence)
    {
        for (const auto* event = lv2_atom_sequence_begin(&control->body);
             !lv2_atom_sequence_is_end(&control->body, control->atom.size, event);
             event = lv2_atom_sequence_next(event))
            readEvent(*event, samples, processed, told);
    }
    // Covers what the last position message left over, or the whole block if there was none. In a
    // run of 0 samples this does nothing, yet ports and messages have been read and notify still
    // reports.
    process(processed, samples, told);
    notify();
}

void Lv2PluginInstance::readEvent(const LV2_Atom_Event& event, std::uint32_t samples, std::uint32_t& processed,
                                  std::optional<HostPosition>& told) noexcept
{
    if (event.body.type == urids->midiEvent)
    {
        // Kept until the samples it falls on are processed (a message after the block's
        // last sample acts at that sample); what does not fit the room is dropped.
        if (midiEventCount == static_cast<int>(midiEvents.size()) || event.body.size == 0 || event.body.size > 3)
            return;
        auto& kept = midiEvents[static_cast<size_t>(midiEventCount++)];
        const auto last = static_cast<int64_t>(std::max<std::uint32_t>(samples, 1) - 1);
        kept.frame = static_cast<std::uint32_t>(std::clamp<int64_t>(event.time.frames, processed, last));
        kept.size = static_cast<int>(event.body.size);
        std::memcpy(kept.bytes, LV2_ATOM_BODY_CONST(&event.body), event.body.size);
        return;
    }
    // atom:Blank is the deprecated type of an object and has the same layout, so both are read
    // alike.
    if (event.body.type != urids->atomObject && event.body.type != urids->atomBlank)
        return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event.body);

    if (const auto position = readPosition(object, *urids, sampleRate))
    {
        // The samples before the message still play the transport as it was.
        const auto at = static_cast<std::uint32_t>(std::clamp<int64_t>(event.time.frames, processed, samples));
        // For a position at frame 100 of a 256-sample block, samples 0 to 99 are processed here
        // and the new position waits in told for sample 100. Of two positions at the same frame
        // the later one counts, as no samples lie between them.
        process(processed, at, told);
        processed = at;
        told = position;
    }
    else if (object->body.otype == urids->patchGet)
    {
        // Only noted here: notify answers after the block is processed, with the values as they
        // then stand.
        tellAll = true;
    }
    else if (object->body.otype == urids->patchSet)
    {
        const LV2_Atom *property = nullptr, *value = nullptr;
        lv2_atom_object_get(object, urids->patchProperty, &property, urids->patchValue, &value, 0);
        if (property == nullptr || property->type != urids->atomUrid)
            return;
        const auto key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
        // The place in urids->parameters is the parameter's index, as in notify. An unknown
        // property or a value that is no number is ignored. The event's frame is not used: the
        // value holds for all samples not yet processed.
        const auto found = std::find(urids->parameters.begin(), urids->parameters.end(), key);
        const auto number = readNumber(value, *urids);
        if (found != urids->parameters.end() && number.has_value())
            setFromHost(static_cast<int>(found - urids->parameters.begin()), static_cast<float>(*number));
    }
}

void Lv2PluginInstance::process(std::uint32_t start, std::uint32_t end,
                                const std::optional<HostPosition>& told) noexcept
{
    bool first = true;
    // The sidechain goes to the processor only when the host connected it (one port: both sides).
    const float* sidechain[2] = {sidechainIn[0], sidechainIn[1] != nullptr ? sidechainIn[1] : sidechainIn[0]};
    const int channels = sidechain[0] != nullptr ? 4 : 2;
    while (start < end)
    {
        // With a maxBlock of 4096, 10000 samples are processed as 4096, 4096 and 1808.
        const int n = static_cast<int>(std::min<std::uint32_t>(end - start, static_cast<std::uint32_t>(maxBlock)));
        for (int c = 0; c < channels; ++c)
        {
            // The processor works in place on scratch, so the host's inputs stay unwritten, and an
            // input and an output that share one buffer do not disturb each other.
            const float* in = c < 2 ? audioIn[static_cast<size_t>(c)] : sidechain[c - 2];
            if (in != nullptr)
                scratch.copyFrom(c, 0, in + start, n);
            else
                scratch.clear(c, 0, n);
        }
        // The position belongs to the sample at start. Repeated for a later slice, it would set
        // the transport back to a time already played.
        playHead.tell(first ? told : std::nullopt);
        first = false;
        fillMidi(start, start + static_cast<std::uint32_t>(n));
        juce::AudioBuffer<float> block(scratch.getArrayOfWritePointers(), channels, 0, n);
        processor.processBlock(block, midi);
        // Asked after each slice, so that a pattern chosen early in a long block is not missed.
        if (const int chosen = processor.lastBlockReport().chosenPattern; chosen >= 0)
            followPattern(chosen);
        // Only the main pair goes out; the sidechain channels of scratch are input alone.
        for (int c = 0; c < 2; ++c)
            if (float* out = audioOut[static_cast<size_t>(c)]; out != nullptr)
                std::copy(block.getReadPointer(c), block.getReadPointer(c) + n, out + start);
        start += static_cast<std::uint32_t>(n);
    }
}

void Lv2PluginInstance::fillMidi(std::uint32_t start, std::uint32_t end) noexcept
{
    midi.clear();
    // nextMidiEvent keeps its place between calls, so an event is handed over once. Its time
    // becomes relative to the slice: frame 5000 in the slice from 4096 is added at 904.
    for (; nextMidiEvent < midiEventCount; ++nextMidiEvent)
    {
        const auto& event = midiEvents[static_cast<size_t>(nextMidiEvent)];
        // Stopping at the first later event relies on the queue being in time order, as an LV2
        // sequence is.
        if (event.frame >= end)
            break;
        midi.addEvent(event.bytes, event.size, static_cast<int>(event.frame - start));
    }
}

void Lv2PluginInstance::followPattern(int patternIndex) noexcept
{
    constexpr auto index = static_cast<size_t>(kPatternNumberIndex);
    auto* parameter = parameters[index];
    // The report counts patterns from 0 and the parameter from 1.
    parameter->setValue(parameter->convertTo0to1(static_cast<float>(patternIndex + 1)));
    values[index]->store(parameter->convertFrom0to1(parameter->getValue()));
    // The window's controls hear of it at its next turn, and it writes the host's port.
    feed.taken(kPatternNumberIndex);
    writeBack.changedInPlugin(kPatternNumberIndex);
}

void Lv2PluginInstance::notify() noexcept
{
    if (notifyPort == nullptr || !urids.has_value())
        return;
    // Before run the host stores the buffer's capacity in the atom's size. It must be read now,
    // because the sequence header written next replaces it.
    const std::uint32_t capacity = notifyPort->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(notifyPort), capacity);
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0)
        return;
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto index = static_cast<size_t>(i);
        // Comparing values instead of collecting events catches a change whoever made it, and
        // several changes within one block become a single message with the final value.
        const float value = values[index]->load();
        if (!tellAll && value == lastTold[index])
            continue;
        LV2_Atom_Forge_Frame object;
        const bool written = lv2_atom_forge_frame_time(&forge, 0) != 0 &&
                             lv2_atom_forge_object(&forge, &object, 0, urids->patchSet) != 0 &&
                             lv2_atom_forge_key(&forge, urids->patchProperty) != 0 &&
                             lv2_atom_forge_urid(&forge, urids->parameters[index]) != 0 &&
                             lv2_atom_forge_key(&forge, urids->patchValue) != 0 &&
                             lv2_atom_forge_float(&forge, value) != 0;
        if (!written)
            break;
        lv2_atom_forge_pop(&forge, &object);
        lastTold[index] = value;
    }
    tellAll = false;
    if (stateChanged.load())
    {
        LV2_Atom_Forge_Frame object;
        if (lv2_atom_forge_frame_time(&forge, 0) != 0 &&
            lv2_atom_forge_object(&forge, &object, 0, urids->stateChanged) != 0)
        {
            lv2_atom_forge_pop(&forge, &object);
            stateChanged = false;
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

LV2_State_Status Lv2PluginInstance::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (!urids.has_value())
        return LV2_STATE_ERR_NO_FEATURE;
    // The host saves its port values beside the state: values it set since the last block
    // belong in the state too, or a restore would play the older ones.
    readPorts();
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    // This is JUCE's own base64 form, with the byte count in front, which fromBase64Encoding in
    // restore expects.
    const auto text = chunk.toBase64Encoding();
    // The 1 added to the size covers the terminating zero, which belongs to an atom:String.
    return store(handle, urids->stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids->atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2PluginInstance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (!urids.has_value())
        return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;

    const void* data = retrieve(handle, urids->stateKey, &size, &type, &flags);
    if (data == nullptr)
    {
        // The first release's one preset named a program, which holds nothing to restore.
        return retrieve(handle, urids->programKey, &size, &type, &flags) != nullptr ? LV2_STATE_SUCCESS
                                                                                    : LV2_STATE_ERR_NO_PROPERTY;
    }
    if (type != urids->atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock chunk;
    const auto* characters = static_cast<const char*>(data);
    // The length ends at the first zero or at the size given, so text stored without its
    // terminator is not read past its end.
    const auto length = strnlen(characters, size);
    // Base64 is plain ASCII; anything else in a session file is not our state
    // (and the framework's text decoding trusts its input to be valid UTF-8).
    if (std::any_of(characters, characters + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return LV2_STATE_ERR_UNKNOWN;
    const juce::String text(characters, length);
    if (!chunk.fromBase64Encoding(text))
        return LV2_STATE_ERR_UNKNOWN;
    // Loading the state would set off both listener callbacks; the flag silences them, and the
    // loop below decides what is to be written to the ports.
    restoring = true;
    processor.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    restoring = false;
    parameterPorts.stateRestored();
    // The host's ports hold what it restored with the state; a value they do not hold (a
    // session of the first release stored none) is written to them when a window opens.
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* parameter = parameters[static_cast<size_t>(i)];
        // The port's value is fitted to the range and step as setFromHost would do it. A port at
        // 3.4 thus agrees with a whole-number parameter at 3, and nothing is written back for it.
        const float portHolds = parameter->convertFrom0to1(parameter->convertTo0to1(parameterPorts.lastRead(i)));
        if (values[static_cast<size_t>(i)]->load() != portHolds)
            writeBack.changedInPlugin(i);
        else
            writeBack.setByHost(i);
    }
    // lastTold is not touched here, so the next notify sends the restored values that differ from
    // those last told.
    return LV2_STATE_SUCCESS;
}
} // namespace morlane::lv2
