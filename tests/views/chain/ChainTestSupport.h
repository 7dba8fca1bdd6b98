#pragma once

// The chain views against the virtual unit: a host with the main view's places for the
// signal chain, the algorithm list and the parameter panel, refreshed the way the main view
// refreshes them, and a rig that connects the patch manager to the unit.

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/RecordTestBytes.h"
#include "link/SendMsgHander.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/ModelTestSupport.h"
#include "model/PresetManager.h"
#include "views/chain/ModuleView.h"
#include "views/chain/NormalView.h"
#include "views/chain/ScrollView.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace chain_test
{
using record_test::hex;
using record_test::toHex;
namespace vr = virtual_unit;

constexpr int fw105 = 0x010005, fw110 = 0x010100, fw111 = 0x010101, fw115 = 0x010105, fw120 = 0x010200;

/** Hears the end of the marker message, so a test knows the unit's reports before it are
    applied. */
struct MarkerListener : DataListener
{
    std::atomic<int> markers { 0 };
    void messageParsed (int, int, int, juce::Array<int> types, int) override
    {
        if (types.contains (0x7E7E))
            ++markers;
    }
};

/** The main view's share for these views: the chain, the algorithm list and the parameter
    panel at their places, refreshed from the edit buffer. */
class ChainHost : public juce::Component
{
public:
    ChainHost()
    {
        const auto& fx1 = DataManager::getInstance()->getAlgorithms ("FX1");
        normalView = std::make_unique<NormalView> (fx1.isEmpty() ? nullptr : fx1.getFirst());
        addAndMakeVisible (scrollView);
        addAndMakeVisible (moduleView);
        addAndMakeVisible (*normalView);
        normalView->setAlgorithm (fx1.isEmpty() ? nullptr : fx1.getFirst());
    }

    CollectionView& chain() { return scrollView.getCollectionView(); }
    ModuleCell& cell (int id) { return *chain().cells[(size_t) id]; }

    /** The places the main view gives these views at a width of 1200 × s. */
    void resized() override
    {
        const auto s = (float) getWidth() / 1200.0f;
        ConstVar::getInstance()->setUiScale (s);
        auto px = [s] (float v) { return (int) (v * s); };
        const int presetRight = px (265.0f);
        const int nameBottom = px (75.0f) + px (37.0f);
        scrollView.setBounds (presetRight + px (10.0f), nameBottom + px (10.0f), px (1200.0f) - presetRight, px (140.0f));
        moduleView.setBounds (scrollView.getX() + px (10.0f), scrollView.getBottom(), px (240.0f),
                              getHeight() - scrollView.getBottom() - px (20.0f));
        normalView->setBounds (moduleView.getRight() + px (10.0f), scrollView.getBottom(),
                               getWidth() - moduleView.getRight() - px (20.0f), moduleView.getHeight());
        refresh();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff272829)); }

    /** What the main view's patch refresh does for these views. */
    void refresh()
    {
        auto* manager = PresetManager::getInstance();
        auto* patch = manager->getEditBuffer();
        for (auto& c : chain().cells)
            c->algorithmList.setMenuParentComponent (this);
        chain().setPreset (patch);

        const auto module = moduleNameForId (patch->selectedModule);
        auto* catalogue = DataManager::getInstance();
        const auto& list = catalogue->getAlgorithms (module);
        const int index = catalogue->indexOfCode (module, (int) patch->modules[patch->selectedModule].algorithmCode);
        const bool known = index >= 0 && index < list.size();
        normalView->setAlgorithm (known ? list.getUnchecked (index) : nullptr);
        normalView->updateParamValues (patch);
        if (moduleView.getModuleName() != module)
            moduleView.clearSearch();
        moduleView.setAlgorithmList (list, known ? index : ModuleView::noCurrentRow);
    }

    ScrollView scrollView;
    ModuleView moduleView;
    std::unique_ptr<NormalView> normalView;
};

/** The patch manager connected to the virtual unit, its edit buffer patch 5 with a known
    chain; message boxes and menus are answered by the test. */
struct ChainRig : ::testing::Test
{
    void SetUp() override
    {
        ConstVar::getInstance()->setUiScale (1.0f);
        manager = model_tests::freshPresetManager();
        auto* parser = ReceivedMsgHandle::getInstance();
        parser->removeListener (manager);
        parser->addListener (&marker);
        parser->addListener (manager);

        setAlertResponder ([this] (const AlertRequest& r)
        {
            alerts.push_back (r);
            return alertAnswer;
        });
        setPopupMenuResponder ([this] (const PopupMenuRequest& r)
        {
            menus.emplace_back (r.menu);
            return menuAnswer ? menuAnswer (r.menu) : 0;
        });

        vr::put16 (records.systemSettings.data() + 4, 5);   // the unit plays patch 5
        vr::plugRecords (rig.unit, records);
        ASSERT_TRUE (rig.connect());
        settle();
        manager->loadPatch (5);
        manager->firmwareVersion = fw120;
        auto* patch = manager->getEditBuffer();
        for (int i = 0; i < 12; ++i)
        {
            patch->chain.order[i] = (uint8_t) i;
            const auto& list = DataManager::getInstance()->getAlgorithms (moduleNameForId (i));
            patch->modules[i].algorithmCode = list.isEmpty() ? 0u : (uint32_t) list.getFirst()->code;
            patch->modules[i].enabled = 1;
        }
        patch->chain.marker1 = 3;
        patch->chain.marker2 = 9;
        patch->modules[MODULE_AMP].enabled = 0;
        patch->selectedModule = MODULE_FX1;
        sent();
    }

    void TearDown() override
    {
        host.reset();
        setAlertResponder ({});
        setPopupMenuResponder ({});
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
        ConstVar::getInstance()->setUiScale (1.0f);
    }

    /** A host at the main view's size for the scale, refreshed from the edit buffer. */
    ChainHost& makeHost (float scale = 1.0f)
    {
        host = std::make_unique<ChainHost>();
        host->setBounds (0, 0, (int) (1200.0f * scale), (int) (640.0f * scale));
        return *host;
    }

    void settle()
    {
        const int before = marker.markers;
        rig.unit.sendMessage (hex ("7E 7E 00 00"));
        ASSERT_TRUE (link_test::LinkRig::waitFor ([&] { return marker.markers > before; }));
    }

    /** Sends a message from the unit and waits until it is applied. */
    void fromUnit (const vr::Bytes& message)
    {
        rig.unit.sendMessage (message);
        settle();
    }

    /** Pumps the queue out and returns what reached the unit since the last call, as hex. */
    std::vector<std::string> sent()
    {
        testing_support::runFor (5);
        return rig.takeSentMessages();
    }

    /** A write to the edit buffer of patch 5 carrying one record, as the unit receives it. */
    static std::string write (const char* recordHex) { return "18 0000040000000500" + toHex (hex (recordHex)); }

    static vr::Bytes record (uint16_t type, const vr::Bytes& payload)
    {
        vr::Bytes out;
        vr::appendRecord (out, type, payload);
        return out;
    }

    /** A report of the unit: the edit buffer's address, then the records. */
    static vr::Bytes unitReport (std::initializer_list<vr::Bytes> records)
    {
        auto out = record (0x0000, { 0, 0, 5, 0 });
        for (auto& r : records)
            out.insert (out.end(), r.begin(), r.end());
        return out;
    }

    testing_support::ScopedTempHome home;
    vr::UnitRecords records;
    MarkerListener marker;
    link_test::LinkRig rig;
    PresetManager* manager = nullptr;
    std::unique_ptr<ChainHost> host;

    std::vector<AlertRequest> alerts;
    int alertAnswer = 0;
    std::vector<juce::PopupMenu> menus;
    std::function<int (const juce::PopupMenu&)> menuAnswer;
};

/** A catalogue entry written in the test. */
inline std::unique_ptr<AlgorithmModel> entryFromXml (const juce::String& xml)
{
    auto element = juce::parseXML (xml);
    return element != nullptr ? std::make_unique<AlgorithmModel> (*element) : nullptr;
}

/** A mouse event on a component at a position, with the press at another. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> pressedAt,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt, now, 1, false);
}
} // namespace chain_test
