// A small LV2 host on Debian's lilv, as headless hosts run the plug-in: it loads the
// plug-in by URI from a search folder, runs a WAV file through it in 512-sample blocks and
// speaks the LV2 messages the tests need. It links no product code.
//
//   pulsane_lv2_host FOLDER URI IN.wav OUT.wav [options]
// Options:
//   --state FILE        restore this state chunk through the plug-in's state interface
//   --state-text FILE   restore the file's bytes as the stored state string, as they are
//   --control SYM=VAL   set a parameter port
//   --position BPM      tell a playing transport at BPM from bar 0 with the first block only
//   --replay FILE       run the blocks a host ran, with the messages it sent, as the position
//                       recorder wrote them down (tests/formats/positions), instead of blocks
//                       of 512; the file's audio is played from its start and silence after it.
//                       Prints "replayed SAMPLE frame=F speed=S" for every time:Position sent
//                       and "replay ended SAMPLE" after the last run
//   --told              after the file, print every patch:Set the plug-in sent unasked as
//                       "told ID=VALUE" lines (the last one per parameter)
//   --values            after the file, ask for the parameters (patch:Get) and print every
//                       patch:Set the plug-in answers with as ID=VALUE lines, and
//                       "StateChanged" if the plug-in told the host its state changed
//   --unset-display     run without DISPLAY
//   --pause FILE        halfway through, create FILE and wait until it is removed
//   --no-display        fail (exit 3) if the display library was loaded
//   --realtime          move every parameter port and tell a new position every few blocks,
//                       and fail (exit 4) if a block allocated, locked or waited
//   --units             print every control port's unit as hosts read it (units:unit and the
//                       unit's units:symbol) as "unit ID SYMBOL" lines
//   --window            open the plug-in's window on DISPLAY before the first block and call
//                       its idle function around every block (and while paused); print every
//                       value it writes to a port as "wrote ID=VALUE"
//   --close-window N    close the window before block N
//   --open-window N     open it again before block N
//   --host-set SYM=VAL@N  before block N the host sets a parameter port, and tells the window
//   --stopped N         run no plug-in block before block N, as hosts with a stopped
//                       transport do (the window's idle goes on)
//   --note F:N[:V]      a MIDI note-on of note N (velocity V, 100 if not given) on the control
//                       port at sample F of the file, in the block that holds it at its offset
//   --sidechain FILE    connect the sidechain ports (lv2:isSideChain; the sidechain plug-in's)
//                       to this WAV file's audio (a mono file's channel on both); without it
//                       they stay unconnected
//
// With --realtime, every eighth block also carries 64 note-ons, pattern notes among them.

#include "lv2_host_window.h"

#include "support/engine/realtime_detector.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <lilv/lilv.h>
// The atom headers' inline functions trip warnings our code is held to.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;
constexpr uint32_t kAtomCapacity = 8192;

// Gives 1 for main to return, distinct from the exit codes 3 and 4 of the two checks.
int fail(const std::string& message)
{
    std::cerr << "lv2 host: " << message << std::endl;
    return 1;
}

// Both directions of the URI mapping that the host and the plug-in share. The plug-in gets a
// pointer to it through the map and unmap features, so it has to outlive the instance.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;

    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*>(handle);
        const auto found = self.ids.find(uri);
        if (found != self.ids.end())
            return found->second;
        // Numbers start at 1, since LV2 reserves 0 for "no URID". The first URI is stored at index
        // 0 and gets 1, which is why unmap looks at urid - 1.
        self.uris.emplace_back(uri);
        return self.ids[uri] = static_cast<LV2_URID>(self.uris.size());
    }
    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& self = *static_cast<UridMap*>(handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }
    LV2_URID operator()(const char* uri) { return map(this, uri); }
};

// An atom sequence buffer, aligned as its events need (64 bits).
struct AtomBuffer
{
    alignas(LV2_Atom_Event) std::uint8_t bytes[kAtomCapacity];
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(bytes); }
};

struct StateSource
{
    std::string text;
    LV2_URID key, stringType;
    // Gives null for other keys, which in LV2 means that the property is not stored. The size
    // counts the terminating zero, as an atom string needs. The returned pointer leads into text,
    // so the source has to live until restore() is back.
    static const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        const auto& self = *static_cast<const StateSource*>(handle);
        if (key != self.key)
            return nullptr;
        *size = self.text.size() + 1;
        *type = self.stringType;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self.text.c_str();
    }
};
// One run of a recorded host, as the position recorder writes it: its length, how many
// times it came in a row, and its messages ("event OFFSET TYPE KEY=TYPE:VALUE ...").
struct RecordedRun
{
    uint32_t length = 0;
    uint64_t count = 1;
    std::vector<std::string> events;
};

std::optional<std::vector<RecordedRun>> readRecording(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::vector<RecordedRun> runs;
    for (std::string line; std::getline(file, line);)
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "run")
        {
            RecordedRun run;
            words >> run.length;
            if (words >> word && word.size() > 1 && word[0] == '*')
                run.count = std::stoull(word.substr(1));
            runs.push_back(run);
        }
        else if (word == "event" && !runs.empty())
            runs.back().events.push_back(line.substr(6));
        else if (!word.empty() && word[0] != '#' && word != "rate")
            return std::nullopt;
    }
    return runs;
}

// A recorded name as a URI: time:, patch: and atom: names, bare names of time properties,
// or whole URIs.
std::string expandName(const std::string& name)
{
    for (const auto& [prefix, uri] : {std::pair<std::string, const char*>{"time:", LV2_TIME_PREFIX},
                                      {"patch:", LV2_PATCH_PREFIX},
                                      {"atom:", LV2_ATOM_PREFIX}})
        if (name.rfind(prefix, 0) == 0)
            return uri + name.substr(prefix.size());
    return name.find("://") != std::string::npos ? name : LV2_TIME_PREFIX + name;
}

// Forges one recorded message at its offset; returns its frame and speed for the log.
std::pair<double, double> forgeRecorded(LV2_Atom_Forge& forge, UridMap& urids, const std::string& event)
{
    std::istringstream words(event);
    int64_t offset = 0;
    std::string type, property;
    words >> offset >> type;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, offset);
    lv2_atom_forge_object(&forge, &object, 0, urids(expandName(type).c_str()));
    double frame = 0.0, speed = 0.0;
    while (words >> property)
    {
        const auto equals = property.find('='), colon = property.find(':', equals);
        const std::string key = property.substr(0, equals), kind = property.substr(equals + 1, colon - equals - 1),
                          value = property.substr(colon + 1);
        lv2_atom_forge_key(&forge, urids(expandName(key).c_str()));
        if (kind == "Long")
            lv2_atom_forge_long(&forge, std::stoll(value));
        else if (kind == "Int")
            lv2_atom_forge_int(&forge, std::stoi(value));
        else if (kind == "Bool")
            lv2_atom_forge_bool(&forge, std::stoi(value) != 0);
        else if (kind == "Float")
            lv2_atom_forge_float(&forge, std::stof(value));
        else if (kind == "Double")
            lv2_atom_forge_double(&forge, std::stod(value));
        else if (kind == "URID")
            lv2_atom_forge_urid(&forge, urids(expandName(value).c_str()));
        if (key == "frame")
            frame = std::stod(value);
        if (key == "speed")
            speed = std::stod(value);
    }
    lv2_atom_forge_pop(&forge, &object);
    return {frame, speed};
}
// A control port's unit as hosts show it: the units:symbol of its units:unit.
void printUnit(LilvWorld* world, const LilvPlugin* plugin, const LilvPort* port, const std::string& symbol)
{
    LilvNode* unitKey = lilv_new_uri(world, LV2_UNITS__unit);
    LilvNode* symbolKey = lilv_new_uri(world, LV2_UNITS__symbol);
    LilvNodes* units = lilv_port_get_value(plugin, port, unitKey);
    if (units != nullptr && lilv_nodes_size(units) > 0)
    {
        LilvNode* unitSymbol = lilv_world_get(world, lilv_nodes_get_first(units), symbolKey, nullptr);
        std::cout << "unit " << symbol << " " << (unitSymbol != nullptr ? lilv_node_as_string(unitSymbol) : "?")
                  << "\n";
        lilv_node_free(unitSymbol);
    }
    lilv_nodes_free(units);
    lilv_node_free(symbolKey);
    lilv_node_free(unitKey);
}
// What the command line asks for (see the top of this file).
// A note-on to send: its sample in the file, note and velocity.
struct Note
{
    int frame;
    std::uint8_t note, velocity;
};

struct HostOptions
{
    std::vector<Note> notes; // in order of their samples
    std::string sidechainPath;
    std::string statePath, stateTextPath, pausePath, replayPath;
    std::map<std::string, float> controls;
    double positionBpm = 0.0;
    bool askValues = false, printTold = false, checkNoDisplay = false, realtime = false, showWindow = false,
         printUnits = false;
    int stoppedBlocks = 0;
    std::multimap<int, std::pair<std::string, float>> hostSets; // by block
    std::multimap<int, bool> windowChanges;                     // by block: open (true) or close
};

std::optional<HostOptions> readOptions(int argc, char** argv)
{
    HostOptions options;
    for (int i = 5; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--state" && hasValue)
            options.statePath = argv[++i];
        else if (option == "--state-text" && hasValue)
            options.stateTextPath = argv[++i];
        else if (option == "--control" && hasValue)
        {
            const std::string setting = argv[++i];
            const auto equals = setting.find('=');
            options.controls[setting.substr(0, equals)] = std::stof(setting.substr(equals + 1));
        }
        else if (option == "--position" && hasValue)
            options.positionBpm = std::atof(argv[++i]);
        else if (option == "--replay" && hasValue)
            options.replayPath = argv[++i];
        else if (option == "--values")
            options.askValues = true;
        else if (option == "--told")
            options.printTold = true;
        else if (option == "--unset-display")
            unsetenv("DISPLAY");
        else if (option == "--pause" && hasValue)
            options.pausePath = argv[++i];
        else if (option == "--no-display")
            options.checkNoDisplay = true;
        else if (option == "--realtime")
            options.realtime = true;
        else if (option == "--window")
            options.showWindow = true;
        else if (option == "--units")
            options.printUnits = true;
        else if ((option == "--close-window" || option == "--open-window") && hasValue)
            options.windowChanges.emplace(std::atoi(argv[++i]), option == "--open-window");
        else if (option == "--stopped" && hasValue)
            options.stoppedBlocks = std::atoi(argv[++i]);
        else if (option == "--note" && hasValue)
        {
            int frame = 0, note = 0, velocity = 100;
            if (std::sscanf(argv[++i], "%d:%d:%d", &frame, &note, &velocity) < 2)
            {
                fail("--note wants FRAME:NOTE[:VELOCITY]");
                return std::nullopt;
            }
            options.notes.push_back({frame, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)});
        }
        else if (option == "--sidechain" && hasValue)
            options.sidechainPath = argv[++i];
        else if (option == "--host-set" && hasValue)
        {
            const std::string setting = argv[++i];
            const auto equals = setting.find('='), at = setting.find('@');
            options.hostSets.emplace(std::atoi(setting.c_str() + at + 1),
                                     std::make_pair(setting.substr(0, equals), std::stof(setting.substr(equals + 1))));
        }
        else
        {
            fail("unknown option " + option);
            return std::nullopt;
        }
    }
    std::stable_sort(options.notes.begin(), options.notes.end(),
                     [](const Note& a, const Note& b) { return a.frame < b.frame; });
    return options;
}

// The file's audio on two channels (a mono file's channel on both), or nothing.
std::optional<juce::AudioBuffer<float>> readStereo(const std::string& path, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(path)));
    if (reader == nullptr)
        return std::nullopt;
    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    if (reader->numChannels == 1)
        audio.copyFrom(1, 0, audio, 0, 0, audio.getNumSamples());
    return audio;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return fail("usage: FOLDER URI IN OUT [options]");
    const std::string folder = argv[1], uriText = argv[2], inPath = argv[3], outPath = argv[4];
    const auto parsed = readOptions(argc, argv);
    if (!parsed)
        return 1;
    auto commandLine = *parsed;

    double sampleRate = 0.0, sidechainRate = 0.0;
    auto read = readStereo(inPath, sampleRate);
    if (!read)
        return fail("cannot read " + inPath);
    juce::AudioBuffer<float> audio = std::move(*read);
    std::optional<juce::AudioBuffer<float>> sidechainAudio;
    if (!commandLine.sidechainPath.empty() && !(sidechainAudio = readStereo(commandLine.sidechainPath, sidechainRate)))
        return fail("cannot read " + commandLine.sidechainPath);
    std::vector<RecordedRun> recording;
    if (!commandLine.replayPath.empty())
    {
        auto runs = readRecording(commandLine.replayPath);
        if (!runs)
            return fail("cannot read the recording " + commandLine.replayPath);
        recording = std::move(*runs);
        int64_t total = 0;
        for (const auto& run : recording)
        {
            if (run.length > static_cast<uint32_t>(kBlockSize))
                return fail("a recorded run is longer than the host's blocks");
            total += static_cast<int64_t>(run.length * run.count);
        }
        if (total > audio.getNumSamples())
            audio.setSize(2, static_cast<int>(total), true, true);
    }

    setenv("LV2_PATH", (folder + ":/usr/lib/lv2").c_str(), 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, uriText.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (plugin == nullptr)
        return fail("no plug-in " + uriText);

    UridMap urids;
    LV2_URID_Map map{&urids, UridMap::map};
    LV2_URID_Unmap unmap{&urids, UridMap::unmap};
    const int32_t maxBlock = kBlockSize;
    const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, urids(LV2_BUF_SIZE__maxBlockLength),
                                           sizeof(int32_t), urids(LV2_ATOM__Int), &maxBlock},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature mapFeature{LV2_URID__map, &map}, unmapFeature{LV2_URID__unmap, &unmap},
        optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)},
        boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr};

    LilvInstance* instance = lilv_plugin_instantiate(plugin, sampleRate, features);
    if (instance == nullptr)
        return fail("cannot instantiate");

    // Ports: audio in and out, the atom ports, every control port at its default.
    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    std::vector<float> controlValues(numPorts, 0.0f), minimum(numPorts, 0.0f), maximum(numPorts, 0.0f);
    std::vector<uint32_t> parameterPorts;
    std::vector<std::string> controlSymbols(numPorts);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), controlValues.data());
    AtomBuffer controlIn, notifyOut;
    std::vector<float> in[2] = {std::vector<float>(kBlockSize), std::vector<float>(kBlockSize)};
    std::vector<float> out[2] = {std::vector<float>(kBlockSize), std::vector<float>(kBlockSize)};
    LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    LilvNode* sideChain = lilv_new_uri(world, LV2_CORE_PREFIX "isSideChain");
    std::vector<float> sidechainIn[2] = {std::vector<float>(kBlockSize), std::vector<float>(kBlockSize)};
    int audioIns = 0, audioOuts = 0, sidechainIns = 0;
    uint32_t controlPort = UINT32_MAX, notifyPort = UINT32_MAX;
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool input = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass) && lilv_port_has_property(plugin, port, sideChain))
        {
            if (sidechainAudio.has_value() && sidechainIns < 2)
                lilv_instance_connect_port(instance, p, sidechainIn[sidechainIns].data());
            ++sidechainIns;
        }
        else if (lilv_port_is_a(plugin, port, audioClass))
            lilv_instance_connect_port(instance, p, input ? in[audioIns++].data() : out[audioOuts++].data());
        else if (lilv_port_is_a(plugin, port, atomClass))
        {
            (input ? controlPort : notifyPort) = p;
            lilv_instance_connect_port(instance, p, input ? controlIn.bytes : notifyOut.bytes);
        }
        else if (lilv_port_is_a(plugin, port, controlClass))
        {
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            if (const auto set = commandLine.controls.find(symbol); set != commandLine.controls.end())
                controlValues[p] = set->second;
            lilv_instance_connect_port(instance, p, &controlValues[p]);
            if (input)
            {
                parameterPorts.push_back(p);
                controlSymbols[p] = symbol;
            }
            if (commandLine.printUnits)
                printUnit(world, plugin, port, symbol);
        }
    }
    if (audioIns != 2 || audioOuts != 2 || (sidechainIns != 0 && sidechainIns != 2) || controlPort == UINT32_MAX ||
        notifyPort == UINT32_MAX)
        return fail("unexpected ports");
    if (sidechainAudio.has_value() && sidechainIns == 0)
        return fail("the plug-in has no sidechain ports");
    if (sidechainAudio.has_value() && sidechainRate != sampleRate)
        return fail("the sidechain file has another sample rate");

    if (!commandLine.statePath.empty() || !commandLine.stateTextPath.empty())
    {
        juce::MemoryBlock chunk;
        const auto& file = commandLine.statePath.empty() ? commandLine.stateTextPath : commandLine.statePath;
        if (!juce::File(file).loadFileAsData(chunk))
            return fail("cannot read " + file);
        const auto* state =
            static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
        if (state == nullptr)
            return fail("no state interface");
        const auto text = commandLine.statePath.empty()
                              ? std::string(static_cast<const char*>(chunk.getData()), chunk.getSize())
                              : chunk.toBase64Encoding().toStdString();
        // Under the key the plug-in stores its state under, as its own save tells.
        LV2_URID key = 0;
        state->save(
            lilv_instance_get_handle(instance),
            [](LV2_State_Handle handle, uint32_t stored, const void*, size_t, uint32_t, uint32_t)
            {
                *static_cast<LV2_URID*>(handle) = stored;
                return LV2_STATE_SUCCESS;
            },
            &key, 0, features);
        StateSource source{text, key, urids(LV2_ATOM__String)};
        if (state->restore(lilv_instance_get_handle(instance), StateSource::retrieve, &source, 0, features) !=
            LV2_STATE_SUCCESS)
            return fail("the state was refused");
    }

    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    std::map<std::string, float> told; // the last patch:Set per parameter
    bool stateChanged = false;
    const auto readNotify = [&]
    {
        const auto* sequence = notifyOut.sequence();
        for (const auto* event = lv2_atom_sequence_begin(&sequence->body);
             !lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, event);
             event = lv2_atom_sequence_next(event))
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (object->body.otype == urids(LV2_STATE__StateChanged))
                stateChanged = true;
            if (object->body.otype != urids(LV2_PATCH__Set))
                continue;
            const LV2_Atom *property = nullptr, *value = nullptr;
            lv2_atom_object_get(object, urids(LV2_PATCH__property), &property, urids(LV2_PATCH__value), &value, 0);
            if (property == nullptr || value == nullptr || value->type != urids(LV2_ATOM__Float))
                continue;
            const std::string name = UridMap::unmap(&urids, reinterpret_cast<const LV2_Atom_URID*>(property)->body);
            told[name.substr(name.rfind(':') + 1)] = reinterpret_cast<const LV2_Atom_Float*>(value)->body;
        }
    };
    std::int64_t blockAllocations = 0, blockLocks = 0;
    // One block: the control sequence gets what write() forges at frame 0.
    const auto block = [&](int start, int count, const std::function<void()>& write)
    {
        lv2_atom_forge_set_buffer(&forge, controlIn.bytes, kAtomCapacity);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        if (write)
            write();
        lv2_atom_forge_pop(&forge, &frame);
        notifyOut.sequence()->atom.size = kAtomCapacity - sizeof(LV2_Atom);
        notifyOut.sequence()->atom.type = 0;
        for (int c = 0; c < 2; ++c)
            std::fill(in[c].begin(), in[c].end(), 0.0f);
        for (int c = 0; c < 2 && count > 0; ++c)
            std::copy(audio.getReadPointer(c, start), audio.getReadPointer(c, start) + count, in[c].begin());
        for (int c = 0; c < 2 && sidechainAudio.has_value(); ++c)
        {
            std::fill(sidechainIn[c].begin(), sidechainIn[c].end(), 0.0f);
            const int available = std::min(count, sidechainAudio->getNumSamples() - start);
            if (available > 0)
                std::copy(sidechainAudio->getReadPointer(c, start),
                          sidechainAudio->getReadPointer(c, start) + available, sidechainIn[c].begin());
        }
        {
            const morlane::test::WatchedRegion watched;
            lilv_instance_run(instance, static_cast<uint32_t>(std::max(count, 0)));
            const auto counts = watched.counts();
            blockAllocations += counts.allocations;
            blockLocks += counts.locks;
        }
        for (int c = 0; c < 2 && count > 0; ++c)
            std::copy(out[c].begin(), out[c].begin() + count, audio.getWritePointer(c, start));
        readNotify();
    };
    const auto position = [&]
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, urids(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, 0);
        lv2_atom_forge_key(&forge, urids(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, 1.0f);
        lv2_atom_forge_key(&forge, urids(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, 0);
        lv2_atom_forge_key(&forge, urids(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, 0.0f);
        lv2_atom_forge_key(&forge, urids(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, 4);
        lv2_atom_forge_key(&forge, urids(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge, 4.0f);
        lv2_atom_forge_key(&forge, urids(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, static_cast<float>(commandLine.positionBpm));
        lv2_atom_forge_pop(&forge, &object);
    };

    // The note-ons of the samples [start, start + count), after what a block sends at its start.
    size_t nextNote = 0;
    const auto notes = [&](int start, int count)
    {
        for (; nextNote < commandLine.notes.size() && commandLine.notes[nextNote].frame < start + count; ++nextNote)
        {
            const auto& note = commandLine.notes[nextNote];
            const std::uint8_t message[3] = {0x90, note.note, note.velocity};
            lv2_atom_forge_frame_time(&forge, std::max(note.frame - start, 0));
            lv2_atom_forge_atom(&forge, 3, urids(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, message, 3);
        }
    };
    // A storm: 64 note-ons across the block, every pattern note among them.
    const auto storm = [&](int count)
    {
        for (int k = 0; k < 64; ++k)
        {
            const std::uint8_t message[3] = {0x90, static_cast<std::uint8_t>(k % 2 == 0 ? 36 + k % 8 : 60 + k % 12),
                                             static_cast<std::uint8_t>(k % 5 == 0 ? 0 : 100)};
            lv2_atom_forge_frame_time(&forge, k * std::max(count - 1, 0) / 63);
            lv2_atom_forge_atom(&forge, 3, urids(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, message, 3);
        }
    };

    Lv2HostWindow window(plugin, instance, &map, &unmap, controlValues, controlSymbols);
    if (commandLine.showWindow && !window.open())
        return fail("cannot open the window");
    // Before a block: the window opens or closes, the host moves its controls, the window idles.
    const auto hostActs = [&](int index)
    {
        const auto changes = commandLine.windowChanges.equal_range(index);
        for (auto change = changes.first; change != changes.second; ++change)
            change->second ? (void)window.open() : window.close();
        const auto sets = commandLine.hostSets.equal_range(index);
        for (auto set = sets.first; set != sets.second; ++set)
            for (const uint32_t p : parameterPorts)
                if (controlSymbols[p] == set->second.first)
                {
                    controlValues[p] = set->second.second;
                    window.tell(p);
                }
        window.idle(3);
    };

    lilv_instance_activate(instance);
    const int length = audio.getNumSamples();
    int replayed = 0;
    for (const auto& run : recording)
        for (uint64_t n = 0; n < run.count; ++n, replayed += static_cast<int>(run.length))
            block(replayed, static_cast<int>(run.length),
                  [&]
                  {
                      for (const auto& event : run.events)
                      {
                          const auto [frame, speed] = forgeRecorded(forge, urids, event);
                          std::cout << "replayed " << replayed + std::stoi(event) << " frame=" << frame
                                    << " speed=" << speed << "\n";
                      }
                  });
    if (!recording.empty())
        std::cout << "replay ended " << replayed << "\n";
    for (int start = 0; start < length && recording.empty(); start += kBlockSize)
    {
        if (!commandLine.pausePath.empty() && start >= length / 2)
        {
            juce::File pause(commandLine.pausePath);
            pause.create();
            while (pause.exists())
            {
                window.idle(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            commandLine.pausePath.clear();
            // Time for anything that watched a display to notice it went away.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const int index = start / kBlockSize;
        if (commandLine.realtime)
        {
            // Automation on every port, a new position every fourth block, a question every
            // fifth: the audio thread's whole traffic.
            for (size_t i = 0; i < parameterPorts.size(); ++i)
            {
                const uint32_t p = parameterPorts[i];
                const float phase = static_cast<float>((index * 7 + static_cast<int>(i) * 3) % 11) / 10.0f;
                controlValues[p] = minimum[p] + phase * (maximum[p] - minimum[p]);
            }
            if (index % 4 == 1)
                commandLine.positionBpm = 60.0 + index % 90;
        }
        hostActs(index);
        if (index < commandLine.stoppedBlocks)
            continue;
        const bool tell = commandLine.positionBpm > 0.0 && (start == 0 || (commandLine.realtime && index % 4 == 1));
        const bool ask = commandLine.realtime && index % 5 == 2;
        const int count = std::min(kBlockSize, length - start);
        block(start, count,
              [&]
              {
                  if (tell)
                      position();
                  if (ask)
                  {
                      LV2_Atom_Forge_Frame object;
                      lv2_atom_forge_frame_time(&forge, 0);
                      lv2_atom_forge_object(&forge, &object, 0, urids(LV2_PATCH__Get));
                      lv2_atom_forge_pop(&forge, &object);
                  }
                  if (commandLine.realtime && index % 8 == 3)
                      storm(count);
                  notes(start, count);
              });
    }
    if (commandLine.printTold)
        for (const auto& [name, value] : told)
            std::cout << "told " << name << "=" << value << "\n";
    if (commandLine.askValues)
    {
        told.clear();
        block(0, 0,
              [&]
              {
                  LV2_Atom_Forge_Frame object;
                  lv2_atom_forge_frame_time(&forge, 0);
                  lv2_atom_forge_object(&forge, &object, 0, urids(LV2_PATCH__Get));
                  lv2_atom_forge_pop(&forge, &object);
              });
        for (const auto& [name, value] : told)
            std::cout << name << "=" << value << "\n";
        if (stateChanged)
            std::cout << "StateChanged\n";
    }
    // Before the plug-in is unloaded: the framework unloads the display library at its end.
    const bool displayLoaded = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD) != nullptr;
    window.close();
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (auto* node : {audioClass, controlClass, atomClass, inputClass, sideChain, uri})
        lilv_node_free(node);
    lilv_world_free(world);

    if (commandLine.checkNoDisplay && displayLoaded)
        return 3;
    if (commandLine.realtime && morlane::test::detectorIsActive() && (blockAllocations > 0 || blockLocks > 0))
    {
        std::cerr << "lv2 host: the blocks made " << blockAllocations << " allocations and " << blockLocks
                  << " lock or wait calls\n";
        return 4;
    }

    juce::File output(outPath);
    output.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(output);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return fail("cannot write " + outPath);
    stream.release();
    return writer->writeFromAudioSampleBuffer(audio, 0, length) ? 0 : 1;
}
