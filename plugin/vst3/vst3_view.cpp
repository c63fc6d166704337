/*
 * Embeds the processor's editor in a window inside the host's parent window and keeps the
 * editor's, the window's and the host's idea of the size in step. attached() needs the host's
 * frame and run loop, then builds the window and starts the timer; removed() undoes these steps in
 * reverse. A change of the editor's bounds or of the content scale ends in tellHostSize(), which
 * asks the frame for a resize, and the size the host settles on arrives through onSize().
 */
#include "plugin/vst3/vst3_view.h"

#include "plugin/vst3/vst3_controller.h"
#include "ui/editor_info.h"

#include <cstring>

namespace Steinberg
{
// The SDK's headers only declare these interface IDs; without a definition in the program it would
// not link.
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
namespace Linux
{
DEF_CLASS_IID(IRunLoop)
DEF_CLASS_IID(ITimerHandler)
} // namespace Linux
} // namespace Steinberg

namespace morlane
{
using namespace Steinberg;

// The editor, at the top left of the window embedded in the host's parent window.
class Vst3View::Window final : public juce::Component
{
public:
    Window(Vst3View& owner, juce::AudioProcessor& processor) : view(owner), editor(processor.createEditorIfNeeded())
    {
        setOpaque(true);
        editor->setScaleFactor(view.contentScale);
        addAndMakeVisible(*editor);
        fitEditor();
    }

    // The processor has to hear of the editor's end while the editor still exists; the member is
    // destroyed after this body.
    ~Window() override { editor->processor.editorBeingDeleted(editor.get()); }

    // Includes the editor's scale transform: 800 x 500 at a factor of 1.5 gives 1200 x 750.
    juce::Rectangle<int> editorArea() const { return getLocalArea(editor.get(), editor->getLocalBounds()); }
    void fitEditor() { setSize(editorArea().getWidth(), editorArea().getHeight()); }
    void scaleBy(float factor) { editor->setScaleFactor(factor); }

private:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void childBoundsChanged(juce::Component*) override
    {
        fitEditor();
        view.tellHostSize();
    }

    Vst3View& view;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

Vst3View::Vst3View(Vst3Instance& owner, Vst3Controller& editController) : instance(&owner), controller(&editController)
{
}

Vst3View::~Vst3View()
{
    if (window != nullptr)
        removed();
}

tresult PLUGIN_API Vst3View::attached(void* parent, FIDString type)
{
    // Comes out null when the host has set no frame or its frame offers no run loop. Attaching is
    // then refused, since nothing would drive onTimer().
    FUnknownPtr<Linux::IRunLoop> hostLoop(plugFrame);
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || window != nullptr || hostLoop == nullptr)
        return kResultFalse;
    runLoop = hostLoop;
    // Has to outlive the window: made before it here and released after it in removed().
    hostRunsMessages = std::make_unique<PluginMessageThread::HostRunsMessages>(*messages);
    window = std::make_unique<Window>(*this, instance->processor());
    window->addToDesktop(0, parent);
    window->setVisible(true);
    runLoop->registerTimer(this, kTickMilliseconds);
    CPluginView::attached(parent, type);
    tellHostSize();
    return kResultTrue;
}

tresult PLUGIN_API Vst3View::removed()
{
    if (runLoop != nullptr)
        runLoop->unregisterTimer(this);
    runLoop = nullptr;
    window.reset();
    hostRunsMessages.reset();
    return CPluginView::removed();
}

void PLUGIN_API Vst3View::onTimer()
{
    PluginMessageThread::dispatchPending();
    instance->hostValues().flush();
}

ViewRect Vst3View::wantedSize()
{
    if (window != nullptr)
        return {0, 0, window->editorArea().getWidth(), window->editorArea().getHeight()};
    Morlane_EditorInfo design;
    design.scale = readEditorScale(instance->processor().preferenceManager, design);
    return {0, 0, juce::roundToInt(static_cast<float>(design.scaledWidth()) * contentScale),
            juce::roundToInt(static_cast<float>(design.scaledHeight()) * contentScale)};
}

tresult PLUGIN_API Vst3View::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    *size = wantedSize();
    return kResultTrue;
}

tresult PLUGIN_API Vst3View::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    // Stored before the window is resized, so tellHostSize() compares with the newest size. The
    // editor keeps its own size; any surplus area of the window is painted black.
    rect = *newSize;
    if (window != nullptr)
        window->setSize(rect.getWidth(), rect.getHeight());
    return kResultTrue;
}

tresult PLUGIN_API Vst3View::checkSizeConstraint(ViewRect* rectToCheck)
{
    if (rectToCheck == nullptr)
        return kInvalidArgument;
    const auto wanted = wantedSize();
    // The host cannot choose another size; only its origin is kept. With left at 10 and a wanted
    // width of 800, right becomes 810.
    rectToCheck->right = rectToCheck->left + wanted.getWidth();
    rectToCheck->bottom = rectToCheck->top + wanted.getHeight();
    return kResultTrue;
}

tresult PLUGIN_API Vst3View::setContentScaleFactor(ScaleFactor factor)
{
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f))
        return kResultFalse;
    // Kept even without a window: wantedSize() and the next Window start from it.
    contentScale = factor;
    if (window != nullptr)
    {
        window->scaleBy(factor);
        window->fitEditor();
        tellHostSize();
    }
    return kResultTrue;
}

void Vst3View::tellHostSize()
{
    // The comparison stops a loop: once onSize() has stored the wanted size, further calls ask for
    // nothing.
    auto wanted = wantedSize();
    if (plugFrame != nullptr && (wanted.getWidth() != rect.getWidth() || wanted.getHeight() != rect.getHeight()))
        plugFrame->resizeView(this, &wanted);
}
} // namespace morlane
