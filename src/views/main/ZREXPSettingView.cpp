/*
 * Hosts four per-patch settings panels behind a column of radio-grouped tabs, with one panel
 * visible at a time. The view owns the tabs and the panels in Tab enum order, which lets the typed
 * getters cast by index. It passes its owner window down to every panel. As a manager listener, it
 * retitles that window with the current patch's label and name whenever the patch changes.
 */
#include "views/main/ZREXPSettingView.h"

#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "views/main/ZRCTRLView.h"
#include "views/main/ZRExpWindowContent.h"
#include "views/main/ZRFXLOOPView.h"
#include "views/main/ZRQuickKnobView.h"
#include "views/settings/DialogSettingWindow.h"

ZREXPSettingView::ZREXPSettingView()
{
    const char* const texts[numTabs] = { "CTRL Setting", "EXP Setting", "Quick Access Para", "FX Loop" };
    for (int i = 0; i < numTabs; ++i)
    {
        // Each tab shows the same translated text whether it is selected or not; only its colours
        // change.
        auto tab = std::make_unique<ZRTabButton> (juce::Colour (0xff232425), juce::Colour (0xff181817));
        tab->normalText = tab->selectedText = juce::translate (texts[i]);
        tab->setButtonText (tab->normalText);
        tab->markerColour = juce::Colour (0xff306de6);
        tab->selectedTextColour = juce::Colour (0xffdae4f6);
        tab->normalTextColour = juce::Colour (0xff8e949f);
        tab->fontSize = 13;
        tab->setRadioGroupId (34567);
        tab->addListener (this);
        addAndMakeVisible (*tab);
        tabs[i] = std::move (tab);
    }

    panels[ctrlTab] = std::make_unique<ZRCTRLView>();
    panels[expTab] = std::make_unique<ZRExpWindowContent>();
    panels[knobTab] = std::make_unique<ZRQuickKnobView>();
    panels[fxLoopTab] = std::make_unique<ZRFXLOOPView>();
    // The panels are added hidden; showTab below makes the first one visible.
    for (int i = 0; i < numTabs; ++i)
        addChildComponent (*panels[i]);

    auto* manager = PresetManager::getInstance();
    manager->changed = 1;
    manager->addUpdateUIListener (this);
    showTab (0);
}

ZREXPSettingView::~ZREXPSettingView()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    for (auto& tab : tabs)
        tab.reset();
    for (auto& panel : panels)
        panel.reset();
}

// Each static_cast holds only because the constructor stores that panel type at that Tab index.
ZRCTRLView& ZREXPSettingView::getCtrlView()          { return static_cast<ZRCTRLView&> (*panels[ctrlTab]); }
ZRExpWindowContent& ZREXPSettingView::getExpView()   { return static_cast<ZRExpWindowContent&> (*panels[expTab]); }
ZRQuickKnobView& ZREXPSettingView::getKnobView()     { return static_cast<ZRQuickKnobView&> (*panels[knobTab]); }
ZRFXLOOPView& ZREXPSettingView::getFxLoopView()      { return static_cast<ZRFXLOOPView&> (*panels[fxLoopTab]); }

void ZREXPSettingView::setOwnerWindow (juce::Component* window)
{
    // Kept as a SafePointer, so presetChanged finds null rather than a dangling window once the
    // window is deleted.
    ownerWindow = window;
    getCtrlView().setOwnerWindow (window);
    getExpView().setOwnerWindow (window);
    getKnobView().setOwnerWindow (window);
    getFxLoopView().setOwnerWindow (window);
}

void ZREXPSettingView::showTab (int index)
{
    currentTab = index;
    selectTab (index);
    for (int i = 0; i < numTabs; ++i)
        panels[i]->setVisible (i == index);
}

void ZREXPSettingView::selectTab (int index)
{
    for (int i = 0; i < numTabs; ++i)
    {
        tabs[i]->selected = i == index;
        tabs[i]->setToggleState (i == index, juce::dontSendNotification);
        tabs[i]->repaint();
    }
}

void ZREXPSettingView::buttonClicked (juce::Button* button)
{
    int position = -1;
    for (int i = 0; i < numTabs; ++i)
        if (tabs[i].get() == button)
            position = i;
    // A click on the current tab, or on a button that is not one of the tabs, changes nothing.
    if (position < 0 || position == currentTab)
        return;
    currentTab = position;
    for (int i = 0; i < numTabs; ++i)
        panels[i]->setVisible (i == position);
    selectTab (position);
}

void ZREXPSettingView::presetChanged (PresetModel* patch)
{
    // Only a DialogSettingWindow is retitled; any other owner, or none, leaves the title alone.
    auto* window = dynamic_cast<DialogSettingWindow*> (ownerWindow.getComponent());
    if (window == nullptr || patch == nullptr)
        return;
    window->setName (juce::translate ("  CTRL/EXP  Settings                     ")
                     + formatPatchLabel (patch->header.patchIndex) + "  " + readPatchName (patch->header));
}

void ZREXPSettingView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff181817));
    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Path edge;
    // Strokes the left, bottom and right edges and leaves the top open.
    edge.startNewSubPath (0.0f, 0.0f);
    edge.lineTo (0.0f, h);
    edge.lineTo (w, h);
    edge.lineTo (w, 0.0f);
    g.setColour (juce::Colour (0xffebbc19));
    g.strokePath (edge, juce::PathStrokeType (2.0f));
}

void ZREXPSettingView::resized()
{
    const float s = ConstVar::getInstance()->getUiScale();
    const auto px = [s] (float v) { return (int) (v * s); };
    for (auto& panel : panels)
        panel->setBounds (px (150), px (10), px (640), px (386));
    for (int i = 0; i < numTabs; ++i)
        tabs[i]->setBounds (px (20), (int) (36.0f * s * (float) i + 40.0f * s), px (120), px (28));
}
