/*
 * Builds undo steps by comparing values before and after an edit. A Recording copies the patterns
 * when it opens; when it closes, record keeps the differences as a Change and gives it to the undo
 * manager, inside the transaction that beginStep opened. Parameter gestures take a second path, in
 * which ParameterGestures turns each finished gesture into a ParameterChange. The manager performs
 * an action as soon as it receives it, when the edit is already in place, so both kinds do nothing
 * on their first perform. Undo and redo write the values back, then open a new transaction and
 * announce the change.
 */
#include "state/edit_history.h"

#include "engine/parameter_table.h"
#include "state/preset_manager.h"
#include "state/state_change_announcer.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace morlane
{
namespace
{
constexpr int kStepsPerPattern = kNumLaneSlots * kMaxSteps;
// What a copy of the parameter state costs, roughly, for the history's bound.
constexpr int kParameterStateBytes = 1024;

// Maps a flat index to its value. Index kNumPatterns is pattern 0, slot 0, step 0; kMaxSteps
// further is slot 1, and kStepsPerPattern further is pattern 1. The index must lie in 0 to
// kNumValues - 1.
std::atomic<float>& valueAt(SequencerData& data, int index) noexcept
{
    if (index < kNumPatterns)
        return data.patternLength[index];
    const int i = index - kNumPatterns;
    return data.stepValues[i / kStepsPerPattern][(i / kMaxSteps) % kNumLaneSlots][i % kMaxSteps];
}

// Bit for bit, so that a value that is not a number compares equal to itself.
bool same(float a, float b) noexcept
{
    // It also tells 0.0 from -0.0, so a change between them is recorded.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
} // namespace

// One undo step's worth of changes (or part of one): the values that changed
// with what they held before and after, and for a preset load the parameter
// state, the preset path and the edited mark's baseline on both sides.
class EditHistory::Change final : public juce::UndoableAction
{
public:
    struct Entry
    {
        // Sixteen bits keep an entry small; kNumValues must not exceed 65536 or indices would
        // wrap.
        std::uint16_t index;
        float before;
        float after;
    };

    Change(EditHistory& owner, std::vector<Entry> changedValues) : history(owner), entries(std::move(changedValues)) {}

    // Both sides are set together, so a test of one pointer answers for the other.
    void setPresetSides(PresetSide sideBefore, PresetSide sideAfter)
    {
        presetBefore = std::make_unique<PresetSide>(std::move(sideBefore));
        presetAfter = std::make_unique<PresetSide>(std::move(sideAfter));
    }

    // The edit has already been made when the history first performs it.
    bool perform() override
    {
        if (!applied)
        {
            applied = true;
            return true;
        }
        apply(false);
        return true;
    }

    bool undo() override
    {
        apply(true);
        return true;
    }

    // The manager adds these sizes up to decide when old steps go. Capacity counts and not size,
    // because that is the memory held.
    int getSizeInUnits() override
    {
        const auto side = [](const std::unique_ptr<PresetSide>& s)
        {
            return s == nullptr
                       ? 0
                       : static_cast<int>(sizeof(PresetSide) + s->path.getNumBytesAsUTF8()) + kParameterStateBytes;
        };
        return static_cast<int>(sizeof(*this) + entries.capacity() * sizeof(Entry)) + side(presetBefore) +
               side(presetAfter);
    }

    // The events of one gesture become one change: the earliest value before, the latest after.
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override
    {
        // Null tells the manager to keep the two actions side by side in the same step.
        auto* next = dynamic_cast<Change*>(nextAction);
        if (next == nullptr)
            return nullptr;

        // For each flat index, its place in merged, or -1 when the earlier change did not touch
        // it; this saves a search per entry.
        std::vector<int> position(kNumValues, -1);
        std::vector<Entry> merged(entries);
        for (size_t i = 0; i < merged.size(); ++i)
            position[merged[i].index] = static_cast<int>(i);
        for (const auto& entry : next->entries)
        {
            // A value that went from 0.2 to 0.5 and then from 0.5 to 0.9 ends up as one entry from
            // 0.2 to 0.9.
            if (position[entry.index] >= 0)
                merged[static_cast<size_t>(position[entry.index])].after = entry.after;
            else
                merged.push_back(entry);
        }

        auto* change = new Change(history, std::move(merged));
        // Both edits are in place already, so the next perform is a real redo; left false, that
        // redo would do nothing.
        change->applied = true;
        // When only one of the two changes carries preset sides, it supplies both; when both do,
        // the outer pair is kept.
        if (presetBefore != nullptr || next->presetBefore != nullptr)
            change->setPresetSides(presetBefore != nullptr ? *presetBefore : *next->presetBefore,
                                   next->presetAfter != nullptr ? *next->presetAfter : *presetAfter);
        return change;
    }

private:
    void apply(bool backwards)
    {
        // A preset load stored its parameters and path before its patterns: undo in reverse order.
        if (backwards)
            applyValues(true);
        if (const auto& side = backwards ? presetBefore : presetAfter; side != nullptr)
        {
            // A ValueTree is a handle to shared data. Without the copy, parameter edits made after
            // this would alter the snapshot stored in the step.
            history.parameters.replaceState(side->parameters.createCopy());
            history.presetManager.edits.setBaseline(side->edits);
            if (side->path != history.presetManager.presetPath)
                history.presetManager.setPresetPath(side->path);
        }
        if (!backwards)
            applyValues(false);
    }

    void applyValues(bool backwards)
    {
        for (const auto& entry : entries)
            valueAt(history.sequencerData, entry.index).store(backwards ? entry.before : entry.after);
    }

    EditHistory& history;
    std::vector<Entry> entries;
    std::unique_ptr<PresetSide> presetBefore, presetAfter;
    bool applied = false;
};

// A parameter's value (normalised) before and after one gesture. Undo and redo
// set it outside any gesture, so the gestures' listener does not take them as
// new steps.
class EditHistory::ParameterChange final : public juce::UndoableAction
{
public:
    ParameterChange(juce::AudioProcessorParameter& changed, float valueBefore, float valueAfter)
        : parameter(changed), before(valueBefore), after(valueAfter)
    {
    }

    // The gesture has already set the value when the history first performs it.
    bool perform() override
    {
        if (applied)
            parameter.setValueNotifyingHost(after);
        applied = true;
        return true;
    }

    bool undo() override
    {
        parameter.setValueNotifyingHost(before);
        return true;
    }

    int getSizeInUnits() override { return static_cast<int>(sizeof(*this)); }

private:
    // Held by reference, so the parameter has to outlive the history.
    juce::AudioProcessorParameter& parameter;
    const float before, after;
    bool applied = false;
};

// Listens to the gestures of every host parameter: the first gesture to begin
// begins a step named after its parameter, and each gesture that ends adds its
// parameter's change to it.
class EditHistory::ParameterGestures final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterGestures(EditHistory& owner) : history(owner)
    {
        // The list keeps the processor's order, so the index a callback brings is also the place
        // in watched and valuesAtStart.
        for (auto* parameter : history.parameters.processor.getParameters())
        {
            parameter->addListener(this);
            watched.add(parameter);
        }
        valuesAtStart.resize(static_cast<size_t>(watched.size()));
    }

    ~ParameterGestures() override
    {
        for (auto* parameter : watched)
            parameter->removeListener(this);
    }

    ParameterGestures(const ParameterGestures&) = delete;
    ParameterGestures& operator=(const ParameterGestures&) = delete;

private:
    // The words the window puts beside each control.
    static juce::String stepName(int index)
    {
        switch (index)
        {
        case kPatternNumberIndex:
            return "Pattern";
        case kRateNumeratorIndex:
        case kRateDenominatorIndex:
            return "Rate";
        case kSwingIndex:
            return "Swing";
        case kShapeIndex:
            return "Shape";
        case kLagIndex:
            return "Lag";
        case kDepthIndex:
            return "Depth";
        default:
            return "Parameter";
        }
    }

    void parameterValueChanged(int, float) override {}

    void parameterGestureChanged(int index, bool starting) override
    {
        if (index < 0 || index >= watched.size())
            return;
        auto& parameter = *watched[index];
        if (starting)
        {
            // Only the first of several overlapping gestures begins a step. When the two ratio
            // numbers are reset together the count goes 1, 2, 1, 0 and both changes land in one
            // step.
            if (openGestures++ == 0)
                history.beginStep(stepName(index));
            valuesAtStart[static_cast<size_t>(index)] = parameter.getValue();
            return;
        }
        // An end without a beginning must not take the count below zero, or the next gesture would
        // not find 0 and would begin no step.
        if (openGestures > 0)
            --openGestures;
        const float valueBefore = valuesAtStart[static_cast<size_t>(index)];
        const float valueAfter = parameter.getValue();
        // A gesture that ends on its starting value adds nothing, and a transaction left empty
        // does not become a step.
        if (!same(valueBefore, valueAfter))
            history.manager.perform(new ParameterChange(parameter, valueBefore, valueAfter));
    }

    EditHistory& history;
    juce::Array<juce::AudioProcessorParameter*> watched;
    std::vector<float> valuesAtStart;
    int openGestures = 0;
};

EditHistory::EditHistory(juce::AudioProcessorValueTreeState& parameterTree, SequencerData& data, PresetManager& presets,
                         StateChangeAnnouncer& stateChangeAnnouncer)
    : parameters(parameterTree), sequencerData(data), presetManager(presets), announcer(stateChangeAnnouncer),
      before(std::make_unique<Values>())
{
}

// Defined here, where the nested classes are complete, as the unique_ptr members need. The
// gestures' listener is the last member and so goes first, while the manager still exists.
EditHistory::~EditHistory() = default;

void EditHistory::beginStep(const juce::String& name, int continuationKey)
{
    // With key 7 given twice in a row, the first call begins a step and the second returns here,
    // so its changes merge into that step. Key 0 always begins a new one.
    if (continuationKey != 0 && continuationKey == stepKey && manager.canUndo())
        return;
    stepName = name;
    stepKey = continuationKey;
    manager.beginNewTransaction(name);
}

// Inside an open recording the new one gets a null history and does nothing; the outer one's
// comparison picks up its edits. Its wish for parameters is dropped too, so the outermost
// recording has to ask for them.
EditHistory::Recording::Recording(EditHistory* owner, bool withParameters)
    : history(owner != nullptr && !owner->recording ? owner : nullptr), includesParameters(withParameters)
{
    if (history == nullptr)
        return;
    history->recording = true;
    // One buffer, allocated with the history, is enough because only one recording can be open at
    // a time.
    history->capture(*history->before);
    if (includesParameters)
        history->presetBefore = std::make_unique<PresetSide>(history->capturePresetSide());
}

EditHistory::Recording::~Recording()
{
    if (history == nullptr)
        return;
    // The preset side is null unless parameters were asked for, and record then compares the
    // patterns alone.
    history->record(*history->before, history->presetBefore.get());
    history->presetBefore.reset();
    history->recording = false;
}

EditHistory::PresetSide EditHistory::capturePresetSide() const
{
    // copyState returns a separate tree, so later parameter changes do not reach the snapshot.
    return {parameters.copyState(), presetManager.presetPath, presetManager.edits.getBaseline()};
}

void EditHistory::capture(Values& values) const noexcept
{
    for (int i = 0; i < kNumValues; ++i)
        values[static_cast<size_t>(i)] = valueAt(sequencerData, i).load();
}

void EditHistory::record(const Values& valuesBefore, const PresetSide* sideBefore)
{
    std::vector<Change::Entry> changed;
    for (int i = 0; i < kNumValues; ++i)
    {
        const float old = valuesBefore[static_cast<size_t>(i)];
        const float now = valueAt(sequencerData, i).load();
        if (!same(old, now))
            changed.push_back({static_cast<std::uint16_t>(i), old, now});
    }

    std::optional<PresetSide> sideAfter;
    bool sideChanged = false;
    if (sideBefore != nullptr)
    {
        sideAfter = capturePresetSide();
        sideChanged = !sideAfter->parameters.isEquivalentTo(sideBefore->parameters) ||
                      sideAfter->path != sideBefore->path || !(sideAfter->edits == sideBefore->edits);
    }
    // Leaving before perform also keeps the undone steps, which the manager drops when a new
    // action arrives.
    if (changed.empty() && !sideChanged)
        return;

    // Growth by push_back leaves spare room that would count against the history's bound.
    changed.shrink_to_fit();
    auto change = std::make_unique<Change>(*this, std::move(changed));
    if (sideChanged)
        change->setPresetSides(*sideBefore, std::move(*sideAfter));
    // The manager takes ownership, performs the change at once and may merge it with the last one
    // in the step.
    manager.perform(change.release());
}

bool EditHistory::canUndo() const noexcept
{
    return manager.canUndo();
}

bool EditHistory::canRedo() const noexcept
{
    return manager.canRedo();
}

juce::String EditHistory::getUndoName() const
{
    return manager.getUndoDescription();
}

juce::String EditHistory::getRedoName() const
{
    return manager.getRedoDescription();
}

bool EditHistory::undo()
{
    // Refused while a recording is open, since its comparison would take the restored values for
    // part of the edit.
    if (recording || !manager.undo())
        return false;
    moved();
    return true;
}

bool EditHistory::redo()
{
    if (recording || !manager.redo())
        return false;
    moved();
    return true;
}

void EditHistory::moved()
{
    // What the open gesture (if any) still records is a step of its own.
    stepKey = 0;
    // The name of the last step is used again because an edit still under way does not call
    // beginStep a second time.
    manager.beginNewTransaction(stepName);
    announcer.markChanged();
}

void EditHistory::takeParameterGestures()
{
    // A second call changes nothing, so each gesture is recorded once.
    if (parameterGestures == nullptr)
        parameterGestures = std::make_unique<ParameterGestures>(*this);
}

void EditHistory::clear()
{
    manager.clearUndoHistory();
    stepKey = 0;
    manager.beginNewTransaction(stepName);
}

int EditHistory::getNumUndoSteps() const
{
    // Steps that were undone and wait for a redo are not counted.
    return manager.getUndoDescriptions().size();
}

int EditHistory::getStoredBytes() const noexcept
{
    // The sum of the getSizeInUnits results, and so an estimate where preset sides are involved.
    return manager.getNumberOfUnitsTakenUpByStoredCommands();
}
} // namespace morlane
