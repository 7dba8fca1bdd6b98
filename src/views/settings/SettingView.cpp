/*
 * Builds the seven settings pages in the order of the Page enum and owns them in an OwnedArray.
 * Every page covers the frame's whole area, and showPage makes one of them visible by its index.
 * The firmware page is found by its slot when it is given the update callback.
 */
#include "views/settings/SettingView.h"

#include "model/PresetManager.h"
#include "views/settings/AboutSettings.h"
#include "views/settings/ExternalSettings.h"
#include "views/settings/FSSettings.h"
#include "views/settings/GeneralSettingContent.h"
#include "views/settings/GlobalEQ.h"
#include "views/settings/MIDISettings.h"
#include "views/settings/UpdateFirmwareContent.h"

SettingView::SettingView()
{
    // The order must match the Page enum, because setFirmwareUpdateCallback looks for
    // UpdateFirmwareContent at slot firmwarePage, which is 4.
    juce::Component* made[numPages] = { new GeneralSettingContent (*this), new GlobalEQ(), new MIDISettings(),
                                        new FSSettings(), new UpdateFirmwareContent(), new AboutSettings(),
                                        new ExternalSettings() };
    for (auto* page : made)
    {
        addAndMakeVisible (page);
        // addAndMakeVisible shows the page, so it is hidden again at once; every page then stays
        // hidden until showPage picks one.
        page->setVisible (false);
        pages.add (page);
    }
    // The next push of the manager fills every page that registered itself.
    PresetManager::getInstance()->changed = 1;
}

SettingView::~SettingView()
{
    // The pages go first, while the frame they may point at still exists.
    pages.clear();
}

void SettingView::showPage (int index)
{
    pageIndex = index;
    for (int i = 0; i < pages.size(); ++i)
        pages.getUnchecked (i)->setVisible (i == index);
}

void SettingView::setFirmwareUpdateCallback (std::function<void()> callback)
{
    // The OwnedArray index gives null out of range, and the cast gives null for a page of another
    // type; in either case the callback is dropped.
    if (auto* page = dynamic_cast<UpdateFirmwareContent*> (pages[firmwarePage]))
        page->onFirmwareUpdate = std::move (callback);
}

void SettingView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff181817));
}

void SettingView::resized()
{
    for (auto* page : pages)
        page->setBounds (getLocalBounds());
}
