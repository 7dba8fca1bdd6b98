#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The settings window's page frame: builds all seven pages at once, gives each the whole
    area and shows only the chosen one. */
class SettingView : public juce::Component
{
public:
    static constexpr int numPages = 7;
    enum Page { generalPage = 0, globalEqPage, midiPage, footswitchPage, firmwarePage, aboutPage, externalPage };

    SettingView();
    ~SettingView() override;

    /** Shows page i exactly when i equals the index; an index outside 0..6 hides every page. */
    void showPage (int index);
    /** Gives the firmware page the callback it runs to start an update. */
    void setFirmwareUpdateCallback (std::function<void()> callback);

    int getPageIndex() const { return pageIndex; }
    juce::Component* getPage (int index) const { return pages[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int pageIndex = 0;
    juce::OwnedArray<juce::Component> pages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingView)
};
