#pragma once

// A settings page against the virtual unit without the rest of the editor: the patch manager on
// a live link, a window to show the page in, the records the unit received, and popup menus
// answered by the text of the item to choose.

#include "controls/MenuChoice.h"
#include "harness/Harness.h"
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "model/ConstVar.h"
#include "model/ModelTestSupport.h"
#include "model/PresetManager.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace settings_page_test
{
namespace vr = virtual_unit;

/** One record the unit received: its type and its first two words. */
struct Sent
{
    int type = 0, first = 0, second = 0;
    bool operator== (const Sent& o) const { return type == o.type && first == o.first && second == o.second; }
};

inline std::ostream& operator<< (std::ostream& os, const Sent& r)
{
    return os << "{0x" << std::hex << r.type << std::dec << " " << r.first << " 0x" << std::hex << r.second << std::dec << "}";
}

/** A SystemParamRecord {selector, 16-bit value}. */
inline Sent param (int selector, int value) { return { 0x1008, selector, value & 0xffff }; }
/** A TempoRecord {tempo, on flag in the low byte of the second word}. */
inline Sent tempoRecord (int tempo, int on) { return { 0x1016, tempo, on }; }

/** Clicks a button as the user would and lets the click's message be handled. */
inline void clickNow (juce::Button& button)
{
    button.triggerClick();
    testing_support::runFor (20);
}

/** One item of a shown popup menu. */
struct ShownItem
{
    int id = 0;
    juce::String text;
    bool ticked = false;
};

/** Answers every popup menu with the item of the given text (0 when empty or absent) and
    keeps the items of the last menu shown. */
struct MenuAnswer
{
    MenuAnswer()
    {
        setPopupMenuResponder ([this] (const PopupMenuRequest& r)
        {
            ++shown;
            items.clear();
            for (juce::PopupMenu::MenuItemIterator it (r.menu, false); it.next();)
            {
                const auto& item = it.getItem();
                items.push_back ({ item.itemID, item.text, item.isTicked });
            }
            return choice.isEmpty() ? 0 : findMenuItemId (r.menu, choice);
        });
    }
    ~MenuAnswer() { setPopupMenuResponder ({}); }

    /** The ids of the ticked items. */
    std::vector<int> ticked() const
    {
        std::vector<int> out;
        for (auto& i : items)
            if (i.ticked)
                out.push_back (i.id);
        return out;
    }

    juce::String choice;
    int shown = 0;
    std::vector<ShownItem> items;
};

/** Shows a page in a plain window of its own. */
struct PageWindow : juce::DocumentWindow
{
    explicit PageWindow (juce::Component& page)
        : juce::DocumentWindow ("Settings", juce::Colour (0xff282b2f), juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&page, true);
        setVisible (true);
    }
    void closeButtonPressed() override {}
};

/** The fixture: a fresh manager linked to the virtual unit, its push timer stopped. */
struct SettingsPageTest : ::testing::Test
{
    void SetUp() override
    {
        ConstVar::getInstance()->setUiScale (1.0f);
        manager = model_tests::freshPresetManager();
        vr::plugRecords (rig.unit, records);
        ASSERT_TRUE (rig.connect());
        ASSERT_TRUE (rig.settle());
        sent();
        manager->changed = 0;
    }

    void TearDown() override
    {
        window.reset();
        page.reset();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
        ConstVar::getInstance()->setUiScale (1.0f);
    }

    /** Shows a page built by the caller at the given size. */
    void show (std::unique_ptr<juce::Component> built, int width, int height)
    {
        window.reset();
        page = std::move (built);
        page->setSize (width, height);
        window = std::make_unique<PageWindow> (*page);
    }

    /** One tick of the manager's refill timer with its changed flag set. */
    void push()
    {
        manager->changed = 1;
        manager->timerCallback (PresetManager::pushTimerId);
    }

    /** Sends the queue out and returns the records that reached the unit since the last call. */
    std::vector<Sent> sent()
    {
        rig.pumpAll();
        std::vector<Sent> out;
        for (auto& m : rig.unit.receivedMessages())
            for (size_t at = 0; at + 4 <= m.bytes.size();)
            {
                const auto* p = m.bytes.data() + at;
                const int type = vr::get16 (p), length = vr::get16 (p + 2);
                if (length >= 4)
                    out.push_back ({ type, vr::get16 (p + 4), type == 0x1016 ? p[6] : vr::get16 (p + 6) });
                else
                    out.push_back ({ type, 0, 0 });
                at += 4 + (size_t) length;
            }
        rig.unit.clearLogs();
        return out;
    }

    /** A 16-bit word of the unit's own settings record. */
    int unitSetting (int offset)
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        return vr::get16 (records.systemSettings.data() + offset);
    }

    testing_support::ScopedTempHome home;
    vr::UnitRecords records;
    link_test::LinkRig rig;
    PresetManager* manager = nullptr;
    std::unique_ptr<juce::Component> page;
    std::unique_ptr<PageWindow> window;
};
} // namespace settings_page_test
