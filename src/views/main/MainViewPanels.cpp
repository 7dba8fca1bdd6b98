// The main view's per-patch panels, each alone in a dialog window of its own.
#include "views/main/MainView.h"

#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "views/main/ViewPictures.h"
#include "views/main/ZRCTRLView.h"
#include "views/main/ZRExpWindowContent.h"
#include "views/main/ZRQuickKnobView.h"
#include "views/settings/DialogSettingWindow.h"

namespace
{
/** The title of a one-panel window: the key, then the shown patch's label and name. */
juce::String panelWindowTitle (const char* key, const PresetModel* patch)
{
    juce::String title = juce::translate (key) + "(";
    if (patch != nullptr)
        title << formatPatchLabel (patch->header.patchIndex) << "  " << readPatchName (patch->header);
    return title + ")";
}
} // namespace

void MainView::openPanelWindow (const char* titleKey, juce::Component* panel, PanelOwnerWindow& owner,
                                float designWidth, float designHeight)
{
    const float s = ConstVar::getInstance()->getUiScale();
    auto* window = new DialogSettingWindow (panelWindowTitle (titleKey, currentPatch), juce::Colour (0xff202123), panel);
    addChildWindow (window);
    owner.setOwnerWindow (window);
    window->centreWithSize (scaledPixels (designWidth, s), scaledPixels (designHeight, s));
    window->setResizable (false, false);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarTextCentred (false);
    window->setTitleBarHeight (scaledPixels (30, s));
    window->setVisible (true);
    window->enterModalState (true);
}

void MainView::openKnobSettingsDialog()
{
    auto* panel = new ZRQuickKnobView();
    openPanelWindow (" Knob Settings ", panel, *panel, 400.0f, 180.0f);
}

void MainView::openCtrlSettingsDialog()
{
    // The CTRL 4 tab stands below the window of 200 high; a window 250 high holds it.
    auto* panel = new ZRCTRLView();
    openPanelWindow (" CTRL Settings ", panel, *panel, 500.0f, panel->getTab (3).isVisible() ? 250.0f : 200.0f);
}

void MainView::openExpSettingsDialog()
{
    auto* panel = new ZRExpWindowContent();
    openPanelWindow (" EXP  Settings ", panel, *panel, 590.0f, 295.0f);
}
