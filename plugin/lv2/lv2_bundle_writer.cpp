// Writes the LV2 bundle's description next to its binary: manifest.ttl (the plug-in and
// the sidechain plug-in, their windows and the factory presets by name), plugin.ttl (class,
// maintainer, ports with the parameters' ranges, defaults, units and choices, the windows'
// needs) and presets.ttl (every factory preset's port values and complete state, for both
// plug-ins), the presets in the preset order.
// Everything comes from the tables the instance is built from and from the factory preset
// files themselves.
//
//   pulsane_lv2_bundle_writer BUNDLE_FOLDER BINARY_FILE_NAME [FACTORY_PRESET_FOLDER]

#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "plugin/lv2/lv2_ports.h"
#include "plugin/lv2/lv2_urids.h"
#include "plugin/shell/processor.h"
#include "state/preset_manager.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace morlane;
using namespace morlane::lv2;

// Opens each of the three generated files, because a Turtle prefix holds only within its own
// document. A short name used by the functions below must be declared here; the instance-access
// URI has no prefix and is therefore written out in full.
const juce::String prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                              "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                              "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
                              "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                              "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                              "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Adds the angle brackets and escapes nothing, so the text must already be legal in a URI. Preset
// names and the binary's name go through addEscapeChars before they get here.
juce::String uri(const juce::String& text)
{
    return "<" + text + ">";
}

// A Turtle string literal.
juce::String literal(const juce::String& text)
{
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslash
    // just put before a quote would be doubled too and the quote would end the literal early.
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

// Prints six decimals and strips what is not needed: -24 becomes "-24.000000", then "-24.", then
// "-24". The zeros and the point are trimmed in separate calls because the first one stops at the
// point; a single call trimming both characters would turn 10.000000 into "1".
juce::String number(double value)
{
    return juce::String(value, 6).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

// Gives the units: term for a continuous parameter. An empty string means that the port gets no
// unit line, which is the case for the other kinds and for a continuous parameter whose unit is
// not handled here.
juce::String unitOf(const ParameterDefinition& definition)
{
    if (definition.kind != ParameterKind::continuous)
        return {};
    if (definition.unit == ParameterUnit::Percent || definition.unit == ParameterUnit::BipolarPercent)
        return "units:pc";
    if (definition.unit == ParameterUnit::Millisecond)
        return "units:ms";
    if (definition.unit == ParameterUnit::Decibel)
        return "units:db";
    return {};
}

// A choice's port holds its index; the host lists the texts.
juce::String scalePoints(const ParameterDefinition& definition)
{
    // The points become the comma-separated objects of a single lv2:scalePoint. The returned text
    // is whole lines ending in a semicolon, so controlPort can splice it into its block.
    juce::StringArray points;
    for (int i = 0; i < definition.numChoices; ++i)
        points.add("[\n\t\t\trdfs:label " + literal(definition.choices[i]) + " ;\n\t\t\trdf:value " + juce::String(i) +
                   "\n\t\t]");
    return "\t\tlv2:portProperty lv2:enumeration ;\n\t\tlv2:scalePoint " + points.joinIntoString(" , ") + " ;\n";
}

// Builds one parameter's port as a blank node. Its symbol is the parameter's id, which
// windowSubject and presetDescriptions write as well: if the three differ, hosts can no longer
// match notifications and preset values to the port.
juce::String controlPort(int index)
{
    const auto& p = kParameterTable[static_cast<size_t>(index)];
    juce::String port;
    port << "[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << static_cast<int>(parameterPort(index)) << " ;\n"
         << "\t\tlv2:symbol " << literal(p.id) << " ;\n"
         << "\t\tlv2:name " << literal(p.name) << " ;\n"
         << "\t\tlv2:default " << number(p.defaultValue) << " ;\n"
         << "\t\tlv2:minimum " << number(p.minimum) << " ;\n"
         << "\t\tlv2:maximum " << number(p.maximum) << " ;\n"
         << "\t\tlv2:designation " << uri(parameterUri(index)) << " ;\n";
    // A choice passes this test too, so it is marked as integer here and as enumeration by
    // scalePoints; repeated portProperty lines add up in Turtle.
    if (p.kind != ParameterKind::continuous)
        port << "\t\tlv2:portProperty lv2:integer ;\n";
    if (p.kind == ParameterKind::choice)
        port << scalePoints(p);
    // A hint for how the host scales its control; the value in the port stays in the parameter's
    // own unit.
    if (p.kind == ParameterKind::continuous && p.mapping == ParameterMapping::Cubic)
        port << "\t\tlv2:portProperty pprop:logarithmic ;\n";
    if (const auto unit = unitOf(p); unit.isNotEmpty())
        port << "\t\tunits:unit " << unit << " ;\n";
    // No separator follows the bracket, since pluginSubject joins the port blocks with commas.
    port << "\t]";
    return port;
}

// The index is the bus's first port plus the channel, so the right port has to follow the left one
// directly in the port numbering. Channel 1 of the output, for example, gets kAudioOut1 + 1, the
// name "Audio Out 2" and pg:right. The group comes in with its angle brackets already on.
juce::String audioPort(bool input, int channel, const juce::String& group)
{
    return juce::String("[\n\t\ta ") + (input ? "lv2:InputPort" : "lv2:OutputPort") + " , lv2:AudioPort ;\n" +
           "\t\tlv2:index " + juce::String(static_cast<int>(input ? kAudioIn1 : kAudioOut1) + channel) + " ;\n" +
           "\t\tlv2:symbol " + literal((input ? kAudioInSymbols : kAudioOutSymbols)[static_cast<size_t>(channel)]) +
           " ;\n" + "\t\tlv2:name " + literal((input ? "Audio In " : "Audio Out ") + juce::String(channel + 1)) +
           " ;\n\t\tpg:group " + group + " ;\n\t\tlv2:designation " + (channel == 0 ? "pg:left" : "pg:right") +
           " ;\n\t]";
}

// Like audioPort, but marked as a sidechain and as optional to connect, so a host may run the
// plug-in with nothing attached here.
juce::String sidechainPort(int channel, const juce::String& group)
{
    return "[\n\t\ta lv2:InputPort , lv2:AudioPort ;\n\t\tlv2:index " +
           juce::String(static_cast<int>(kSidechainIn1) + channel) + " ;\n\t\tlv2:symbol " +
           literal(kSidechainInSymbols[static_cast<size_t>(channel)]) + " ;\n\t\tlv2:name " +
           literal("Sidechain In " + juce::String(channel + 1)) +
           " ;\n\t\tlv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n\t\tpg:group " + group +
           " ;\n\t\tlv2:designation " + (channel == 0 ? "pg:left" : "pg:right") + " ;\n\t]";
}

// The port groups under the names the first release gave the stereo buses, and the sidechain's.
juce::String groupUri(const char* symbol)
{
    // Built on kPluginUri for both plug-ins, so they share the group subjects that
    // pluginDescription writes once. The symbol passed for a port's group must be spelled as it is
    // there.
    return uri(juce::String(kPluginUri) + kParameterUriSeparator + symbol);
}

// One of the two plug-ins: the plug-in, or the sidechain plug-in with its sidechain ports.
juce::String pluginSubject(bool withSidechain)
{
    // Only the second and third numbers have an LV2 field: "3.2.1" would give minor version 2 and
    // micro version 1. A missing part reads as an empty string and gives 0. The full text goes
    // into doap:revision.
    const auto version = juce::StringArray::fromTokens(kProductVersion, ".", "");
    juce::String ttl;
    ttl << uri(withSidechain ? kSidechainPluginUri : kPluginUri) << "\n"
        << "\ta lv2:Plugin , lv2:EnvelopePlugin ;\n"
        << "\tpg:mainInput " << groupUri("input_group_1") << " ;\n"
        << "\tpg:mainOutput " << groupUri("output_group_1") << " ;\n"
        << "\tdoap:name " << literal(withSidechain ? kProductName + " Sidechain" : kProductName) << " ;\n"
        << "\tdoap:description "
        << literal(withSidechain ? "Tempo-synchronised envelope sequencer, triggered by its sidechain in the audio mode"
                                 : "Tempo-synchronised envelope sequencer")
        << " ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name " << literal(kManufacturer)
        << " ;\n\t\tfoaf:homepage <https://morlane.example> ;\n\t] ;\n"
        << "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << literal(kProductVersion) << " ;\n\t] ;\n"
        << "\tlv2:minorVersion " << version[1].getIntValue() << " ;\n"
        << "\tlv2:microVersion " << version[2].getIntValue() << " ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength ;\n"
        << "\topts:supportedOption bufsz:maxBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui " << uri(withSidechain ? kSidechainWindowUri : kWindowUri) << " ;\n"
        << "\tlv2:port ";

    // Hosts go by each block's lv2:index and not by its place in this list, so the indices must
    // agree with the numbers the instance uses when ports are connected.
    juce::StringArray ports;
    for (const bool input : {true, false})
        for (int c = 0; c < 2; ++c)
            ports.add(audioPort(input, c, groupUri(input ? "input_group_1" : "output_group_1")));
    ports.add("[\n\t\ta lv2:InputPort , atom:AtomPort ;\n\t\tatom:bufferType atom:Sequence ;\n"
              "\t\tatom:supports time:Position , patch:Message , midi:MidiEvent ;\n\t\tlv2:designation lv2:control ;\n"
              "\t\tlv2:portProperty lv2:connectionOptional ;\n\t\tlv2:index " +
              juce::String(static_cast<int>(kControlIn)) + " ;\n\t\tlv2:symbol " + literal(kControlInSymbol) +
              " ;\n\t\tlv2:name \"In\" ;\n\t]");
    // The minimum size asks the host for an output buffer of at least that many bytes, as the host
    // and not the plug-in allocates it.
    ports.add("[\n\t\ta lv2:OutputPort , atom:AtomPort ;\n\t\tatom:bufferType atom:Sequence ;\n"
              "\t\tatom:supports patch:Message ;\n\t\tlv2:designation lv2:control ;\n\t\trsz:minimumSize " +
              juce::String(kNotifyPortMinimumSize) +
              " ;\n\t\tlv2:portProperty lv2:connectionOptional ;\n\t\tlv2:index " +
              juce::String(static_cast<int>(kNotifyOut)) + " ;\n\t\tlv2:symbol " + literal(kNotifyOutSymbol) +
              " ;\n\t\tlv2:name \"Out\" ;\n\t]");
    for (int i = 0; i < kNumParameters; ++i)
        ports.add(controlPort(i));
    // The flag in the loop condition keeps these ports out of the plain plug-in. LV2 port indices
    // may have no gaps, so the sidechain ports have to be numbered after all the others.
    for (int c = 0; c < 2 && withSidechain; ++c)
        ports.add(sidechainPort(c, groupUri("sidechain_group")));
    ttl << ports.joinIntoString(" , ") << " .\n\n";
    return ttl;
}

// The two required features besides idling are those the window's creation in the entry points
// cannot do without: the parent to embed in and direct access to the instance. Each parameter gets
// a notification entry, so that the host reports its port changes to the window as floats.
juce::String windowSubject(bool withSidechain)
{
    juce::String ttl;
    ttl << uri(withSidechain ? kSidechainWindowUri : kWindowUri) << "\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:noUserResize ;\n"
        << "\tlv2:extensionData ui:idleInterface ;\n";
    juce::StringArray notifications;
    for (const auto& p : kParameterTable)
        notifications.add("[\n\t\tui:plugin " + uri(withSidechain ? kSidechainPluginUri : kPluginUri) +
                          " ;\n\t\tlv2:symbol " + literal(p.id) + " ;\n\t\tui:protocol ui:floatProtocol ;\n\t]");
    ttl << "\tui:portNotification " << notifications.joinIntoString(" , ") << " .\n";
    return ttl;
}

// Assembles plugin.ttl. Parameters and port groups are written once as subjects of their own,
// ahead of the two plug-ins whose ports refer to them by URI.
juce::String pluginDescription()
{
    juce::String ttl = prefixes;

    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto& p = kParameterTable[static_cast<size_t>(i)];
        ttl << uri(parameterUri(i)) << "\n\ta lv2:Parameter ;\n\trdfs:label " << literal(p.name)
            << " ;\n\trdfs:range atom:Float ;\n\tlv2:default " << number(p.defaultValue) << " ;\n\tlv2:minimum "
            << number(p.minimum) << " ;\n\tlv2:maximum " << number(p.maximum) << " .\n\n";
    }

    // The sidechain group is described here for both, though only the sidechain plug-in has ports
    // in it; pg:sideChainOf ties it to the main input.
    ttl << groupUri("input_group_1")
        << "\n\ta pg:InputGroup , pg:StereoGroup ;\n\tlv2:name \"Input\" ;\n\tlv2:symbol \"input_group_1\" .\n\n"
        << groupUri("output_group_1")
        << "\n\ta pg:OutputGroup , pg:StereoGroup ;\n\tlv2:name \"Output\" ;\n\tlv2:symbol \"output_group_1\" .\n\n"
        << groupUri("sidechain_group") << "\n\ta pg:InputGroup , pg:StereoGroup ;\n\tpg:sideChainOf "
        << groupUri("input_group_1") << " ;\n\tlv2:name \"Sidechain\" ;\n\tlv2:symbol \"sidechain_group\" .\n\n";

    ttl << pluginSubject(false) << pluginSubject(true) << windowSubject(false) << "\n" << windowSubject(true);
    return ttl;
}

// One factory preset on its way from readPresets to the two functions that describe it. The uri
// has no angle brackets yet, values follow the order of kParameterTable, and state is the encoded
// chunk.
struct Preset
{
    juce::String name, uri;
    std::array<float, kNumParameters> values;
    juce::String state;
};

// Every factory preset, as the plug-in holds it after loading the file, in the preset order
// (the preset strip's).
std::vector<Preset> readPresets(const juce::File& folder)
{
    std::vector<Preset> presets;
    const auto files = PresetManager::presetsInFolder(folder);
    for (const auto& file : files)
    {
        // A new processor for each file, so that nothing set by one preset carries over into the
        // next.
        MorlaneTemplateAudioProcessor processor;
        processor.presetManager.loadPreset(file);
        // Names the preset by a path under kProductPresetPath rather than by the folder this
        // program reads from. It stands before getStateInformation so that the state is taken with
        // this path set.
        processor.presetManager.setPresetPath(kProductPresetPath + "/Factory/" + file.getFileName());
        Preset preset;
        preset.name = file.getFileNameWithoutExtension();
        // Escaped for the URI only: "Slow Gate" becomes "Slow%20Gate" here, while the label keeps
        // the plain name. Two files in the folder with the same name before the extension would
        // share one URI.
        preset.uri = juce::String(kPluginUri) + kParameterUriSeparator + "preset/" +
                     juce::URL::addEscapeChars(preset.name, false);
        // The raw value is in the parameter's own unit, not scaled to 0..1, which is what the
        // control port expects.
        for (int i = 0; i < kNumParameters; ++i)
            preset.values[static_cast<size_t>(i)] =
                processor.parameters.getRawParameterValue(kParameterTable[static_cast<size_t>(i)].id)->load();
        // The chunk is binary and Turtle is text, hence the encoding. This is JUCE's own Base64
        // form with the byte count in front, so it takes MemoryBlock::fromBase64Encoding to read
        // it back.
        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        preset.state = chunk.toBase64Encoding();
        presets.push_back(preset);
    }
    return presets;
}

// The factory presets belong to both plug-ins.
juce::String appliesTo()
{
    return uri(kPluginUri) + " , " + uri(kSidechainPluginUri);
}

// The short index a host scans first; rdfs:seeAlso leads to the files with the details. Both
// plug-ins and both windows name the same binary, relative to the bundle folder.
juce::String manifest(const juce::String& binary, const std::vector<Preset>& presets)
{
    juce::String ttl = prefixes;
    const auto binaryUri = uri(juce::URL::addEscapeChars(binary, false));
    for (const auto* plugin : {kPluginUri, kSidechainPluginUri})
        ttl << uri(plugin) << "\n\ta lv2:Plugin ;\n\tlv2:binary " << binaryUri
            << " ;\n\trdfs:seeAlso <plugin.ttl> .\n\n";
    // Only the first window is followed by a blank line, because each preset below brings its own
    // leading one.
    for (const auto* window : {kWindowUri, kSidechainWindowUri})
        ttl << uri(window) << "\n\ta ui:X11UI ;\n\tlv2:binary " << binaryUri << " ;\n\trdfs:seeAlso <plugin.ttl> .\n"
            << (window == kWindowUri ? "\n" : "");
    for (const auto& preset : presets)
        ttl << "\n"
            << uri(preset.uri) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << appliesTo() << " ;\n\trdfs:label "
            << literal(preset.name) << " ;\n\trdfs:seeAlso <presets.ttl> .\n";
    return ttl;
}

// Gives each preset twice: as port values, for hosts that only set controls, and as the complete
// state. With no presets the file holds just the prefixes.
juce::String presetDescriptions(const std::vector<Preset>& presets)
{
    juce::String ttl = prefixes;
    for (const auto& preset : presets)
    {
        juce::StringArray ports;
        for (int i = 0; i < kNumParameters; ++i)
            ports.add("[\n\t\tlv2:symbol " + literal(kParameterTable[static_cast<size_t>(i)].id) +
                      " ;\n\t\tpset:value " + number(preset.values[static_cast<size_t>(i)]) + " ;\n\t]");
        ttl << uri(preset.uri) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << appliesTo() << " ;\n\trdfs:label "
            << literal(preset.name) << " ;\n\tlv2:port " << ports.joinIntoString(" , ") << " ;\n\tstate:state [\n\t\t"
            << uri(kStateKeyUri) << " " << literal(preset.state) << " ;\n\t] .\n\n";
    }
    return ttl;
}
} // namespace

// Exits with 2 for missing arguments, 1 when the folder or a file cannot be written and 0 on
// success, so a build step can stop on failure. Relative paths count from the working directory.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: pulsane_lv2_bundle_writer BUNDLE_FOLDER BINARY_FILE_NAME [FACTORY_PRESET_FOLDER]\n";
        return 2;
    }
    // Must come before readPresets and outlive it, as the processors created there need JUCE's
    // message manager.
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File bundle(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::String binary = juce::String::fromUTF8(argv[2]);
    const auto presets =
        argc > 3 ? readPresets(juce::File::getCurrentWorkingDirectory().getChildFile(argv[3])) : std::vector<Preset>{};

    // A folder that already exists counts as success.
    if (!bundle.createDirectory())
    {
        std::cerr << "cannot create " << bundle.getFullPathName() << "\n";
        return 1;
    }
    for (const auto& old : {"dsp.ttl", "ui.ttl"}) // written by earlier builds
        bundle.getChildFile(old).deleteFile();
    // The chain stops at the first file that fails; those before it have been replaced by then.
    const bool written = bundle.getChildFile("manifest.ttl").replaceWithText(manifest(binary, presets)) &&
                         bundle.getChildFile("plugin.ttl").replaceWithText(pluginDescription()) &&
                         bundle.getChildFile("presets.ttl").replaceWithText(presetDescriptions(presets));
    if (!written)
    {
        std::cerr << "cannot write the description into " << bundle.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
