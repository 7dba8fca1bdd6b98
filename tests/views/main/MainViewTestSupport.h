#pragma once

// The editor brought up to its main view with the virtual unit behind it, and what the unit
// received since a mark.

#include "app/AppHarness.h"
#include "link/CPackTrans.h"
#include "virtual_unit/UnitRecordsPlug.h"
#include "model/PresetManager.h"
#include "views/main/MainView.h"

namespace main_view_test
{
using virtual_unit::Bytes;

/** The options of an editor at the interface scale in the language. */
inline app_test::RigOptions rigOptions (float scale, const juce::String& language = "en")
{
    app_test::RigOptions options;
    options.scale = scale;
    options.language = language;
    return options;
}

/** Runs the editor until the patch read has ended and the main view is shown. */
inline MainView* showMainView (app_test::AppRig& rig)
{
    const bool shown = rig.waitFor ([&]
    {
        auto* view = rig.main().getMainView();
        return view != nullptr && view->isShowing() && rig.main().getFetchWindow() == nullptr
            && rig.main().getPresetRequest() == nullptr
            && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    }, 40000);
    return shown ? rig.main().getMainView() : nullptr;
}

/** True when the editor's send queue is empty, its last message has gone out whole and the
    unit has handled everything it was sent and answered. */
inline bool sendsSettled (app_test::AppRig& rig)
{
    const auto* layer = CPackTrans::getInstance();
    return layer->getQueueSize() == 0 && layer->getCurrentEntry().state == 2 && rig.unit.isIdle();
}

/** Runs the editor until its sends have settled. */
inline bool awaitSendsSettled (app_test::AppRig& rig)
{
    return rig.waitFor ([&] { return sendsSettled (rig); });
}

/** Forgets what the unit received so far, once everything queued before has reached it. */
inline void clearReceived (app_test::AppRig& rig)
{
    awaitSendsSettled (rig);
    rig.unit.clearLogs();
}

/** Every record of the type the unit received since the last clearReceived, header included,
    as hex text ("08 10 04 00 ..."); with a prefix, only those whose text starts with it. */
inline juce::StringArray receivedRecords (app_test::AppRig& rig, uint16_t type, const juce::String& prefix = {})
{
    juce::StringArray found;
    for (auto& received : rig.unit.receivedMessages())
    {
        const auto& message = received.bytes;
        for (size_t at = 0; at + 4 <= message.size();)
        {
            const auto recordType = virtual_unit::get16 (message.data() + at);
            const size_t length = virtual_unit::get16 (message.data() + at + 2);
            const size_t end = juce::jmin (message.size(), at + 4 + length);
            if (recordType == type)
            {
                const auto text = juce::String::toHexString (message.data() + at, (int) (end - at)).toUpperCase();
                if (text.startsWith (prefix))
                    found.add (text);
            }
            at = end;
        }
    }
    return found;
}

/** Waits until the unit has received at least n records of the type (starting with the
    prefix, when one is given) and the editor's sends have settled, so that any that should
    not come would be there too. */
inline juce::StringArray awaitRecords (app_test::AppRig& rig, uint16_t type, int n, const juce::String& prefix = {})
{
    rig.waitFor ([&] { return receivedRecords (rig, type, prefix).size() >= n && sendsSettled (rig); });
    return receivedRecords (rig, type, prefix);
}

/** Sends a report of the unit: one record of the type with the payload. */
inline void unitReports (app_test::AppRig& rig, uint16_t type, const Bytes& payload)
{
    Bytes message;
    virtual_unit::appendRecord (message, type, payload);
    virtual_unit::report (rig.unit, { message });
}
} // namespace main_view_test
