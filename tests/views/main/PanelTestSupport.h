#pragma once

// The per-patch panels opened from the main view over the virtual unit, and the fixtures
// their tests share.

#include "app/ScopedResourceCopy.h"
#include "controls/MenuChoice.h"
#include "views/main/MainViewTestSupport.h"
#include "views/settings/DialogSettingWindow.h"

namespace panel_test
{
using main_view_test::awaitRecords;
using main_view_test::clearReceived;
using main_view_test::receivedRecords;
using main_view_test::showMainView;
using main_view_test::unitReports;

/** Answers every popup menu while it lives. */
struct ScopedMenuAnswer
{
    explicit ScopedMenuAnswer (PopupMenuResponder responder) { setPopupMenuResponder (std::move (responder)); }
    ~ScopedMenuAnswer() { setPopupMenuResponder ({}); }
};

inline PresetModel& editBuffer()
{
    return *PresetManager::getInstance()->getEditBuffer();
}

/** A record as the unit receives it, in receivedRecords' form. */
template <typename Record>
juce::String hexOf (const Record& record)
{
    const auto bytes = recordBytes (record);
    return juce::String::toHexString (bytes.getRawDataPointer(), bytes.size()).toUpperCase();
}

/** The dialog window on top of the modal stack, or null. */
inline DialogSettingWindow* topDialog()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<DialogSettingWindow*> (modal->getModalComponent (i)))
            return window;
    return nullptr;
}

/** Clicks a toolbar button of the main view and returns the panel of the window it opens. */
template <typename Panel>
Panel* openPanel (MainView& view, juce::Button& button)
{
    view.buttonClicked (&button);
    testing_support::runFor (50);
    auto* window = topDialog();
    return window != nullptr ? dynamic_cast<Panel*> (window->getContentComponent()) : nullptr;
}

/** A mouse event on the component at the point, the left button held when pressed. */
inline juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> at, bool pressed)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             pressed ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, 1, false);
}

/** Lets the patch manager push the edit buffer to the views once. */
inline void pushEditBuffer (app_test::AppRig& rig)
{
    auto* manager = PresetManager::getInstance();
    manager->changed = 1;
    rig.waitFor ([manager] { return manager->changed == 0; }, 3000);
    testing_support::runFor (50);
}

/** Module codes of the installed catalogue the fixtures use. */
constexpr uint32_t digitalDelayCode = 9437185;   // DLY: Time (synced by Sync), Sync, Feedback, Mix, Low Cut, High Cut, Trail
constexpr uint32_t ringModulatorCode = 8388626;  // MOD: Rate, Depth, Frequency, Mix
constexpr uint32_t cleanBoostCode = 1048577;     // FX1: Boost, Bass, Treble, Bright
constexpr uint32_t missingCode = 0x0077ABCD;     // in no list

/** The installed resources with one more FX1 algorithm, "Wide Fixture": thirteen knobs "P0" to
    "P12" (0 to 100) of which number 11 is named "low CUT". Build it before the rig. */
class FixtureCatalogue : public app_test::ScopedResourceCopy
{
public:
    static constexpr uint32_t wideCode = 1048703;

    FixtureCatalogue()
    {
        juce::String algorithm ("    <Algorithm Module=\"FX1\" Name=\"Wide Fixture\" Index=\"90\" Code=\"1048703\">\n");
        for (int i = 0; i < 13; ++i)
            algorithm << "      <Knob Name=\"" << (i == 11 ? juce::String ("low CUT") : "P" + juce::String (i))
                      << "\" valueType=\"0\" default=\"0\" Dmax=\"100\" Dmin=\"0\" step=\"1\" idx=\"" << i
                      << "\" ID=\"" << i << "\"/>\n";
        algorithm << "    </Algorithm>\n";
        const auto catalogue = file ("algorithm.xml");
        auto text = catalogue.loadFileAsString();
        const int end = text.indexOf ("  </Module>");   // the end of FX1, the first module
        catalogue.replaceWithText (text.substring (0, end) + algorithm + text.substring (end));
    }
};
} // namespace panel_test
