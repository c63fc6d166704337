/*
 * Keeps parameter changes in a fixed array of queues, of which the first count are in use. Writers
 * go through addParameterData, which finds or claims the queue for an ID, and then addPoint, which
 * overwrites its single value; set does both. Readers walk getParameterData and getPoint.
 */
#include "plugin/vst3/vst3_parameter_change_list.h"

namespace morlane
{
using namespace Steinberg;

bool Vst3ParameterChangeList::set(Vst::ParamID id, double value) noexcept
{
    int32 index = 0;
    auto* queue = addParameterData(id, index);
    if (queue == nullptr)
        return false;
    int32 point = 0;
    return queue->addPoint(0, value, point) == kResultTrue;
}

Vst::IParamValueQueue* PLUGIN_API Vst3ParameterChangeList::getParameterData(int32 index)
{
    return index >= 0 && index < count ? &queues[index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API Vst3ParameterChangeList::addParameterData(const Vst::ParamID& id, int32& index)
{
    // A repeated ID gets its existing queue: after 0.2 and then 0.9 for the same ID, the list
    // holds one queue with 0.9.
    for (int32 i = 0; i < count; ++i)
        if (queues[i].id == id)
        {
            index = i;
            return &queues[i];
        }
    // With 16 different IDs stored, a new one is refused and index is left untouched.
    if (count == kCapacity)
        return nullptr;
    index = count;
    auto& queue = queues[count++];
    queue.id = id;
    // clear only resets count, so a reused queue may still carry the point of its former
    // parameter.
    queue.hasPoint = false;
    return &queue;
}

tresult PLUGIN_API Vst3ParameterChangeList::queryInterface(const TUID queryIid, void** object)
{
    if (FUnknownPrivate::iidEqual(queryIid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(queryIid, Vst::IParameterChanges::iid))
    {
        *object = static_cast<Vst::IParameterChanges*>(this);
        // No reference is added, because the owner alone decides how long the list lives.
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API Vst3ParameterChangeList::Queue::getPoint(int32 index, int32& sampleOffset,
                                                            Vst::ParamValue& pointValue)
{
    if (index != 0 || !hasPoint)
        return kInvalidArgument;
    sampleOffset = 0;
    pointValue = value;
    return kResultTrue;
}

tresult PLUGIN_API Vst3ParameterChangeList::Queue::addPoint(int32, Vst::ParamValue pointValue, int32& index)
{
    // Only the last value matters to whoever reads this list.
    value = pointValue;
    hasPoint = true;
    index = 0;
    return kResultTrue;
}

tresult PLUGIN_API Vst3ParameterChangeList::Queue::queryInterface(const TUID queryIid, void** object)
{
    if (FUnknownPrivate::iidEqual(queryIid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(queryIid, Vst::IParamValueQueue::iid))
    {
        *object = static_cast<Vst::IParamValueQueue*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace morlane
