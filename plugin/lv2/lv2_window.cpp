/*
 * Embeds the plug-in's editor in the host's parent window and carries parameter values both ways.
 * Host values come in through portEvent, and changes made inside go out from idle. Both paths
 * compare with portValues, the last value known for each port, so a value does not echo between
 * the two sides.
 */
#include "plugin/lv2/lv2_window.h"

#include "plugin/lv2/lv2_ports.h"

#include <limits>

namespace morlane::lv2
{
Lv2Window::Lv2Window(Lv2PluginInstance& pluginInstance, void* parentWindow, LV2UI_Write_Function write,
                     LV2UI_Controller hostController, const LV2UI_Resize* resize)
    : instance(pluginInstance), processor(pluginInstance.getProcessor()), writePort(write), controller(hostController),
      resizeFeature(resize)
{
    auto& plugin = pluginInstance.getProcessor();
    for (int i = 0; i < kNumParameters; ++i)
    {
        parameters[static_cast<size_t>(i)] = plugin.parameters.getParameter(kParameterTable[static_cast<size_t>(i)].id);
        // NaN equals nothing, itself included, so the first value for each port always counts as
        // new.
        portValues[static_cast<size_t>(i)] = std::numeric_limits<float>::quiet_NaN();
    }

    editor.reset(processor.createEditorIfNeeded());
    // Without an editor the component never reaches the desktop, and widget() gives a null handle.
    if (editor == nullptr)
        return;
    setOpaque(true);
    addAndMakeVisible(*editor);
    setSize(editor->getWidth(), editor->getHeight());
    editor->addComponentListener(this);
    addToDesktop(0, parentWindow);
    setVisible(true);
    tellHostSize();
}

Lv2Window::~Lv2Window()
{
    // The listener goes while the editor still exists, and the processor must forget its active
    // editor before that editor is deleted.
    if (editor != nullptr)
    {
        editor->removeComponentListener(this);
        processor.editorBeingDeleted(editor.get());
        editor.reset();
    }
    removeFromDesktop();
}

LV2UI_Widget Lv2Window::widget() noexcept
{
    return reinterpret_cast<LV2UI_Widget>(getWindowHandle());
}

void Lv2Window::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) noexcept
{
    // The range check has to come before the subtraction: port is unsigned, so one below
    // kFirstParameterPort would wrap to a huge index.
    if (format != 0 || size != sizeof(float) || buffer == nullptr || port < kFirstParameterPort ||
        port >= kEndOfParameterPorts)
        return;
    const auto index = port - kFirstParameterPort;
    const float value = *static_cast<const float*>(buffer);
    if (value == portValues[index])
        return; // nothing new: a value told before, or the one the window wrote
    portValues[index] = value;
    instance.hostToldPort(static_cast<int>(index), value);
}

int Lv2Window::idle()
{
    // Messages run first, so a change they make can still go out in this turn. Returning 0 tells
    // the host the window is still open.
    PluginMessageThread::dispatchPending();
    instance.hostValues().flush();
    writeChangedValues();
    return 0;
}

void Lv2Window::writeChangedValues()
{
    if (writePort == nullptr)
        return;
    auto& writeBack = instance.getPortWriteBack();
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto index = static_cast<size_t>(i);
        if (!writeBack.takeWaiting(i))
            continue;
        auto* parameter = parameters[index];
        // Ports carry plain units, not normalised ones: with a linear range of 0 to 200, 0.25 goes
        // out as 50.
        const float value = parameter->convertFrom0to1(parameter->getValue());
        if (value == portValues[index])
            continue;
        // Noted before the write, so a host that answers from inside writePort finds the value
        // already known.
        portValues[index] = value;
        writeBack.written(i, value);
        writePort(controller, parameterPort(i), sizeof(float), 0, &value);
    }
}

void Lv2Window::componentMovedOrResized(juce::Component&, bool, bool resized)
{
    if (resized && editor != nullptr)
    {
        setSize(editor->getWidth(), editor->getHeight());
        tellHostSize();
    }
}

void Lv2Window::tellHostSize()
{
    if (resizeFeature != nullptr && resizeFeature->ui_resize != nullptr)
        resizeFeature->ui_resize(resizeFeature->handle, getWidth(), getHeight());
}
} // namespace morlane::lv2
