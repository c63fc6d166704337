// The VST3 module's entry points and its factory: the audio component, the edit
// controller and the plug-in compatibility record (which names no older plug-in the
// module replaces), with the identity 3.0.1 published.

#include "engine/identity.h"
#include "plugin/vst3/vst3_component.h"
#include "plugin/vst3/vst3_controller.h"
#include "plugin/vst3/vst3_types.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <atomic>
#include <cstring>

// The SDK's optional interface for a factory class that describes which older plug-ins
// the module's classes replace, as UTF-8 JSON written into a stream. Declared under the
// SDK's own name, so host and module name the same type.
namespace Steinberg
{
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;
    static const FUID iid;
};
// Hosts find the interface by the value of this ID, so its four words must not change. The first
// macro defines the bytes, the second the static iid declared in the class.
DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace
{
using namespace Steinberg;
using namespace morlane;

// Both bases derive from FUnknown, so the object needs one queryInterface and one reference count
// for the two. FObject starts that count at 1, which belongs to whoever created the record.
class CompatibilityRecord final : public FObject, public IPluginCompatibility
{
public:
    tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) override
    {
        char json[] = "[]";
        int32 written = 0;
        if (stream == nullptr)
            return kInvalidArgument;
        // Two bytes go out, the brackets without the terminating zero. A stream that reports
        // success but took only one byte still yields kResultFalse.
        return stream->write(json, 2, &written) == kResultOk && written == 2 ? kResultTrue : kResultFalse;
    }

    // The generated queryInterface answers for IPluginCompatibility and passes other IDs on to
    // FObject; addRef and release reach FObject's counter whichever base pointer they are called
    // through.
    OBJ_METHODS(CompatibilityRecord, FObject)
    DEF_INTERFACES_1(IPluginCompatibility, FObject)
    REFCOUNT_METHODS(FObject)
};

struct ClassEntry
{
    const TUID& id;
    const char* category;
    const char* subCategories;
    FUnknown* (*create)();
};

// A row's position is the index hosts pass to the class info methods. Each lambda casts through
// one interface first, since a class with several FUnknown bases does not convert to FUnknown*
// directly.
const ClassEntry kClasses[] = {
    {kComponentClassID, kVstAudioEffectClass, "Fx",
     []() -> FUnknown* { return static_cast<Vst::IComponent*>(new Vst3Component()); }},
    {kControllerClassID, kVstComponentControllerClass, "Fx",
     []() -> FUnknown* { return static_cast<Vst::IEditController*>(new Vst3Controller()); }},
    {kCompatibilityClassID, "Plugin Compatibility Class", "",
     []() -> FUnknown* { return static_cast<IPluginCompatibility*>(new CompatibilityRecord()); }},
};
constexpr int32 kClassCount = static_cast<int32>(std::size(kClasses));

class Factory final : public IPluginFactory3
{
public:
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** object) override
    {
        // A macro that matches sets the pointer, adds a reference and returns from the method, so
        // only an unknown ID reaches the lines after them.
        QUERY_INTERFACE(queryIid, object, FUnknown::iid, IPluginFactory)
        QUERY_INTERFACE(queryIid, object, IPluginFactory::iid, IPluginFactory)
        QUERY_INTERFACE(queryIid, object, IPluginFactory2::iid, IPluginFactory2)
        QUERY_INTERFACE(queryIid, object, IPluginFactory3::iid, IPluginFactory3)
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    // Deletes nothing: the factory has static storage, so a count back at 0 leaves it ready for
    // the next GetPluginFactory call.
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;
        *info = PFactoryInfo(kManufacturer.toRawUTF8(), "https://morlane.example", "", PFactoryInfo::kUnicode);
        return kResultOk;
    }

    int32 PLUGIN_API countClasses() override { return kClassCount; }

    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        return fill(index, info,
                    [&](const PClassInfo2& full) {
                        *info = {full.cid, full.cardinality, full.category, full.name};
                    });
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        return fill(index, info, [&](const PClassInfo2& full) { *info = full; });
    }
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        return fill(index, info, [&](const PClassInfo2& full) { info->fromAscii(full); });
    }

    tresult PLUGIN_API createInstance(FIDString cid, FIDString queryIid, void** object) override
    {
        if (cid == nullptr || queryIid == nullptr || object == nullptr)
            return kInvalidArgument;
        *object = nullptr;
        for (const auto& entry : kClasses)
            if (FUnknownPrivate::iidEqual(cid, entry.id))
            {
                // For the compatibility record, the count starts at 1, a successful query adds the
                // host's reference, and the release brings 2 back to 1. If the interface is not
                // supported, the release takes 1 to 0 and the record is destroyed.
                FUnknown* created = entry.create();
                const tresult result = created->queryInterface(queryIid, object);
                created->release();
                return result;
            }
        return kNoInterface;
    }

    tresult PLUGIN_API setHostContext(FUnknown* context) override
    {
        // The context is only asked whether it is a host application; the pointer wrapper gives
        // back the reference it got, and nothing is kept.
        return FUnknownPtr<Vst::IHostApplication>(context) != nullptr ? kResultTrue : kNotImplemented;
    }

private:
    // Shared by the three class info methods: it checks the arguments before the lambda writes
    // through info, and builds one PClassInfo2 for the lambda to copy or convert. With three
    // classes, indexes 0 to 2 pass and 3 gives kInvalidArgument.
    template <typename Info, typename Fill> static tresult fill(int32 index, Info* info, Fill&& write)
    {
        if (info == nullptr || index < 0 || index >= kClassCount)
            return kInvalidArgument;
        const auto& entry = kClasses[index];
        write(PClassInfo2(entry.id, PClassInfo::kManyInstances, entry.category, kProductName.toRawUTF8(), 0,
                          entry.subCategories, kManufacturer.toRawUTF8(), kProductVersion.toRawUTF8(),
                          kVstVersionString));
        return kResultOk;
    }

    std::atomic<uint32> references{0};
};

Factory factory;
} // namespace

// The module's entry points: the host finds the factory, and calls the entry and exit
// around the module's use (every instance sets the framework up on its own).
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    factory.addRef();
    return &factory;
}

extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry(void*);
extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
{
    // The argument is ignored, as nothing is set up here; true tells the host that it may go on
    // using the module.
    return true;
}

extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit();
extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return true;
}
