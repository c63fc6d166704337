// The module's VST3 factory. It forwards the framework's classes, puts a
// Vst3ComponentGuard in front of every audio component and a
// Vst3ControllerGuard in front of every edit controller it creates, and adds
// the plug-in compatibility class, which the framework's SDK does not publish.
// The record replaces no older plug-in, so its compatibility list is empty.

#include "plugin/shell/processor_handoff.h"
#include "plugin/vst3/vst3_component_guard.h"
#include "plugin/vst3/vst3_controller_guard.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cstring>

// Wraps the framework's class factory in one that callers share through Factory::current until its
// last reference goes. On construction the wrapper notes the IDs of the first audio component
// class and the first edit controller class it finds; createInstance compares against them to
// choose between a guarded creation, the compatibility record and plain forwarding. A guarded
// creation makes the framework's object, tries to wrap it, and only then asks for the interface
// the host wants. Class listings show the framework's classes first and the compatibility class
// after them.
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

// The SDK's optional interface for a factory class that describes which older
// plug-ins the module's classes replace, as UTF-8 JSON written into a stream.
// Declared under the SDK's own name, so host and module name the same type.
namespace Steinberg
{
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;
    static const FUID iid;
};
DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace
{
using namespace Steinberg;

constexpr const char8* kCompatibilityCategory = "Plugin Compatibility Class";
// The last two words are the plug-in's own codes, so plug-ins with different codes get different
// IDs. The class listings and createInstance must use this same ID.
const TUID kCompatibilityClassID =
    INLINE_UID(0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

// A tiny reference-counted base for the two objects below.
template <typename Interface> class RefCounted : public Interface
{
public:
    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override
    {
        const uint32 remaining = --references;
        if (remaining == 0)
            delete this;
        return remaining;
    }

protected:
    // Virtual, so that the delete in release runs the derived destructor, and protected, so that
    // outside code has to go through release.
    virtual ~RefCounted() = default;

private:
    // Starts at 1 for the creator, who must release that reference or pass it on.
    std::atomic<uint32> references{1};
};

class CompatibilityRecord final : public RefCounted<IPluginCompatibility>
{
public:
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(queryIid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(queryIid, IPluginCompatibility::iid))
        {
            addRef();
            *object = static_cast<IPluginCompatibility*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;
        static constexpr char json[] = "[]";
        int32 written = 0;
        // sizeof counts the terminating zero, so 3 - 1 = 2 bytes are written; a stream that takes
        // fewer is reported as a failure.
        const auto length = static_cast<int32>(sizeof(json) - 1);
        if (stream->write(const_cast<char*>(json), length, &written) != kResultOk || written != length)
            return kResultFalse;
        return kResultTrue;
    }
};

PClassInfo2 compatibilityClassInfo()
{
    return PClassInfo2(kCompatibilityClassID, PClassInfo::kManyInstances, kCompatibilityCategory, JucePlugin_Name, 0,
                       "", JucePlugin_Manufacturer, JucePlugin_VersionString, kVstVersionString);
}

class Factory final : public RefCounted<IPluginFactory3>
{
public:
    // Takes over the caller's reference to the framework's factory; the destructor releases it.
    explicit Factory(IPluginFactory* framework) : inner(framework)
    {
        void* object = nullptr;
        // A successful query adds a reference, which is kept with the pointer until the
        // destructor. On failure the pointer stays null, and the methods that depend on it check
        // for that.
        if (inner->queryInterface(IPluginFactory2::iid, &object) == kResultOk)
            inner2 = static_cast<IPluginFactory2*>(object);
        object = nullptr;
        if (inner->queryInterface(IPluginFactory3::iid, &object) == kResultOk)
            inner3 = static_cast<IPluginFactory3*>(object);

        for (int32 i = 0; i < innerCount(); ++i)
        {
            PClassInfo info;
            if (inner->getClassInfo(i, &info) != kResultOk)
                continue;
            // The first class of each category wins; a later one would go through the framework's
            // createInstance unwrapped.
            if (std::strcmp(info.category, kVstAudioEffectClass) == 0 && !hasComponentClass)
            {
                std::memcpy(componentClassID, info.cid, sizeof(TUID));
                hasComponentClass = true;
            }
            else if (std::strcmp(info.category, kVstComponentControllerClass) == 0 && !hasControllerClass)
            {
                std::memcpy(controllerClassID, info.cid, sizeof(TUID));
                hasControllerClass = true;
            }
        }
    }

    tresult PLUGIN_API queryInterface(const TUID queryIid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(queryIid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(queryIid, IPluginFactory::iid))
            return give(static_cast<IPluginFactory*>(this), object);
        // The newer interfaces are offered only when the framework's factory has them, since most
        // of their answers come from it.
        if (FUnknownPrivate::iidEqual(queryIid, IPluginFactory2::iid) && inner2 != nullptr)
            return give(static_cast<IPluginFactory2*>(this), object);
        if (FUnknownPrivate::iidEqual(queryIid, IPluginFactory3::iid) && inner3 != nullptr)
            return give(static_cast<IPluginFactory3*>(this), object);
        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override { return inner->getFactoryInfo(info); }

    // If the framework has 2 classes, this gives 3: indexes 0 and 1 are the framework's, 2 is the
    // compatibility class, and 3 is refused by the class info methods.
    int32 PLUGIN_API countClasses() override { return innerCount() + 1; }

    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;
        // A negative index takes this branch too and is left to the framework to judge.
        if (index < innerCount())
            return inner->getClassInfo(index, info);
        if (index != innerCount())
            return kInvalidArgument;
        const PClassInfo2 full = compatibilityClassInfo();
        *info = PClassInfo(full.cid, full.cardinality, full.category, full.name);
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;
        if (index < innerCount())
            return inner2 != nullptr ? inner2->getClassInfo2(index, info) : kNotImplemented;
        if (index != innerCount())
            return kInvalidArgument;
        *info = compatibilityClassInfo();
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;
        if (index < innerCount())
            return inner3 != nullptr ? inner3->getClassInfoUnicode(index, info) : kNotImplemented;
        if (index != innerCount())
            return kInvalidArgument;
        info->fromAscii(compatibilityClassInfo());
        return kResultOk;
    }

    tresult PLUGIN_API createInstance(FIDString cid, FIDString queryIid, void** object) override
    {
        // Answered here, because the framework's factory does not publish this class. A successful
        // query takes the host's reference; the release gives up the creator's, which destroys the
        // record if the query failed.
        if (cid != nullptr && FUnknownPrivate::iidEqual(cid, kCompatibilityClassID))
        {
            auto* record = new CompatibilityRecord();
            const tresult result = record->queryInterface(queryIid, object);
            record->release();
            return result;
        }
        // Calls with a null argument skip both guarded paths, which write through object at once,
        // and go to the framework instead.
        if (hasComponentClass && cid != nullptr && queryIid != nullptr && object != nullptr &&
            FUnknownPrivate::iidEqual(cid, componentClassID))
            return createGuardedComponent(cid, queryIid, object);
        if (hasControllerClass && cid != nullptr && queryIid != nullptr && object != nullptr &&
            FUnknownPrivate::iidEqual(cid, controllerClassID))
            return createGuardedController(cid, queryIid, object);
        return inner->createInstance(cid, queryIid, object);
    }

    tresult PLUGIN_API setHostContext(FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext(context) : kNotImplemented;
    }

protected:
    ~Factory() override
    {
        if (inner3 != nullptr)
            inner3->release();
        if (inner2 != nullptr)
            inner2->release();
        inner->release();
        // Without this, the next GetPluginFactory call would hand out a pointer to the deleted
        // factory; with it, that call builds a new one.
        if (current == this)
            current = nullptr;
    }

public:
    // Holds no reference of its own, so the callers' references alone decide how long the factory
    // lives.
    static Factory* current;

private:
    int32 innerCount() { return inner->countClasses(); }

    tresult createGuardedComponent(FIDString cid, FIDString queryIid, void** object)
    {
        *object = nullptr;
        void* created = nullptr;
        // The result is dropped, so that a processor left from an earlier creation is not paired
        // with the new component.
        morlane::ProcessorHandoff::take();
        // Asks for FUnknown rather than the host's interface, so that the object can be wrapped
        // before the host gets a pointer to it.
        const tresult result = inner->createInstance(cid, FUnknown::iid, &created);
        // The framework's component created its processor through the entry point, on this thread.
        auto* plugin = morlane::ProcessorHandoff::take();
        if (result != kResultOk || created == nullptr)
            return result != kResultOk ? result : kNoInterface;

        auto* framework = static_cast<FUnknown*>(created);
        FUnknown* handed = framework;
        if (auto* guard = morlane::Vst3ComponentGuard::wrap(framework, plugin))
        {
            framework->release();
            handed = static_cast<Vst::IComponent*>(guard);
        }
        // A successful query takes the host's reference and the release drops this method's, so
        // after a failed query nothing here keeps the object alive.
        const tresult answer = handed->queryInterface(queryIid, object);
        handed->release();
        return answer;
    }

    tresult createGuardedController(FIDString cid, FIDString queryIid, void** object)
    {
        *object = nullptr;
        void* created = nullptr;
        const tresult result = inner->createInstance(cid, FUnknown::iid, &created);
        if (result != kResultOk || created == nullptr)
            return result != kResultOk ? result : kNoInterface;

        auto* framework = static_cast<FUnknown*>(created);
        FUnknown* handed = framework;
        // The guard holds its own references, so the one from createInstance is given back. When
        // the object is no edit controller, wrap gives null and the framework's object is handed
        // on as it is.
        if (auto* guard = morlane::Vst3ControllerGuard::wrap(framework))
        {
            framework->release();
            // The guard inherits FUnknown through several interfaces, so the cast has to name one
            // of them.
            handed = static_cast<Vst::IEditController*>(guard);
        }
        const tresult answer = handed->queryInterface(queryIid, object);
        handed->release();
        return answer;
    }

    template <typename T> tresult give(T* self, void** object)
    {
        addRef();
        *object = self;
        return kResultOk;
    }

    IPluginFactory* inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
    // Aligned for the SDK's comparison, which reads them as two 64-bit words.
    alignas(8) TUID componentClassID = {};
    alignas(8) TUID controllerClassID = {};
    // The IDs above are compared only once these flags are set, so a framework without such a
    // class never takes the guarded path.
    bool hasComponentClass = false;
    bool hasControllerClass = false;
};

Factory* Factory::current = nullptr;
} // namespace

// The VST3 module entry point.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (Factory::current == nullptr)
    {
        // The reference that comes with this pointer passes to the Factory. On null nothing is
        // stored, so a later call tries again.
        IPluginFactory* framework = juceGetPluginFactory();
        if (framework == nullptr)
            return nullptr;
        // The new object's initial count of 1 is the caller's reference. Only later calls need
        // addRef; one more here would have no matching release, and the factory would never be
        // deleted.
        Factory::current = new Factory(framework);
    }
    else
    {
        Factory::current->addRef();
    }
    return Factory::current;
}
