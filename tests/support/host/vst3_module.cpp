/*
 * Opens a bundle's module directly with dlopen, obtains its plug-in factory and lists the classes
 * it offers. The constructor stops at the first failure and leaves the reason in problem. The
 * destructor undoes only the steps that succeeded, and classes returns an empty list when there is
 * no factory.
 */
#include "support/host/vst3_module.h"

#include "support/host/bundle_under_test.h"

#include <dlfcn.h>

namespace host
{
Vst3Module::Vst3Module(const juce::File& bundle)
{
    const juce::File binary = moduleBinaryOf(bundle);
    // RTLD_NOW makes unresolved functions fail here, where dlerror can explain them, and
    // RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded later.
    handle = dlopen(binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        problem = "cannot open " + binary.getFullPathName() + ": " + juce::String(dlerror());
        return;
    }

    using EntryFunction = bool (*)(void*);
    using FactoryFunction = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(handle, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        problem = "the module lacks ModuleEntry or GetPluginFactory";
        return;
    }
    // The module must be entered before its factory is requested; entered also decides whether the
    // destructor calls ModuleExit.
    entered = entry(handle);
    if (!entered)
    {
        problem = "ModuleEntry failed";
        return;
    }
    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        problem = "GetPluginFactory returned nothing";
}

Vst3Module::~Vst3Module()
{
    // The factory's code lives in the module, so it is released before ModuleExit, and the library
    // is closed last.
    if (pluginFactory != nullptr)
        pluginFactory->release();
    if (entered)
        if (auto exitFunction = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
            exitFunction();
    if (handle != nullptr)
        dlclose(handle);
}

std::string Vst3Module::hexOf(const Steinberg::TUID id)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        // Where char is signed, the byte 0xAB reads as -85 and shifting it would give the index
        // -6. As unsigned it is 171, giving digits 10 and 11, "AB".
        const auto byte = static_cast<unsigned char>(id[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::vector<Vst3Module::ClassInfo> Vst3Module::classes() const
{
    std::vector<ClassInfo> result;
    if (pluginFactory == nullptr)
        return result;

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // factory2 stays null if the factory lacks this newer interface; the entries then carry only
    // ID, cardinality, category and name.
    pluginFactory->queryInterface(Steinberg::IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));

    for (Steinberg::int32 i = 0; i < pluginFactory->countClasses(); ++i)
    {
        ClassInfo info;
        if (factory2 != nullptr)
        {
            Steinberg::PClassInfo2 raw;
            // An unreadable class is skipped, so positions in the result can differ from factory
            // indices.
            if (factory2->getClassInfo2(i, &raw) != Steinberg::kResultOk)
                continue;
            info.classID = hexOf(raw.cid);
            info.cardinality = raw.cardinality;
            info.category = raw.category;
            info.name = raw.name;
            info.classFlags = raw.classFlags;
            info.subCategories = raw.subCategories;
            info.vendor = raw.vendor;
            info.version = raw.version;
            info.sdkVersion = raw.sdkVersion;
        }
        else
        {
            Steinberg::PClassInfo raw;
            if (pluginFactory->getClassInfo(i, &raw) != Steinberg::kResultOk)
                continue;
            info.classID = hexOf(raw.cid);
            info.cardinality = raw.cardinality;
            info.category = raw.category;
            info.name = raw.name;
        }
        result.push_back(info);
    }

    // queryInterface added a reference of its own, separate from the one the destructor releases.
    if (factory2 != nullptr)
        factory2->release();
    return result;
}
} // namespace host
