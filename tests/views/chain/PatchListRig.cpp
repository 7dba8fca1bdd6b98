/*
 * Builds a test fixture that joins a fresh patch manager to the virtual unit's record layer over a
 * link rig, gives every stored patch the same name on both sides, and puts a PresetView on top.
 * The constructor installs alert and popup-menu responders that record each request and answer
 * from the alertAnswers and menuPicks queues, so tests fill those queues before they trigger a
 * dialog. unitLog decodes what the unit received since its previous call and then clears the
 * unit's logs. The constructor ends by calling it, which drops the setup traffic.
 */
#include "views/chain/PatchListRig.h"

#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ModelTestSupport.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vr = virtual_unit;

namespace patch_list_test
{
// Pads the location to three digits behind a P, so location 7 becomes "P007" and 197 becomes
// "P197".
juce::String startName (int location)
{
    return "P" + juce::String (location).paddedLeft ('0', 3);
}

namespace
{
// Zeroes all 16 bytes first, so shorter names are NUL-padded. It then copies at most 16 UTF-8
// bytes, so a name of 16 bytes or more is cut there and has no terminator.
void writeName (uint8_t* field, const juce::String& name)
{
    std::memset (field, 0, 16);
    std::memcpy (field, name.toRawUTF8(), (size_t) juce::jmin (16, (int) name.getNumBytesAsUTF8()));
}

// Reads at most 16 characters and stops at the first NUL, so it reverses writeName for short ASCII
// names such as "P012".
juce::String readName (const uint8_t* field)
{
    return juce::String (juce::CharPointer_UTF8 ((const char*) field), 16);
}
} // namespace

PatchListRig::PatchListRig (int currentPatch)
{
    // Reset here and again in the destructor, so each rig starts from the same alert state.
    resetAlertThreeButtonsMemory();
    ZRValueTrees::setTraceSink ([] (const juce::String&) {});
    // Every message box is recorded whether or not an answer is queued. A toggle, if one is
    // offered, is set to tickToggle, and an empty queue answers 0.
    setAlertResponder ([this] (const AlertRequest& r)
    {
        alerts.push_back ({ r.title, r.message, r.buttons, r.toggleState != nullptr });
        if (r.toggleState != nullptr)
            *r.toggleState = tickToggle;
        if (alertAnswers.empty())
            return 0;
        const int answer = alertAnswers.front();
        alertAnswers.pop_front();
        return answer;
    });
    // Snapshots each menu's texts, enabled flags and ticks before onMenu runs. The next queued
    // pick is then turned from item text into an item id, and an empty queue answers 0.
    setPopupMenuResponder ([this] (const PopupMenuRequest& r)
    {
        SeenMenu seen;
        for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next();)
        {
            seen.texts.add (it.getItem().text);
            seen.enabled.push_back (it.getItem().isEnabled);
            seen.ticked.push_back (it.getItem().isTicked);
        }
        menus.push_back (seen);
        if (onMenu)
            onMenu (r);
        if (menuPicks.empty())
            return 0;
        const auto pick = menuPicks.front();
        menuPicks.pop_front();
        return findMenuItemId (r.menu, pick);
    });

    manager = model_tests::freshPresetManager();
    vr::plugRecords (rig.unit, records);
    // EXPECT rather than ASSERT: a failed connect or settle is reported, but construction carries
    // on.
    EXPECT_TRUE (rig.connect());
    EXPECT_TRUE (rig.settle());
    rig.pumpAll();

    {
        // The unit records are touched only under their lock. The name field sits 16 bytes into
        // each patch's header payload.
        const std::lock_guard<std::mutex> l (records.getLock());
        for (int i = 0; i < vr::UnitRecords::numPatches; ++i)
            writeName (records.stored[(size_t) i].payload (vr::UnitPatch::header) + 16, startName (i));
    }
    // The editor side gets the same start names and style 0 on every patch, so no style filter
    // matches a patch until a test calls setStyle.
    for (int i = 0; i < getNumPresets(); ++i)
    {
        auto* p = manager->getPatch (i);
        writeName (p->header.name, startName (i));
        p->header.style = 0;
    }
    makeCurrent (currentPatch);

    view = std::make_unique<PresetView> (&toolbarCalls);
    view->setBounds (0, 0, 260, 700);
    // Set before setCurrentPreset, the same order the render test uses when it needs the rows
    // built again.
    manager->listRebuildPending = 1;
    view->setCurrentPreset (manager->getEditBuffer());
    // Discards setup traffic, so a test's first unitLog shows only what the test caused.
    unitLog();
}

PatchListRig::~PatchListRig()
{
    // The view is destroyed before the device is closed and the singletons are deleted.
    view.reset();
    setPopupMenuResponder ({});
    resetAlertThreeButtonsMemory();
    ZRValueTrees::setTraceSink ({});
    ZRMIDIDeviceManager::getInstance()->closeDevice();
    PresetManager::deleteInstance();
    SendMsgHander::deleteInstance();
    ReceivedMsgHandle::deleteInstance();
}

// Selects the patch in the unit records, then reports it to the manager as system parameter
// selector 0 with second argument 0, and loads it.
void PatchListRig::makeCurrent (int patch)
{
    records.selectPatch (patch);
    SystemParamRecord r;
    r.selector = 0;
    r.value = (uint16_t) patch;
    manager->setSystemParam (&r, 0);
    manager->loadPatch (patch);
}

void PatchListRig::setStyle (int patch, int style)
{
    manager->getPatch (patch)->header.style = (uint16_t) style;
    // The edit buffer's header is updated too when it carries the same patch index, so both report
    // the new style.
    if (manager->getEditBuffer()->header.patchIndex == patch)
        manager->getEditBuffer()->header.style = (uint16_t) style;
}

// Walks each received message as a chain of records, each holding a 16-bit type, a 16-bit length
// and that many payload bytes. Known types become text built from payload words; for example, a
// 0x2007 record with words 3 and 7 yields "move 3 7". Other types are skipped.
std::vector<std::string> PatchListRig::unitLog()
{
    rig.pumpAll();
    std::vector<std::string> out;
    for (auto& m : rig.unit.receivedMessages())
    {
        const auto& b = m.bytes;
        for (size_t at = 0; at + 4 <= b.size();)
        {
            const int type = vr::get16 (b.data() + at);
            const int length = vr::get16 (b.data() + at + 2);
            const auto* p = b.data() + at + 4;
            // A record whose length runs past the end of the message ends the walk of that
            // message.
            if (at + 4 + (size_t) length > b.size())
                break;
            const auto w = [&] (int offset) { return std::to_string (vr::get16 (p + offset)); };
            switch (type)
            {
                case 0x2007: out.push_back ("move " + w (0) + " " + w (2)); break;
                case 0x2008: out.push_back ("commit"); break;
                // The first word decides the text: 0 logs "select" with the second word, and any
                // other value logs both words as "sys".
                case 0x1008: out.push_back (vr::get16 (p) == 0 ? "select " + w (2) : "sys " + w (0) + " " + w (2)); break;
                case 0x2003: out.push_back ("save " + w (0)); break;
                case 0x2009: out.push_back ("reset " + w (0)); break;
                case 0x0000: out.push_back ("address " + w (0) + " " + w (2)); break;
                default: break;
            }
            at += 4 + (size_t) length;
        }
    }
    // Clearing the logs makes each call return only what arrived since the previous call.
    rig.unit.clearLogs();
    return out;
}

juce::StringArray PatchListRig::unitNames()
{
    const std::lock_guard<std::mutex> l (records.getLock());
    juce::StringArray names;
    for (int i = 0; i < vr::UnitRecords::numPatches; ++i)
        names.add (readName (records.stored[(size_t) i].payload (vr::UnitPatch::header) + 16));
    return names;
}

juce::StringArray PatchListRig::editorNames()
{
    juce::StringArray names;
    for (int i = 0; i < getNumPresets(); ++i)
        names.add (readPatchName (manager->getPatch (i)->header));
    return names;
}

void PatchListRig::clickRow (int row, juce::ModifierKeys mods)
{
    auto& tree = view->tree.treeView;
    auto* item = view->tree.rootItem->getSubItem (row);
    ASSERT_NE (item, nullptr);
    // Scrolls first so the row has an on-screen position before the events are built.
    tree.scrollToKeepItemVisible (item);
    // The tree makes its row components on a later turn of the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    auto* content = tree.getViewport()->getViewedComponent();
    // The position relative to the tree content matches the component that receives the synthetic
    // press and release.
    const auto area = item->getItemPosition (false);
    const auto position = area.getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (source, position, mods, 1.0f, 0, 0, 0, 0, content, content, now, position, now, 1, false);
    content->mouseDown (down);
    // The release carries the same modifiers without the buttons, as a real mouse release would.
    const juce::MouseEvent up (source, position, mods.withoutMouseButtons(), 1.0f, 0, 0, 0, 0, content, content, now,
                               position, now, 1, false);
    content->mouseUp (up);
}

void PatchListRig::pressKey (int keyCode)
{
    view->tree.treeView.keyPressed (juce::KeyPress (keyCode));
}

juce::StringArray PatchListRig::rowLabels()
{
    juce::StringArray labels;
    auto* root = view->tree.rootItem.get();
    for (int k = 0; k < root->getNumSubItems(); ++k)
        if (auto* item = dynamic_cast<ZRValueTreeItem*> (root->getSubItem (k)))
            labels.add ((*item->getNode()["name"].getArray())[0].toString());
    return labels;
}
} // namespace patch_list_test
