#pragma once

// A settings page in a window of its own, with the editor's link and patch manager against
// the virtual unit: the unit's state is read as the editor reads it, the page is refilled by
// the manager's pushes, menus and boxes are answered through the seams, and what reached the
// unit is read back record by record.

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "model/ModelTestSupport.h"
#include "model/PresetManager.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace settings_page_test
{
namespace vr = virtual_unit;

struct PageWindow : juce::DocumentWindow
{
    PageWindow (const juce::String& title, juce::Component& page)
        : juce::DocumentWindow (title, juce::Colour (0xff282b2f), juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&page, true);
        setVisible (true);
    }
    void closeButtonPressed() override {}
};

/** A popup menu as it was offered: its items in order and the ticked one's id (0: none). */
struct ShownMenu
{
    juce::StringArray texts;
    juce::Array<int> ids;
    int tickedId = 0;
};

class SettingsPageRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConstVar::getInstance()->setUiScale (1.0f);
        manager = model_tests::freshPresetManager();
        vr::plugRecords (rig.unit, records);
        ASSERT_TRUE (rig.connect());
        ASSERT_TRUE (rig.settle());
        rig.pumpAll();
        rig.unit.clearLogs();
        manager->changed = 0;
        setPopupMenuResponder ([this] (const PopupMenuRequest& r) { return answerMenu (r); });
        setAlertResponder ([this] (const AlertRequest& r)
        {
            alerts.add (r.title);
            return alertAnswer;
        });
    }

    void TearDown() override
    {
        closePage();
        setPopupMenuResponder ({});
        setAlertResponder ({});
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        ZRMIDIDeviceManager::getInstance()->setDeviceVariant (2);
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
    }

    virtual void closePage() = 0;

    /** Changes the unit's state under its lock. */
    void onUnit (const std::function<void (vr::UnitRecords&)>& change)
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        change (records);
    }

    /** The editor reads the unit's global state; nothing of it counts as sent. */
    void readUnit()
    {
        manager->requestGlobalSettings();
        rig.pumpAll();
        ASSERT_TRUE (rig.settle());
        rig.unit.clearLogs();
        manager->changed = 0;
    }

    /** One tick of the manager's refill timer with its changed flag set. */
    void push()
    {
        manager->changed = 1;
        manager->timerCallback (PresetManager::pushTimerId);
    }

    /** The unit reports a setting changed on it; the manager takes it and pushes. */
    void unitChanges (int selector, int value)
    {
        vr::report (rig.unit, records.changeSetting (selector, value));
        ASSERT_TRUE (rig.settle());
        manager->timerCallback (PresetManager::pushTimerId);
    }

    /** The records that reached the unit since the last call: "1008 sel value" for system
        parameters, "100F mode field value" for footswitch functions, the type otherwise. */
    std::vector<std::string> sent()
    {
        rig.pumpAll();
        std::vector<std::string> out;
        for (auto& m : rig.unit.receivedMessages())
            for (size_t at = 0; at + 4 <= m.bytes.size();)
            {
                const auto* p = m.bytes.data() + at;
                const int type = vr::get16 (p), length = vr::get16 (p + 2);
                auto text = juce::String::toHexString (type).toUpperCase();
                if (type == 0x1008)
                    text << " " << vr::get16 (p + 4) << " " << vr::get16 (p + 6);
                else if (type == 0x100F)
                    text << " " << vr::get16 (p + 4) << " " << (int) p[6] << " " << (int) p[7];
                out.push_back (text.toStdString());
                at += 4 + (size_t) length;
            }
        rig.unit.clearLogs();
        return out;
    }

    /** Clicks the button as the user does (the click arrives as a message) and returns when
        it has been handled. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        EXPECT_TRUE (rig.waitFor ([done] { return done->load(); }, 20000));
    }

    /** The next menus are answered with the first enabled item of that text ("" dismisses). */
    void pick (const juce::String& text) { menuChoice = text; }

    int answerMenu (const PopupMenuRequest& r)
    {
        ShownMenu shown;
        for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next();)
        {
            const auto& item = it.getItem();
            shown.texts.add (item.text);
            shown.ids.add (item.itemID);
            if (item.isTicked)
                shown.tickedId = item.itemID;
        }
        menus.push_back (shown);
        return menuChoice.isEmpty() ? 0 : findMenuItemId (r.menu, menuChoice);
    }

    testing_support::ScopedTempHome home;
    vr::UnitRecords records;
    link_test::LinkRig rig;
    PresetManager* manager = nullptr;
    juce::String menuChoice;
    std::vector<ShownMenu> menus;
    juce::StringArray alerts;
    int alertAnswer = 0;
};
} // namespace settings_page_test
