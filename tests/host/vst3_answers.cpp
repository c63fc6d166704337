/*
 * Loads a VST3 module, puts a fixed series of questions to it as a host would, and writes the
 * answers as text that can be compared line by line. The factory is asked first, without an
 * instance; then one connected component and controller are created and questioned, the component
 * half before the controller half. The helpers share the output stream and that one instance, so
 * the state earlier calls leave behind is part of later answers. Result codes go out as plain
 * numbers and refusals are recorded like other answers. Moving or rewording a question changes the
 * text even for an unchanged module.
 */
#include "vst3_answers.h"

#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstautomationstate.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstmidilearn.h>
#include <pluginterfaces/vst/ivstnoteexpression.h>
#include <pluginterfaces/vst/ivstparameterfunctionname.h>
#include <pluginterfaces/vst/ivstprefetchablesupport.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <sstream>

namespace host
{
namespace
{
using namespace Steinberg;

// Reads UTF-16 up to its terminating zero and gives UTF-8. Callers hand it zeroed buffers where a
// call may fail, so a buffer left untouched reads as an empty text rather than as stray memory.
std::string text(const Vst::TChar* chars)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(chars)))
        .toStdString();
}

// Nine significant digits, where a stream would give six by default: 1.0 / 3.0 comes out as
// 0.333333333 and 0.5 stays 0.5. Small differences between two modules' values therefore show,
// while noise in the last bits of a double doesn't.
std::string number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.9g", value);
    return buffer;
}

// Speaker arrangements are bit masks, which read better in hexadecimal: stereo, left and right, is
// 0x3. The longest result is 0x with 16 digits and the terminator, 19 characters, so the buffer
// holds any 64-bit value.
std::string hex(uint64 value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

// Pairs the name to print with the ID to ask for. The ID is a reference to the SDK's own static
// object, which must outlive the table.
struct Interface
{
    const char* name;
    const FUID& iid;
};

// The names are printed in this order, so a new entry belongs where its place in the text is
// wanted, and the text of a module that answers it changes.
const Interface kInterfaces[] = {
    {"IPluginBase", IPluginBase::iid},
    {"IComponent", Vst::IComponent::iid},
    {"IAudioProcessor", Vst::IAudioProcessor::iid},
    {"IProcessContextRequirements", Vst::IProcessContextRequirements::iid},
    {"IAudioPresentationLatency", Vst::IAudioPresentationLatency::iid},
    {"IPrefetchableSupport", Vst::IPrefetchableSupport::iid},
    {"IConnectionPoint", Vst::IConnectionPoint::iid},
    {"IUnitInfo", Vst::IUnitInfo::iid},
    {"IUnitData", Vst::IUnitData::iid},
    {"IProgramListData", Vst::IProgramListData::iid},
    {"IEditController", Vst::IEditController::iid},
    {"IEditController2", Vst::IEditController2::iid},
    {"IMidiMapping", Vst::IMidiMapping::iid},
    {"IMidiLearn", Vst::IMidiLearn::iid},
    {"INoteExpressionController", Vst::INoteExpressionController::iid},
    {"IKeyswitchController", Vst::IKeyswitchController::iid},
    {"IAutomationState", Vst::IAutomationState::iid},
    {"IParameterFunctionName", Vst::IParameterFunctionName::iid},
    {"IInfoListener", Vst::ChannelContext::IInfoListener::iid},
};

// Lists on one line the interfaces the object answers and leaves out those it refuses, so a
// missing name is itself the answer.
void describeInterfaces(std::ostream& out, const char* who, FUnknown* object)
{
    out << who << " interfaces:";
    for (const auto& interface : kInterfaces)
    {
        void* answer = nullptr;
        // Success with a null pointer doesn't count as an answer.
        if (object->queryInterface(interface.iid, &answer) == kResultOk && answer != nullptr)
        {
            out << " " << interface.name;
            // queryInterface hands over a reference, which has to be given back. VST3 interfaces
            // derive from FUnknown, so the untyped pointer can be released through it whichever
            // interface was asked for.
            static_cast<FUnknown*>(answer)->release();
        }
    }
    out << "\n";
}

void describeFactory(std::ostream& out, IPluginFactory& factory)
{
    PFactoryInfo info;
    out << "factory info " << factory.getFactoryInfo(&info) << ": vendor \"" << info.vendor << "\" url \"" << info.url
        << "\" email \"" << info.email << "\" flags " << info.flags << "\n";
    auto* factory3 = query<IPluginFactory3>(&factory);
    out << "factory 2 " << (query<IPluginFactory2>(&factory) != nullptr) << ", factory 3 " << (factory3 != nullptr)
        << "\n";
    const int32 count = factory.countClasses();
    out << "classes " << count << "\n";
    // Runs to count inclusive, so that the index after the last class is asked for too and its
    // refusal is recorded. With 2 classes the indices are 0, 1 and 2. Without the third factory
    // interface no class lines are written.
    for (int32 i = 0; i <= count && factory3 != nullptr; ++i)
    {
        PClassInfoW wide;
        const auto result = factory3->getClassInfoUnicode(i, &wide);
        out << "class " << i << " " << result;
        // The class record is printed only on success; for a refused index the line ends after the
        // result code.
        if (result == kResultOk)
            out << ": " << Vst3Module::hexOf(wide.cid) << " \"" << wide.category << "\" \"" << text(wide.name)
                << "\" flags " << wide.classFlags << " cardinality " << wide.cardinality << " sub \""
                << wide.subCategories << "\" vendor \"" << text(wide.vendor) << "\" version \"" << text(wide.version)
                << "\" sdk \"" << text(wide.sdkVersion) << "\"";
        out << "\n";
    }
    if (factory3 != nullptr)
    {
        out << "setHostContext(null) " << factory3->setHostContext(nullptr) << "\n";
        factory3->release();
    }
    // An ID meant to match no class, to record how the factory refuses. The pointer starts as null
    // and is printed as 0 or 1, which shows whether an object came back whatever the code says.
    const TUID unknown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    void* object = nullptr;
    out << "createInstance(unknown class) " << factory.createInstance(unknown, FUnknown::iid, &object) << " "
        << (object != nullptr) << "\n";
    // Asks for the audio effect class through the controller's interface, which shows whether the
    // component object answers for the controller as well. The pointer is cleared first so that
    // the previous question can't colour this answer.
    const auto componentID = classIdOf(factory, kVstAudioEffectClass);
    object = nullptr;
    out << "createInstance(component as IEditController) "
        << factory.createInstance(componentID.data(), Vst::IEditController::iid, &object) << " " << (object != nullptr)
        << "\n";
    if (object != nullptr)
        static_cast<FUnknown*>(object)->release();
}

// Writes the bus count for one media type and direction, then one line a bus. The loop goes one
// past the last bus, so a direction without buses still records the answer for index 0.
void describeBus(std::ostream& out, Vst::IComponent& component, Vst::MediaType type, Vst::BusDirection direction)
{
    const int32 count = component.getBusCount(type, direction);
    out << "buses " << (type == Vst::kAudio ? "audio" : "event") << " " << (direction == Vst::kInput ? "in" : "out")
        << " " << count << "\n";
    for (int32 i = 0; i <= count; ++i)
    {
        Vst::BusInfo info{};
        const auto result = component.getBusInfo(type, direction, i, info);
        out << "  bus " << i << " " << result;
        // The SDK gives both names the same value, so this is one test for success. The record is
        // zeroed beforehand, but its fields are printed only when the call filled them.
        if (result == kResultOk || result == kResultTrue)
            out << ": media " << info.mediaType << " direction " << info.direction << " channels " << info.channelCount
                << " name \"" << text(info.name) << "\" type " << info.busType << " flags " << info.flags;
        out << "\n";
    }
}

// Offers one layout after another to the same instance and, after each, reads back what is in
// force. A refused offer thus shows what the plug-in kept or chose instead, which can depend on
// the offers before it. Stereo to stereo stands last so that, where it is accepted, the later
// setup and activation run in stereo.
void describeArrangements(std::ostream& out, RawPlugin& plugin)
{
    using namespace Vst::SpeakerArr;
    const struct
    {
        const char* name;
        std::vector<Vst::SpeakerArrangement> in, out;
    } offers[] = {{"mono-mono", {kMono}, {kMono}},
                  {"mono-stereo", {kMono}, {kStereo}},
                  {"stereo-mono", {kStereo}, {kMono}},
                  {"5.1-5.1", {k51}, {k51}},
                  {"stereo-5.1", {kStereo}, {k51}},
                  {"empty-stereo", {kEmpty}, {kStereo}},
                  {"stereo-empty", {kStereo}, {kEmpty}},
                  {"no buses", {}, {}},
                  {"two inputs", {kStereo, kStereo}, {kStereo}},
                  {"stereo-stereo", {kStereo}, {kStereo}}};
    for (const auto& offer : offers)
    {
        // The call takes pointers to non-const arrangements, so it gets copies and the table stays
        // as written.
        auto in = offer.in;
        auto outs = offer.out;
        const auto result = plugin.processor->setBusArrangements(in.data(), static_cast<int32>(in.size()), outs.data(),
                                                                 static_cast<int32>(outs.size()));
        // The arrangement and the channel count come from two different interfaces, the
        // processor's and the component's, and are printed side by side so that a disagreement
        // between them shows.
        Vst::SpeakerArrangement nowIn = 0, nowOut = 0;
        const auto inResult = plugin.processor->getBusArrangement(Vst::kInput, 0, nowIn);
        const auto outResult = plugin.processor->getBusArrangement(Vst::kOutput, 0, nowOut);
        Vst::BusInfo inInfo{}, outInfo{};
        plugin.component->getBusInfo(Vst::kAudio, Vst::kInput, 0, inInfo);
        plugin.component->getBusInfo(Vst::kAudio, Vst::kOutput, 0, outInfo);
        out << "setBusArrangements " << offer.name << " " << result << ": in " << inResult << " " << hex(nowIn) << " ("
            << inInfo.channelCount << "), out " << outResult << " " << hex(nowOut) << " (" << outInfo.channelCount
            << ")\n";
    }
    // Bus 1 would be a second input; the answers here and for activating it record how an index
    // beyond a single input bus is treated.
    Vst::SpeakerArrangement arrangement = 0;
    out << "getBusArrangement(in, 1) " << plugin.processor->getBusArrangement(Vst::kInput, 1, arrangement) << "\n";
    out << "activateBus(audio in 1) " << plugin.component->activateBus(Vst::kAudio, Vst::kInput, 1, true) << "\n";
    out << "activateBus(event in 0) " << plugin.component->activateBus(Vst::kEvent, Vst::kInput, 0, true) << "\n";
    // Off comes before on, so the output bus is left switched on for the activation further down.
    // C++17 evaluates the operands of a chain of << from left to right, which keeps the two calls
    // in this order.
    out << "activateBus(audio out 0 off, on) " << plugin.component->activateBus(Vst::kAudio, Vst::kOutput, 0, false)
        << " " << plugin.component->activateBus(Vst::kAudio, Vst::kOutput, 0, true) << "\n";
}

// Both halves may offer units, so it runs once for each, with who telling the lines apart. An
// object without IUnitInfo adds nothing to the text.
void describeUnits(std::ostream& out, const char* who, FUnknown* object)
{
    auto* units = query<Vst::IUnitInfo>(object);
    if (units == nullptr)
        return;
    const int32 count = units->getUnitCount();
    out << who << " units " << count << "\n";
    // One index past the last unit is asked for as well, to record the refusal.
    for (int32 i = 0; i <= count; ++i)
    {
        Vst::UnitInfo info{};
        const auto result = units->getUnitInfo(i, info);
        out << "  unit " << i << " " << result;
        if (result == kResultOk)
            out << ": id " << info.id << " parent " << info.parentUnitId << " \"" << text(info.name)
                << "\" program list " << info.programListId;
        out << "\n";
    }
    const int32 lists = units->getProgramListCount();
    out << who << " program lists " << lists << "\n";
    for (int32 i = 0; i < lists; ++i)
    {
        Vst::ProgramListInfo info{};
        const auto result = units->getProgramListInfo(i, info);
        out << "  list " << i << " " << result << ": id " << info.id << " \"" << text(info.name) << "\" programs "
            << info.programCount << "\n";
        // Also goes one past the end: a list of 8 programs is asked for programs 0 to 8. The name
        // buffer is fresh and zeroed each time, so a refused program can't repeat the name before
        // it.
        for (int32 program = 0; program <= info.programCount; ++program)
        {
            Vst::String128 name{};
            Vst::String128 attribute{};
            const auto named = units->getProgramName(info.id, program, name);
            out << "    program " << program << " " << named << " \"" << text(name) << "\", info "
                << units->getProgramInfo(info.id, program, "name", attribute) << ", pitch names "
                << units->hasProgramPitchNames(info.id, program) << "\n";
        }
    }
    // A start value that shows whether the call wrote anything: -5 in the text means the unit was
    // left untouched. It is printed after the call in the same chain, which C++17's left-to-right
    // order allows.
    Vst::UnitID unit = -5;
    out << who << " selected unit " << units->getSelectedUnit() << ", selectUnit(0) " << units->selectUnit(0)
        << ", unit by bus " << units->getUnitByBus(Vst::kAudio, Vst::kInput, 0, 0, unit) << " " << unit << "\n";
    units->release();
}

// Texts on a grid of normalised values, and what the same texts and a few typed
// ones read back as.
void describeValueTexts(std::ostream& out, Vst::IEditController& controller, Vst::ParamID id)
{
    // Values just outside 0 to 1 record how the parameter treats input beyond its range; thirds
    // and sevenths fall between round decimals and show the rounding of the texts.
    const double grid[] = {-0.25, 0.0,       0.0001, 0.05, 0.1, 1.0 / 7.0, 0.2, 0.25, 0.3,   1.0 / 3.0, 0.4, 0.5,
                           0.6,   2.0 / 3.0, 0.7,    0.75, 0.8, 6.0 / 7.0, 0.9, 0.95, 0.999, 1.0,       1.25};
    std::vector<std::string> texts;
    out << "  texts:";
    for (const double value : grid)
    {
        Vst::String128 string{};
        const auto result = controller.getParamStringByValue(id, value, string);
        // Each text is kept to be read back below, which tests the way from value to text and
        // back. Duplicates stay in, since dropping them would make the number of entries depend on
        // the module.
        texts.push_back(text(string));
        out << " [" << number(value) << " " << result << " \"" << texts.back() << "\"]";
    }
    out << "\n  values:";
    // Typed input as a user might enter it: bare numbers, units, signs with and without spaces,
    // words for switches, and text that is no number. All of it goes to each parameter, whether or
    // not it suits its kind.
    for (const char* typed : {"",    "0",    "1",    "2",     "5",   "8",        "9",        "16",  "17",     "32",
                              "50",  "62",   "62 %", "62.5%", "-50", "- 50.0 %", "+ 50.0 %", "+50", "300 ms", "38.4 ms",
                              "2.5", "1000", "-1",   "abc",   "On",  "Off",      "yes",      "no",  "true",   "false"})
        texts.push_back(typed);
    for (const auto& typed : texts)
    {
        Vst::String128 string{};
        // The size is in bytes and includes the terminator: 128 characters of two bytes make 256.
        // Longer texts are cut to fit.
        juce::String(typed).copyToUTF16(reinterpret_cast<juce::CharPointer_UTF16::CharType*>(string), sizeof(string));
        // Lies outside 0 to 1, so -7 in the text means the call left the value alone.
        Vst::ParamValue value = -7.0;
        const auto result = controller.getParamValueByString(id, string, value);
        out << " [\"" << typed << "\" " << result << " " << number(value) << "]";
    }
    out << "\n  plain:";
    // Both conversions get the same number, so this is no round trip: 37 is taken once as a
    // normalised value and once as a plain one, each out of range for some parameters.
    for (const double value : {0.0, 0.5, 1.0, 2.0, 37.0})
        out << " [" << number(value) << " " << number(controller.normalizedParamToPlain(id, value)) << " "
            << number(controller.plainParamToNormalized(id, value)) << "]";
    out << "\n";
}

void describeParameters(std::ostream& out, Vst::IEditController& controller)
{
    const int32 count = controller.getParameterCount();
    out << "parameters " << count << "\n";
    // (3.0.1 ends its host when asked for the parameter after the last.)
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        const auto result = controller.getParameterInfo(i, info);
        out << "parameter " << i << " " << result;
        if (result != kResultOk)
        {
            // A parameter without information has no ID to go on with, so its line ends here and
            // its value texts are skipped.
            out << "\n";
            continue;
        }
        out << ": id " << info.id << " \"" << text(info.title) << "\" short \"" << text(info.shortTitle)
            << "\" units \"" << text(info.units) << "\" steps " << info.stepCount << " default "
            << number(info.defaultNormalizedValue) << " unit " << info.unitId << " flags " << info.flags << " value "
            << number(controller.getParamNormalized(info.id)) << "\n";
        describeValueTexts(out, controller, info.id);
    }
    // Asks by an ID no parameter is expected to have, after the real ones, to record what text,
    // value and setting give for it.
    Vst::String128 string{};
    out << "unknown id: text " << controller.getParamStringByValue(0x7ffffff0, 0.5, string) << ", value "
        << number(controller.getParamNormalized(0x7ffffff0)) << ", set "
        << controller.setParamNormalized(0x7ffffff0, 0.5) << "\n";
}

// The calls that hand something to the controller, the empty state and the null handler, come
// last, so they can't affect the parameter and unit answers above them.
void describeController(std::ostream& out, RawPlugin& plugin)
{
    auto& controller = *plugin.controller;
    describeInterfaces(out, "controller", &controller);
    describeParameters(out, controller);
    describeUnits(out, "controller", &controller);
    if (auto* controller2 = query<Vst::IEditController2>(&controller))
    {
        out << "setKnobMode " << controller2->setKnobMode(Vst::kLinearMode) << ", openHelp "
            << controller2->openHelp(true) << ", openAboutBox " << controller2->openAboutBox(true) << "\n";
        controller2->release();
    }
    if (auto* mapping = query<Vst::IMidiMapping>(&controller))
    {
        // Shows as 12345 in the text when the mapping assigns nothing and leaves it alone.
        Vst::ParamID id = 12345;
        out << "midi controller 7 " << mapping->getMidiControllerAssignment(0, 0, 7, id) << " " << id << "\n";
        mapping->release();
    }
    // Only the size of the state is recorded, so a change in its content that keeps the length
    // doesn't show here.
    MemoryStream state;
    out << "controller getState " << controller.getState(&state) << " " << state.data.getSize() << " bytes\n";
    MemoryStream empty;
    out << "controller setState(empty) " << controller.setState(&empty) << "\n";
    out << "controller setComponentHandler(null) " << controller.setComponentHandler(nullptr) << "\n";
}

// Follows the order a host keeps: questions and bus layouts while inactive, then setup, then
// activation. Latency and tail are read before and after the setup, since they may depend on
// sample rate and block size.
void describeComponent(std::ostream& out, RawPlugin& plugin)
{
    auto& component = *plugin.component;
    describeInterfaces(out, "component", &component);
    TUID controllerClass{};
    out << "controller class " << component.getControllerClassId(controllerClass) << " "
        << Vst3Module::hexOf(controllerClass) << "\n";
    Vst::RoutingInfo in{}, routed{};
    out << "setIoMode " << component.setIoMode(Vst::kSimple) << ", getRoutingInfo "
        << component.getRoutingInfo(in, routed) << "\n";
    // Gives four blocks of lines in a fixed order: audio in, audio out, event in, event out.
    for (const auto type : {Vst::kAudio, Vst::kEvent})
        for (const auto direction : {Vst::kInput, Vst::kOutput})
            describeBus(out, component, type, direction);
    auto& processor = *plugin.processor;
    out << "sample size 32 " << processor.canProcessSampleSize(Vst::kSample32) << ", 64 "
        << processor.canProcessSampleSize(Vst::kSample64) << "\n";
    out << "latency " << processor.getLatencySamples() << ", tail " << processor.getTailSamples() << "\n";
    if (auto* requirements = query<Vst::IProcessContextRequirements>(&component))
    {
        out << "process context requirements " << requirements->getProcessContextRequirements() << "\n";
        requirements->release();
    }
    describeUnits(out, "component", &component);
    describeArrangements(out, plugin);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 512, 48000.0};
    out << "setupProcessing 64-bit " << processor.setupProcessing(setup) << "\n";
    // The 32-bit setup comes second, so it is the last one offered before the instance is
    // activated; the 64-bit one records whether double precision is taken.
    setup.symbolicSampleSize = Vst::kSample32;
    out << "setupProcessing 32-bit " << processor.setupProcessing(setup) << ", latency "
        << processor.getLatencySamples() << ", tail " << processor.getTailSamples() << "\n";
    // Processing is started and stopped inside the active span, and the instance ends inactive,
    // before the controller is questioned.
    out << "setActive " << component.setActive(true) << ", setProcessing " << processor.setProcessing(true) << " "
        << processor.setProcessing(false) << ", inactive " << component.setActive(false) << "\n";
}
} // namespace

std::string describeVst3Answers(const juce::File& bundle)
{
    std::ostringstream out;
    Vst3Module module(bundle);
    // A module that doesn't load gives its error as the whole text, so a comparison fails with the
    // reason in view.
    if (module.factory() == nullptr)
        return module.error().toStdString() + "\n";
    describeFactory(out, *module.factory());
    // Declared after the module, so it is destroyed first, while the module's code is still
    // loaded.
    RawPlugin plugin;
    if (!plugin.create(*module.factory()))
    {
        out << "the instance could not be created and connected\n";
        return out.str();
    }
    describeComponent(out, plugin);
    describeController(out, plugin);
    return out.str();
}
} // namespace host
