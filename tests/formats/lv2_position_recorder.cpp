// A stand-in LV2 effect that records what a host tells on its control port: every atom
// object, with the run it arrived in, in the text form the headless host replays
// (lv2_host.cpp --replay; the recordings are in tests/formats/positions). It passes its
// audio through unchanged. Load it in a host, play, and the host's messages end up in the
// file named by PULSANE_POSITION_RECORD (default /tmp/pulsane-position-record.txt):
//
//   rate 48000
//   run 512 *93                   93 runs of 512 samples in a row, all alike
//   run 512                       one run, then the messages that came with it
//   event 0 time:Position frame=Long:0 speed=Float:1 bar=Long:0 ...
//
// "event" gives the message's offset in the run, its type, then every property: the time
// properties by their short names, others by their URIs, each value with its atom type.
// Equal runs in a row (the same length and messages) are written once. A tool for recording
// fixtures by hand, never installed: it writes its file from the audio thread.

// The atom headers' inline functions trip warnings our code is held to.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const kUri = "https://morlane.example/test/position-recorder";

struct Recorder
{
    const LV2_URID_Map* map = nullptr;
    const LV2_URID_Unmap* unmap = nullptr;
    const float* in[2] = {};
    float* out[2] = {};
    const LV2_Atom_Sequence* control = nullptr;
    std::FILE* file = nullptr;
    // Equal runs in a row (same length, same messages) not written yet.
    std::uint32_t pendingLength = 0;
    std::string pendingMessages;
    std::uint64_t pendingRuns = 0;

    LV2_URID urid(const char* uri) const { return map->map(map->handle, uri); }

    std::string name(LV2_URID id) const
    {
        const char* uri = unmap != nullptr ? unmap->unmap(unmap->handle, id) : nullptr;
        if (uri == nullptr)
            return "urid:" + std::to_string(id);
        std::string text = uri;
        for (const auto& [prefix, shortName] : {std::pair<const char*, const char*>{LV2_ATOM_PREFIX, "atom:"},
                                                {"http://lv2plug.in/ns/ext/time#", "time:"},
                                                {"http://lv2plug.in/ns/ext/patch#", "patch:"}})
            if (text.rfind(prefix, 0) == 0)
                return shortName + text.substr(std::strlen(prefix));
        return text;
    }

    std::string value(const LV2_Atom* atom) const
    {
        char number[64] = "?";
        if (atom->type == urid(LV2_ATOM__Float))
            std::snprintf(number, sizeof number, "Float:%.9g",
                          static_cast<double>(reinterpret_cast<const LV2_Atom_Float*>(atom)->body));
        else if (atom->type == urid(LV2_ATOM__Double))
            std::snprintf(number, sizeof number, "Double:%.17g", reinterpret_cast<const LV2_Atom_Double*>(atom)->body);
        else if (atom->type == urid(LV2_ATOM__Int))
            std::snprintf(number, sizeof number, "Int:%" PRId32, reinterpret_cast<const LV2_Atom_Int*>(atom)->body);
        else if (atom->type == urid(LV2_ATOM__Long))
            std::snprintf(number, sizeof number, "Long:%" PRId64, reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
        else if (atom->type == urid(LV2_ATOM__Bool))
            std::snprintf(number, sizeof number, "Bool:%" PRId32, reinterpret_cast<const LV2_Atom_Bool*>(atom)->body);
        else if (atom->type == urid(LV2_ATOM__URID))
            return "URID:" + name(reinterpret_cast<const LV2_Atom_URID*>(atom)->body);
        else
            return name(atom->type) + ":(" + std::to_string(atom->size) + " bytes)";
        return number;
    }

    // The messages of one run as text, one "event" line each.
    std::string messages() const
    {
        std::string text;
        if (control == nullptr)
            return text;
        for (const auto* event = lv2_atom_sequence_begin(&control->body);
             !lv2_atom_sequence_is_end(&control->body, control->atom.size, event);
             event = lv2_atom_sequence_next(event))
        {
            if (event->body.type != urid(LV2_ATOM__Object) && event->body.type != urid(LV2_ATOM__Blank))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            text.append("event ").append(std::to_string(event->time.frames)).append(" ");
            text.append(name(object->body.otype));
            for (auto* property = lv2_atom_object_begin(&object->body);
                 !lv2_atom_object_is_end(&object->body, object->atom.size, property);
                 property = lv2_atom_object_next(property))
            {
                // The time properties by their short names, others by their URIs.
                const std::string key = name(property->key);
                text.append(" ").append(key, key.rfind("time:", 0) == 0 ? 5 : 0).append("=");
                text.append(value(&property->value));
            }
            text += "\n";
        }
        return text;
    }

    void writePending()
    {
        if (pendingRuns == 0)
            return;
        std::fprintf(file, "run %" PRIu32, pendingLength);
        if (pendingRuns > 1)
            std::fprintf(file, " *%" PRIu64, pendingRuns);
        std::fprintf(file, "\n%s", pendingMessages.c_str());
        std::fflush(file);
        pendingRuns = 0;
    }

    void run(std::uint32_t samples)
    {
        for (int c = 0; c < 2; ++c)
            if (in[c] != nullptr && out[c] != nullptr && in[c] != out[c])
                std::memcpy(out[c], in[c], samples * sizeof(float));
        if (file == nullptr)
            return;
        std::string text = messages();
        if (pendingRuns > 0 && (samples != pendingLength || text != pendingMessages))
            writePending();
        pendingLength = samples;
        pendingMessages = std::move(text);
        // Written out now and then, so a host that is killed leaves a usable file.
        if (++pendingRuns == 1000)
            writePending();
    }
};

const LV2_Descriptor descriptor{
    kUri,
    [](const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) -> LV2_Handle
    {
        auto* recorder = new Recorder;
        for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        {
            if (std::strcmp((*feature)->URI, LV2_URID__map) == 0)
                recorder->map = static_cast<const LV2_URID_Map*>((*feature)->data);
            if (std::strcmp((*feature)->URI, LV2_URID__unmap) == 0)
                recorder->unmap = static_cast<const LV2_URID_Unmap*>((*feature)->data);
        }
        if (recorder->map == nullptr)
        {
            delete recorder;
            return nullptr;
        }
        const char* path = std::getenv("PULSANE_POSITION_RECORD");
        recorder->file = std::fopen(path != nullptr ? path : "/tmp/pulsane-position-record.txt", "a");
        if (recorder->file != nullptr)
        {
            std::fprintf(recorder->file, "rate %.0f\n", rate);
            std::fflush(recorder->file);
        }
        return recorder;
    },
    [](LV2_Handle handle, uint32_t port, void* data)
    {
        auto& recorder = *static_cast<Recorder*>(handle);
        if (port < 2)
            recorder.in[port] = static_cast<const float*>(data);
        else if (port < 4)
            recorder.out[port - 2] = static_cast<float*>(data);
        else if (port == 4)
            recorder.control = static_cast<const LV2_Atom_Sequence*>(data);
    },
    nullptr,
    [](LV2_Handle handle, uint32_t samples) { static_cast<Recorder*>(handle)->run(samples); },
    nullptr,
    [](LV2_Handle handle)
    {
        auto* recorder = static_cast<Recorder*>(handle);
        if (recorder->file != nullptr)
        {
            recorder->writePending();
            std::fclose(recorder->file);
        }
        delete recorder;
    },
    [](const char*) -> const void* { return nullptr; }};
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
