/*
 * Keeps the editor's model of the unit: the list of stored patches, an edit buffer, and the
 * device-wide records (system settings, tempo, global EQ, footswitches, drum state and settings).
 * Each setter takes a record and a flag: with flag 1 the change comes from the editor and the
 * record is also sent through every SendMsgListener; otherwise it comes from the unit, and the
 * setter notifies UI listeners or raises `changed`. target(), driven by addressLocation and
 * addressIndex, decides whether patch records land in a stored patch or in the edit buffer. A 500
 * ms timer pushes the whole state to the UI while `changed` is set and `busy` is zero. Changes to
 * the patch list's order or to the current patch run under a DeliveryLock.
 */
#include "model/PresetManager.h"

#include "model/RequestPreset.h"

#include "platform/DebugLogger.h"
#include "model/VersionsManager.h"
#include "controls/ViewHelpers.h"
#include "link/DeliveryLock.h"
#include "link/ReceivedMsgHandle.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/VersionText.h"

#include <algorithm>
#include <cmath>

// The singleton. getInstance creates it on first use; the destructor and deleteInstance set it
// back to null.
PresetManager* PresetManager::instance = nullptr;

namespace
{
// A function-local static, so it exists before first use. While it is empty, a patch reset builds
// and starts a DeletePreset job itself; setDeleteJobFactory replaces it.
PresetManager::DeleteJobFactory& deleteJobFactory()
{
    static PresetManager::DeleteJobFactory factory;
    return factory;
}

// What the unit may name: anything else makes the record be ignored.
bool isModule (int m)         { return m >= 0 && m < MODULE_COUNT; }
// 255 stands for "no module". Only exp-pedal records accept it, and setExpTarget then zeroes the
// bounds.
bool isModuleOrNone (int m)   { return isModule (m) || m == 255; }
// The high nibble is the pedal group (0 to 2) and the low nibble the element within it (0 to 2),
// so 0x21 passes and 0x13 or 0x30 fail.
bool isExpSlot (int slot)     { return (slot >> 4) <= 2 && (slot & 15) <= 2; }
// Flattens a slot into the nine-element expAssigns array, for example 0x12 -> 1 * 3 + 2 = 5 and
// 0x22 -> 8.
int expElement (int slot)     { return (slot >> 4) * 3 + (slot & 15); }
bool isStyle (int s)          { return s >= 0 && s < kNumStyleNames; }
bool isFootswitch (int i)     { return i >= 0 && i < kNumFootswitchRecords; }
bool isQuickKnobTarget (int t){ return t <= QUICK_KNOB_TEMPO || t == QUICK_KNOB_OFF; }

// Tempo is held between 40 and 250: 300 becomes 250 and 10 becomes 40.
uint16_t clampTempo (int t)   { return (uint16_t) juce::jlimit (40, 250, t); }

/** Two bounds of a parameter's control: its upper and lower end values; -1 when none. */
void controlBounds (int moduleId, uint32_t code, int param, float& upper, float& lower)
{
    upper = lower = -1.0f;
    const auto name = moduleNameForId (moduleId);
    auto* catalogue = DataManager::getInstance();
    // Finds the algorithm by the module's name and code. An unknown code or a position outside the
    // list leaves both bounds at -1.
    const int position = catalogue->indexOfCode (name, (int) code);
    const auto& list = catalogue->getAlgorithms (name);
    if (position < 0 || position >= list.size())
        return;
    const auto* algorithm = list.getUnchecked (position);

    // The control lists are searched in a fixed order (knobs, switches, text editors, combos,
    // sliders), and the first control with that param id wins. A switch yields 1/0; a combo of 4
    // items yields 3/0.
    for (auto* k : algorithm->knobs)
        if (getParamId (k) == param) { upper = (float) k->getMax(); lower = (float) k->getMin(); return; }
    for (auto* s : algorithm->switches)
        if (getParamId (s) == param) { upper = 1.0f; lower = 0.0f; return; }
    for (auto* t : algorithm->textEditors)
        if (getParamId (t) == param) { upper = (float) t->Dmax; lower = (float) t->Dmin; return; }
    for (auto* c : algorithm->combos)
        if (getParamId (c) == param) { upper = (float) (c->getNumItems() - 1); lower = 0.0f; return; }
    for (auto* s : algorithm->sliders)
        if (getParamId (s) == param) { upper = (float) s->getDmax(); lower = (float) s->getDmin(); return; }
}

// The CAB entry whose code is the user-IR code base plus the slot, found by a linear search. Null
// when no entry has that code, so callers skip the update.
AlgorithmModel* userIrEntry (int slot)
{
    const int code = ConstVar::getInstance()->getUserIrCodeBase() + slot;
    for (auto* entry : DataManager::getInstance()->getAlgorithms ("CAB"))
        if (entry->code == code)
            return entry;
    return nullptr;
}

// Comparator for OwnedArray::sort. After movePatch renumbers header.patchIndex, sorting on it puts
// list positions back in line with the indices.
struct PatchIndexOrder
{
    static int compareElements (const PresetModel* a, const PresetModel* b)
    {
        return a->header.patchIndex < b->header.patchIndex ? -1 : (a->header.patchIndex > b->header.patchIndex ? 1 : 0);
    }
};
} // namespace

// Construction -------------------------------------------------------------------------------

PresetManager::PresetManager()
{
    // Each footswitch record carries its own position as recordIndex, so a record sent later names
    // the right one.
    for (int r = 0; r < kNumFootswitchRecords; ++r)
    {
        initFootswitchRecord (footswitches[r]);
        footswitches[r].recordIndex = (uint16_t) r;
    }
    initSystemSettingsRecord (systemSettings);
    // A tempo shown before the unit reports its own.
    tempo.tempo = 120;
    initGlobalEqRecord (globalEq);

    ConstVar::getInstance()->recordOrder = 1;
    loadTemplate();
    selection.clear();

    // The edit buffer starts as a copy of the patch at position 5 when the list holds more than
    // five patches. It is a separate object from the stored patches.
    editBuffer = PresetModel::copyFrom (patches.size() > 5 ? patches.getUnchecked (5) : nullptr);
    editBuffer->setSelectedMark (1);

    // Lets algorithm models read values from the edit buffer. The reader goes through
    // getInstanceWithoutCreating, so it never builds a manager, and it returns false for an
    // out-of-range module or parameter. The destructor removes it.
    AlgorithmModel::setEditBufferReader ([] (int moduleId, int param, float& value)
    {
        auto* manager = PresetManager::getInstanceWithoutCreating();
        if (manager == nullptr || ! isModule (moduleId) || param < 0 || param >= kNumParamSlots)
            return false;
        value = manager->getEditBuffer()->modules[moduleId].values[param];
        return true;
    });

    // The push timer behind timerCallback. It only fires a push while `changed` is set.
    startTimer (pushTimerId, 500);

    // Receives parsed records from the parser, and sends outgoing records through the
    // SendMsgHander singleton. The destructor undoes the listener registration.
    ReceivedMsgHandle::getInstance()->addListener (this);
    sendListeners.add (SendMsgHander::getInstance());
}

void PresetManager::loadTemplate()
{
    // The template is read from the resource folder; a missing or unparsable file leaves root null
    // and falls through to the empty-patch path.
    const juce::File file (getResourcePath() + "File/" + "preset.xml");
    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile())
        root = parseCheckedXmlFile (file);

    // Each child of "Presets" with TypeName "Factory Preset" and a first child element supplies a
    // template, and numPatchModels copies of it are appended. Each copy gets its index and a
    // "patch-N" name, is reset to defaults and starts unmarked.
    if (auto* presets = root != nullptr ? root->getChildByName ("Presets") : nullptr)
    {
        for (auto* element : presets->getChildIterator())
        {
            if (element->getStringAttribute ("TypeName") != "Factory Preset")
                continue;
            auto* patchElement = element->getFirstChildElement();
            if (patchElement == nullptr)
                continue;
            const auto templateModel = PresetModel::fromXml (*patchElement);
            for (int j = 0; j < numPatchModels; ++j)
            {
                auto* model = new PresetModel (templateModel.get());
                model->header.patchIndex = (uint16_t) j;
                model->resetToDefaults();
                writePatchName (model->header, "patch-" + juce::String (j));
                model->setSelectedMark (0);
                patches.add (model);
            }
        }
    }

    // Reached when no element qualified, so the list always ends with numPatchModels patches when
    // no template was found.
    if (patches.isEmpty())
    {
        // Without a usable template the list is still built, from empty patches.
        DebugLogger::getInstance().info ("preset.xml: no factory template in " + file.getFullPathName());
        for (int j = 0; j < numPatchModels; ++j)
        {
            auto* model = new PresetModel();
            model->header.patchIndex = (uint16_t) j;
            model->resetToDefaults();
            writePatchName (model->header, "patch-" + juce::String (j));
            patches.add (model);
        }
    }
}

PresetManager::~PresetManager()
{
    // The timer stops first, so no push runs on a half-destroyed manager.
    stopTimer (pushTimerId);
    // Unhook, so that neither the parser nor the link calls a deleted manager.
    if (auto* parser = ReceivedMsgHandle::getInstanceWithoutCreating())
        parser->removeListener (this);
    if (auto* devices = ZRMIDIDeviceManager::getInstanceWithoutCreating())
        devices->removeListener (this);
    // Clears the reader installed by the constructor.
    AlgorithmModel::setEditBufferReader ({});

    // The delete job is dropped before `instance` goes null, while the manager is still reachable.
    deleteJob.reset();
    if (instance == this)
        instance = nullptr;
    clipboard.reset();
    editBuffer.reset();
    patches.clear();
}

PresetManager* PresetManager::getInstance()
{
    if (instance == nullptr)
        instance = new PresetManager();
    return instance;
}

PresetManager* PresetManager::getInstanceWithoutCreating() { return instance; }

// When `instance` is this manager, the destructor has already nulled it; the second assignment
// also covers a null instance.
void PresetManager::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

void PresetManager::setDeleteJobFactory (DeleteJobFactory factory)
{
    deleteJobFactory() = std::move (factory);
}

// Helpers ------------------------------------------------------------------------------------

template <typename Fn>
void PresetManager::notify (Fn&& fn)
{
    // Calls fn on every registered UI listener in turn.
    uiListeners.call ([&] (UpdateUIListener& l) { fn (l); });
}

template <typename Fn>
void PresetManager::eachSender (Fn&& fn)
{
    sendListeners.call ([&] (SendMsgListener& l) { fn (l); });
}

// A nonzero mergeId selects the merged send and passes the id along; 0 sends the records alone.
// Both sends use the message's whole size.
void PresetManager::sendPatch (const DeviceMessage& bytes, int patchIndex, int location, int mergeId)
{
    eachSender ([&] (SendMsgListener& s)
    {
        if (mergeId != 0)
            s.sendPatchRecordsMerged (bytes, bytes.size(), patchIndex, location, mergeId);
        else
            s.sendPatchRecords (bytes, bytes.size(), patchIndex, location);
    });
}

void PresetManager::sendRecords (const DeviceMessage& bytes, int mergeId)
{
    eachSender ([&] (SendMsgListener& s) { s.sendRecords (bytes, bytes.size(), mergeId); });
}

// A stored patch only when the address points at stored memory (nonzero location) and its index is
// valid; otherwise every patch record goes to the edit buffer.
PresetModel& PresetManager::target()
{
    if (addressLocation != 0 && isValidPatchIndex (addressIndex))
        return *patches.getUnchecked (addressIndex);
    return *editBuffer;
}

PresetModel* PresetManager::getPatch (int index) const
{
    // Null both for an invalid index and for a position beyond the list's size.
    return isValidPatchIndex (index) && index < patches.size() ? patches.getUnchecked (index) : nullptr;
}

DeviceMessage PresetManager::getPatchBlob (int index) const
{
    // A serialized copy of the stored patch; an empty message for an unknown index.
    if (auto* p = getPatch (index))
        return p->serialize();
    return {};
}

void PresetManager::replaceEditBuffer (const PresetModel& source)
{
    // The edit buffer keeps its identity: a view that holds it never holds a deleted object.
    editBuffer->replaceWith (source);
}

// Timer and connection -------------------------------------------------------------------------

void PresetManager::timerCallback (int timerId)
{
    // Only the push timer counts. While `busy` is nonzero the push waits, and `changed` stays set
    // so it happens on a later tick.
    if (timerId != pushTimerId || editBuffer == nullptr || changed == 0 || busy != 0)
        return;

    const bool clipboardFull = clipboard != nullptr;
    notify ([&] (UpdateUIListener& l) { l.pasteAvailable (clipboardFull); });
    const bool listFlag = listChanged != 0;
    notify ([&] (UpdateUIListener& l) { l.presetListChanged (listFlag); });
    // The list flag is cleared once it has been reported, so a later push does not report the list
    // again without a new change.
    listChanged = 0;
    notify ([&] (UpdateUIListener& l) { l.presetChanged (editBuffer.get()); });
    notify ([&] (UpdateUIListener& l) { l.drumSettingsChanged (&drumSettings); });
    notify ([&] (UpdateUIListener& l) { l.drumStateRefreshed (&drumPlay); });
    for (int c = 0; c < kNumCtrls; ++c)
        notify ([&] (UpdateUIListener& l) { l.ctrlTargetChanged (c, &editBuffer->ctrls[c]); });
    // The footswitch record whose index equals the current mode is reported as the active one.
    const int mode = (int16_t) systemSettings.fsMode;
    for (int r = 0; r < kNumFootswitchRecords; ++r)
        notify ([&] (UpdateUIListener& l) { l.footswitchChanged (&footswitches[r], r == mode); });
    notify ([&] (UpdateUIListener& l) { l.systemSettingsChanged (&systemSettings); });
    for (int r = 0; r < kNumQuickKnobs; ++r)
    {
        // Each quick-knob record has its knob number set to its position before it is reported.
        editBuffer->quickKnobs[r].knob = (uint8_t) r;
        notify ([&] (UpdateUIListener& l) { l.quickKnobChanged (&editBuffer->quickKnobs[r]); });
    }
    notify ([&] (UpdateUIListener& l) { l.globalEqChanged (&globalEq); });
    notify ([&] (UpdateUIListener& l) { l.drumPlayChanged (&drumPlay); });
    // Cleared after every notification, so a change made during them is lost to this push only
    // when it sets nothing more.
    changed = 0;
}

void PresetManager::deviceOpened()
{
    linkState = LINK_OPENED;
    // Saves still waiting for a confirmation from an earlier connection are dropped, so a
    // confirmation on the new link is not matched against them.
    unconfirmedSaves.clear();
    listRebuildPending = 1;
}

void PresetManager::deviceClosed()
{
    linkState = LINK_CLOSED;
    // A delete cut short by the lost link ends here rather than going on with the next unit;
    // the next connection reads every patch again and shows what the unit kept.
    if (deleteJob != nullptr)
    {
        deleteJob.reset();
        // The running request is only ended when it was the reset; another running request is left
        // as it is.
        if (runningRequest == REQUEST_PATCH_RESET)
            runningRequest = REQUEST_DONE;
        addressLocation = LOCATION_EDIT_BUFFER;
    }
    notify ([] (UpdateUIListener& l) { l.deviceDisconnected(); });
}

void PresetManager::deviceCloseRequested()
{
    notify ([] (UpdateUIListener& l) { l.deviceCloseRequested(); });
}

void PresetManager::attachToDeviceManager()
{
    ZRMIDIDeviceManager::getInstance()->addListener (this);
}

void PresetManager::addUpdateUIListener (UpdateUIListener* listener)    { uiListeners.add (listener); }
void PresetManager::removeUpdateUIListener (UpdateUIListener* listener) { uiListeners.remove (listener); }

void PresetManager::notifyPresetListChanged()
{
    const bool flag = listChanged != 0;
    notify ([&] (UpdateUIListener& l) { l.presetListChanged (flag); });
    listChanged = 0;
}

// Firmware ---------------------------------------------------------------------------------

bool PresetManager::checkFirmwareVersion() const
{
    // The version word's three low bytes become "major.minor.patch": 0x010200 gives "1.2.0".
    const auto text = juce::String ((firmwareVersion >> 16) & 0xFF) + "." + juce::String ((firmwareVersion >> 8) & 0xFF)
                      + "." + juce::String (firmwareVersion & 0xFF);
    auto* versions = VersionsManager::getInstance();
    for (auto* entry : versions->getSoftwareList())
    {
        // Only entries for this app's version count. One flagged debug accepts any firmware;
        // otherwise the text must be in its firmware list.
        if (entry->version != kAppVersion)
            continue;
        if (entry->debug != 0 || entry->firmwareVersions.contains (text))
            return true;
    }
    return false;
}

bool PresetManager::isFirmwareUpdateAvailable() const
{
    auto* latest = VersionsManager::getInstance()->getLatestFirmware();
    // Compared as signed 32-bit values against versionToInt of the latest listed firmware; false
    // when no firmware is listed.
    return latest != nullptr && (int32_t) firmwareVersion < versionToInt (latest->version);
}

bool PresetManager::isAmpCloneCode (int code)
{
    // Five codes, 0x0F000005 to 0x0F000009 inclusive, count as amp clones.
    return code >= 0x0F000005 && code <= 0x0F000009;
}

bool PresetManager::isCloneUsedElsewhere (const juce::String& moduleName, int code) const
{
    // From firmware 1.2.0 on, a clone code asked for FX2 is checked against the AMP module and the
    // reverse. Before that version, for a code outside the clone range, without an edit buffer, or
    // for any other module, the answer is false.
    if (firmwareVersion < (uint32_t) versionToInt ("1.2.0") || ! isAmpCloneCode (code) || editBuffer == nullptr)
        return false;
    if (moduleName == moduleNames[MODULE_FX2])
        return isAmpCloneCode ((int) editBuffer->modules[MODULE_AMP].algorithmCode);
    if (moduleName == moduleNames[MODULE_AMP])
        return isAmpCloneCode ((int) editBuffer->modules[MODULE_FX2].algorithmCode);
    return false;
}

void PresetManager::setPendingFirmwareFile (const juce::String& path, uint8_t pending)
{
    // The flag set here is handed to UI listeners by helloReceived when the unit greets.
    pendingFirmwareFile = path;
    firmwareUpdatePending = pending;
}

// Link operations ------------------------------------------------------------------------------

void PresetManager::closeDevice()
{
    eachSender ([] (SendMsgListener& s) { s.closeDevice(); });
    changed = 1;
}

void PresetManager::helloReceived (int state)
{
    // Only the first greeting after the link opened or closed is reported; deviceOpened and
    // deviceClosed move the state away from LINK_GREETED again.
    if (linkState == LINK_GREETED)
        return;
    linkState = LINK_GREETED;
    const bool pending = firmwareUpdatePending != 0;
    notify ([&] (UpdateUIListener& l) { l.deviceConnected (state, pending); });
    changed = 1;
}

void PresetManager::requestStatus()
{
    eachSender ([] (SendMsgListener& s) { s.requestStatus(); });
    changed = 1;
}

void PresetManager::jumpToUpdateMode()
{
    // The jump is sent before the close, so the command goes out while the device is still open.
    eachSender ([] (SendMsgListener& s) { s.softwareJump(); });
    eachSender ([] (SendMsgListener& s) { s.closeDevice(); });
    changed = 1;
}

void PresetManager::requestGlobalSettings()
{
    // The global data request goes out before the tempo request.
    eachSender ([] (SendMsgListener& s) { s.requestGlobalData(); });
    eachSender ([] (SendMsgListener& s) { s.requestTempo(); });
}

void PresetManager::requestTempo()
{
    eachSender ([] (SendMsgListener& s) { s.requestTempo(); });
}

void PresetManager::firmwareMessage (int length, const uint8_t* bytes, int direction)
{
    // Direction 0 carries a message from the unit to the UI, and direction 1 carries one from the
    // UI to the unit as raw SysEx. A null or empty outgoing message, or any other direction, is
    // dropped.
    if (direction == 0)
    {
        notify ([&] (UpdateUIListener& l) { l.firmwareMessage (length, bytes); });
    }
    else if (direction == 1 && bytes != nullptr && length > 0)
    {
        const DeviceMessage message (bytes, length);
        eachSender ([&] (SendMsgListener& s) { s.sendRawSysEx (message, length); });
    }
}

void PresetManager::sendProgress (int, int)
{
    changed = 1;
}

void PresetManager::request (int kind, int index, int)
{
    // Kept so messageParsed can tell which answer it is looking at. Unknown kinds still replace it
    // and send nothing.
    runningRequest = kind;
    switch (kind)
    {
        case REQUEST_DRUM_STATE:   eachSender ([] (SendMsgListener& s) { s.requestDrumPlay(); }); break;
        case REQUEST_USER_IR_INFO: eachSender ([&] (SendMsgListener& s) { s.requestUserIrInfo (index); }); break;
        case REQUEST_STORED_PATCH:
            // Remembered so the progress report names the patch asked for, whatever index the
            // answer carries.
            requestedIndex = index;
            eachSender ([&] (SendMsgListener& s) { s.requestPatch (index); });
            break;
        case REQUEST_STYLE_NAME:   eachSender ([&] (SendMsgListener& s) { s.requestStyleName (index); }); break;
        case REQUEST_EDIT_BUFFER:
        {
            // An edit-buffer request names the current patch, both on the wire and in the progress
            // report.
            requestedIndex = getCurrentPatch();
            const int current = getCurrentPatch();
            eachSender ([&] (SendMsgListener& s) { s.requestEditBuffer (current); });
            break;
        }
        case REQUEST_CLONE_INFO:   eachSender ([&] (SendMsgListener& s) { s.requestCloneInfo (index); }); break;
        default: break;
    }
    changed = 1;
}

void PresetManager::messageParsed (int, int patchIndex, int location, juce::Array<int> types, int)
{
    // A requested patch counts as arrived only when the message holds a patch header and came from
    // the expected location. runningRequest stays as it is, so a later matching message reports
    // again.
    const bool hasHeader = types.contains (REC_PATCH_HEADER);
    if (runningRequest == REQUEST_STORED_PATCH && location == LOCATION_STORED && hasHeader)
    {
        const int index = requestedIndex;
        notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_STORED_PATCH, index, true); });
    }
    else if (runningRequest == REQUEST_EDIT_BUFFER && location == LOCATION_EDIT_BUFFER && hasHeader)
    {
        const int index = requestedIndex;
        notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_EDIT_BUFFER, index, true); });
    }
    else if (runningRequest == REQUEST_STYLE_NAME)
    {
        requestedIndex = -1;
    }
    else if (runningRequest == REQUEST_PATCH_RESET)
    {
        // Each parsed answer while a reset runs clears the edit-buffer modified flag and reports
        // the patch index the parser gave.
        editBufferModified = 0;
        notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_PATCH_RESET, patchIndex, true); });
    }
    changed = 1;
}

void PresetManager::factoryResetProgress (const FactoryResetRecord* r, int)
{
    const int progress = r->progress;
    notify ([&] (UpdateUIListener& l) { l.factoryResetProgress (progress); });
    changed = 1;
}

// Patch records ------------------------------------------------------------------------------

void PresetManager::setPresetAddress (const PresetAddressRecord* r, int)
{
    // An address with an invalid patch index is ignored, and the previous address stays in force.
    if (isValidPatchIndex (r->patchIndex))
    {
        addressLocation = r->location;
        addressIndex = r->patchIndex;
    }
    changed = 1;
}

void PresetManager::setPatchHeader (const PatchHeaderRecord* r, int)
{
    // Index 0xFFFF is taken as patch 0. The header goes to the edit buffer unless the address
    // points at stored memory; in that case the stored patch is used and becomes the address.
    const int index = r->patchIndex == 0xFFFF ? 0 : r->patchIndex;
    if (! isValidPatchIndex (index))
        return;

    PresetModel* t = editBuffer.get();
    if (addressLocation != 0)
    {
        t = patches.getUnchecked (index);
        addressIndex = index;
    }
    copyPatchHeaderRecord (t->header, *r);
    listChanged = 1;
    changed = 1;
}

bool PresetManager::storeParamValue (const ParamValueRecord& r, int)
{
    // Goes through target(), so the value lands where the current address points. The caller has
    // already checked the module and slot.
    auto& stored = target().modules[r.module].values[r.paramIndex];
    if (stored == r.value)   // a NaN never equals: it counts as different
        return false;
    stored = r.value;
    return true;
}

void PresetManager::setParamValue (const ParamValueRecord* r, int flag)
{
    if (! isModule (r->module) || r->paramIndex >= kNumParamSlots)
        return;
    // An unchanged value is neither sent nor reported.
    if (! storeParamValue (*r, flag))
        return;
    if (flag == 1)
    {
        sendPatch (recordBytes (*r));
        return;
    }
    const int module = r->module, param = r->paramIndex;
    // The notification names the edit buffer even when target() wrote a stored patch.
    notify ([&] (UpdateUIListener& l) { l.paramValueChanged (editBuffer.get(), module, param); });
}

void PresetManager::setParamValueSilently (const ParamValueRecord* r, int flag)
{
    if (! isModule (r->module) || r->paramIndex >= kNumParamSlots)
        return;
    // Unlike setParamValue, no UI notification follows. `changed` is raised whether or not the
    // value differed, so the next push shows it.
    if (storeParamValue (*r, flag) && flag == 1)
        sendPatch (recordBytes (*r));
    changed = 1;
}

void PresetManager::setPatchSetting (const PatchSettingRecord* r, int flag)
{
    auto& h = target().header;
    const uint16_t v = r->value;
    switch (r->selector)
    {
        case PATCH_SET_VOLUME:      h.volume = v; break;
        case PATCH_SET_TEMPO:       h.tempo = v; break;
        case PATCH_SET_STYLE:       h.style = v; break;
        case PATCH_SET_LOOP_SEND:   h.loopSend = v; break;
        case PATCH_SET_LOOP_RETURN: h.loopReturn = v; break;
        case PATCH_SET_LOOP_MODE:   h.loopMode = (uint8_t) v; break;
        case PATCH_SET_BYTE7:       h.settingByte = (uint8_t) v; break;
        // An unknown selector stores nothing and sends nothing, but still flags the list and the
        // state as changed.
        default:                    listChanged = 1; changed = 1; return;
    }
    listChanged = 1;
    changed = 1;

    if (flag == 1)
    {
        const int s = r->selector;
        // Volume, loop send, loop return and the byte-7 setting are sent with merge id 2; the
        // other selectors are sent alone. Either way the current address goes with them.
        const bool merged = s == PATCH_SET_VOLUME || s == PATCH_SET_LOOP_SEND || s == PATCH_SET_LOOP_RETURN || s == PATCH_SET_BYTE7;
        sendPatch (recordBytes (*r), addressIndex, addressLocation, merged ? 2 : 0);
    }
}

void PresetManager::setPatchName (const PatchNameRecord* r, int flag)
{
    if (! isValidPatchIndex (r->index))
        return;
    // The name always goes to the stored patch at that index, whatever the address. The edit
    // buffer is also renamed when it shows that patch.
    std::memcpy (patches.getUnchecked (r->index)->header.name, r->name, 16);
    if (editBuffer->header.patchIndex == r->index)
        std::memcpy (editBuffer->header.name, r->name, 16);
    listChanged = 1;
    changed = 1;
    if (flag == 1)
        sendPatch (recordBytes (*r));
}

void PresetManager::setChainOrder (const ChainOrderRecord* r, int flag)
{
    if (! isValidPatchIndex (r->patchIndex))
        return;

    auto apply = [r] (ChainOrderRecord& c)
    {
        c.marker1 = r->marker1;
        c.marker2 = r->marker2;
        std::memcpy (c.order, r->order, sizeof (c.order));
    };

    // With a stored address the stored patch is changed. Otherwise only an edit buffer showing the
    // same patch is changed; a record for another patch changes nothing.
    if (addressLocation != 0)
    {
        apply (patches.getUnchecked (r->patchIndex)->chain);
    }
    else if (r->patchIndex == editBuffer->header.patchIndex)
    {
        apply (editBuffer->chain);
        notify ([&] (UpdateUIListener& l) { l.chainOrderChanged (&editBuffer->chain); });
    }

    if (flag == 1)
        sendPatch (recordBytes (*r), editBuffer->header.patchIndex, addressLocation);
    else
        changed = 1;
}

void PresetManager::setPatchLabel (const PatchLabelRecord* r, int flag)
{
    if (! isValidPatchIndex (r->index))
        return;
    auto* t = addressLocation != 0 ? patches.getUnchecked (r->index) : editBuffer.get();
    writePatchLabel (t->header, readName16 (*r));
    listChanged = 1;
    changed = 1;
    // The label is sent only while the address is the edit buffer; with a stored address the
    // editor's change stays local.
    if (flag == 1 && addressLocation == 0)
        sendPatch (recordBytes (*r), r->index, LOCATION_EDIT_BUFFER);
}

void PresetManager::setPatchNote (const PatchNoteRecord* r, int flag)
{
    if (! isValidPatchIndex (r->patchIndex))
        return;
    auto* t = addressLocation != 0 ? patches.getUnchecked (r->patchIndex) : editBuffer.get();
    // Only 40 bytes of the note field are read as printable text.
    writePatchNote (t->header, readPrintableTextField (r->note, 40));
    listChanged = 1;
    changed = 1;
    if (flag == 1 && addressLocation == 0)
        sendPatch (recordBytes (*r), r->patchIndex, LOCATION_EDIT_BUFFER);
}

void PresetManager::setExpAssign (const ExpAssignRecord* r, int flag)
{
    if (! isExpSlot (r->slot) || ! isModuleOrNone (r->module))
        return;
    auto& element = target().expAssigns[expElement (r->slot)];
    // The whole record replaces the element, with its length forced to 12, so the sent copy and
    // the stored one agree.
    element = *r;
    element.length = 12;
    if (flag == 1)
    {
        sendPatch (recordBytes (element));
        return;
    }
    // From the unit the panel is flagged for refresh and listeners are told; `changed` is raised
    // on neither path.
    expPanelRefresh = 1;
    notify ([&] (UpdateUIListener& l) { l.expAssignChanged (editBuffer.get()); });
}

void PresetManager::setExpTarget (const ExpTargetRecord* r, int flag)
{
    if (! isExpSlot (r->slot) || ! isModuleOrNone (r->module))
        return;

    auto& t = target();
    const int k = expElement (r->slot), group = r->slot >> 4;
    auto& element = t.expAssigns[k];
    element.slot = r->slot;
    element.module = r->module;
    element.paramIndex = r->paramIndex;

    // A pedal pointed at no module has no range, so both bounds are zero.
    if (r->module == 255)
    {
        element.bound1 = element.bound2 = 0.0f;
    }
    else
    {
        // Bounds come from the control's range first. Another element of the same group with the
        // same module and parameter then passes on its bounds, and the last such sibling wins. For
        // slot 0x11, k = 4 and elements 3 and 5 are checked.
        controlBounds (r->module, t.modules[r->module].algorithmCode, r->paramIndex, element.bound1, element.bound2);
        for (int other = group * 3; other < group * 3 + 3; ++other)
        {
            const auto& o = t.expAssigns[other];
            if (other != k && o.module == element.module && o.paramIndex == element.paramIndex)
            {
                element.bound1 = o.bound1;
                element.bound2 = o.bound2;
            }
        }
    }

    if (flag == 1)
    {
        sendPatch (recordBytes (element));
        // From the editor the record is sent, and `changed` and both refresh flags are cleared. No
        // push follows until something else raises `changed`.
        changed = expSettingsRefresh = expPanelRefresh = 0;
        return;
    }
    changed = 1;
    expSettingsRefresh = expPanelRefresh = 1;
}

void PresetManager::setExpRange (const ExpRangeRecord* r, int flag)
{
    if (! isExpSlot (r->slot))
        return;

    auto& t = target();
    const int k = expElement (r->slot), group = r->slot >> 4;
    auto& element = t.expAssigns[k];
    element.slot = r->slot;

    int others = 0;
    // which 1 sets bound1 and which 0 sets bound2; any other value only records the slot. The
    // matching uses the element's stored module and parameter, not fields of this record.
    if (r->which == 1 || r->which == 0)
    {
        (r->which == 1 ? element.bound1 : element.bound2) = r->value;
        for (int other = group * 3; other < group * 3 + 3; ++other)
        {
            auto& o = t.expAssigns[other];
            if (other != k && o.module == element.module && o.paramIndex == element.paramIndex)
            {
                (r->which == 1 ? o.bound1 : o.bound2) = r->value;
                ++others;
            }
        }
    }
    changed = 1;

    if (flag == 1)
        for (int i = 0; i <= others; ++i)
            sendPatch (recordBytes (*r));
}

void PresetManager::setCtrlTarget (const CtrlTargetRecord* r, int flag)
{
    if (r->index >= kNumCtrls)
        return;
    // Merged into the stored target rather than copied whole. The outgoing record is built by
    // merging into a fresh record, so it carries only what the merge takes from r.
    mergeCtrlTargetRecord (target().ctrls[r->index], *r);
    if (flag == 1)
    {
        CtrlTargetRecord out;
        mergeCtrlTargetRecord (out, *r);
        sendPatch (recordBytes (out));
        return;
    }
    changed = 1;
}

void PresetManager::setQuickKnob (const QuickKnobRecord* r, int flag)
{
    if (r->knob >= kNumQuickKnobs || ! isQuickKnobTarget (r->target))
        return;
    auto& q = target().quickKnobs[r->knob];
    // Reset first, so fields other than knob, target and parameter take their initial values and
    // nothing of the previous assignment remains.
    initQuickKnobRecord (q);
    q.knob = r->knob;
    q.target = r->target;
    q.paramIndex = r->paramIndex;
    changed = 1;
    quickKnobRefresh = 1;
    if (flag == 1)
        sendPatch (recordBytes (*r));
}

void PresetManager::setSelectedModule (const SelectedModuleRecord* r, int flag)
{
    if (! isModule (r->module))
        return;
    target().selectedModule = r->module;
    changed = 1;
    if (flag == 1)
        sendPatch (recordBytes (*r));
}

void PresetManager::setModule (const ModuleRecord* r, int flag)
{
    if (! isModule (r->module))
        return;
    auto& m = target().modules[r->module];
    // The whole module record is replaced, with its length forced to 68.
    m = *r;
    m.length = 68;
    changed = 1;
    if (flag == 1)
        sendPatch (recordBytes (m));
}

void PresetManager::setModuleSwitch (const ModuleSwitchRecord* r, int flag)
{
    if (! isModule (r->module))
        return;
    target().modules[r->module].enabled = r->enabled;
    changed = 1;
    if (flag == 1)
        sendPatch (recordBytes (*r));
}

void PresetManager::setModuleAlgorithm (const ModuleAlgorithmRecord* r, int flag)
{
    if (! isModule (r->module))
        return;

    auto& t = target();
    const int d = r->module;
    const auto name = moduleNameForId (d);
    auto* catalogue = DataManager::getInstance();

    t.modules[d].algorithmCode = r->algorithmCode;
    const int position = catalogue->indexOfCode (name, (int) r->algorithmCode);
    const auto& list = catalogue->getAlgorithms (name);
    // Default values are loaded only when the catalogue knows the new code; an unknown code keeps
    // the old values under the new code.
    if (position >= 0 && position < list.size())
        for (int p = 0; p < kNumParamSlots; ++p)
            t.modules[d].values[p] = list.getUnchecked (position)->defaults[p];

    // Quick knobs and pedal assignments aimed at this module fall back to parameter 0, since the
    // new algorithm's parameters differ.
    for (auto& q : t.quickKnobs)
        if (q.target == d)
            q.paramIndex = 0;
    for (auto& x : t.expAssigns)
        if (x.module == d)
            x.paramIndex = 0;

    // Only for an editor change to the AMP module with auto CAB match on. The CAB code is replaced
    // without loading its defaults and without a send of its own; 0 and -1 from the catalogue mean
    // no match.
    if (flag == 1 && d == MODULE_AMP && systemSettings.autoCabMatch == 1)
    {
        const int cab = catalogue->getCabCodeForAmp ((int) r->algorithmCode);
        if (cab != 0 && cab != -1)
            t.modules[MODULE_CAB].algorithmCode = (uint32_t) cab;
    }

    changed = 1;
    if (flag == 1)
        sendPatch (recordBytes (*r));
}

// Device-wide records ------------------------------------------------------------------------

void PresetManager::setSystemSettings (const SystemSettingsRecord* r, int flag)
{
    // A current patch outside the list keeps the one in force.
    const auto current = systemSettings.currentPatch;
    copySystemSettingsRecord (systemSettings, *r);
    if (! isValidPatchIndex (systemSettings.currentPatch))
        systemSettings.currentPatch = current;

    // The global tempo is clamped to 40 to 250, and the tempo record follows it.
    systemSettings.globalTempo = clampTempo (systemSettings.globalTempo);
    tempo.tempo = systemSettings.globalTempo;
    // Taken from the incoming record, not the copy.
    firmwareVersion = r->firmwareVersion;
    changed = 1;

    // From the editor the whole stored record is sent; from the unit listeners hear that settings
    // arrived.
    if (flag == 1)
        sendRecords (recordBytes (systemSettings));
    else
        notify ([] (UpdateUIListener& l) { l.systemSettingsReceived(); });
}

void PresetManager::selectCurrentPatch (int v)
{
    {
        // The lock covers clearing marks, the new selection and the patch load, so the link sees
        // no half-changed list.
        const DeliveryLock lock;
        if (! lock.isLocked())
            return;   // the link is closing on the message thread: marks and selection stay
        // Entries above 198 or beyond the list are skipped when the marks are cleared.
        for (int i : selection)
            if (i <= 198 && i < patches.size())
                patches.getUnchecked (i)->setSelectedMark (0);
        selection = { v };
        // Loading the same patch again is skipped, which keeps unsaved edit-buffer changes.
        if (v != getCurrentPatch())
        {
            systemSettings.currentPatch = (uint16_t) v;
            loadPatch (v);
        }
    }

    // Reached only when the lock was taken; the refresh flags and the notification follow the new
    // selection.
    expSettingsRefresh = expPanelRefresh = 1;
    notify ([&] (UpdateUIListener& l) { l.selectionChanged (selection); });
}

void PresetManager::setSystemParam (const SystemParamRecord* r, int flag)
{
    const int s = r->selector;
    const uint16_t v = r->value;
    // A current-patch selector naming an invalid patch is dropped before anything is stored or
    // sent.
    if (s == SYS_CURRENT_PATCH && ! isValidPatchIndex (v))
        return;

    // systemSettingsFieldFor gives offsets relative to this pointer, four bytes into the record.
    auto* payload = reinterpret_cast<uint8_t*> (&systemSettings) + 4;
    int offset = 0, width = 0;
    const bool fromUnit = flag != 1;

    if (s == SYS_CURRENT_PATCH)
    {
        selectCurrentPatch (v);
    }
    else if (s == 10 || s == 38 || s == 39 || s == SYS_FS_RESET || s > 42)
    {
    }
    else if (s == 13)
    {
        expSettingsRefresh = expPanelRefresh = 1;
    }
    else if (s == SYS_USER_IR_DELETE)
    {
        // Deleting a user IR blanks the name and slot value of its CAB entry; an unknown slot is
        // ignored.
        if (auto* entry = userIrEntry (v))
        {
            entry->name = {};
            entry->slotValue = 0;
        }
    }
    else if (s == 25)
    {
        // Selector 25 writes the edit buffer's drum byte. Only a change from the unit triggers the
        // refresh and the drum notification.
        editBuffer->header.drumByte = (uint8_t) v;
        if (fromUnit)
        {
            expSettingsRefresh = expPanelRefresh = 1;
            notify ([&] (UpdateUIListener& l) { l.drumPlayChanged (&drumPlay); });
        }
    }
    else if (s == 35 || s == 36)
    {
        // 35 and 36 are the bank-select modes of footswitch records 0 and 1; 41 and 42 below are
        // their display modes.
        footswitches[s - 35].bankSelectMode = (uint8_t) v;
    }
    else if (s == 41 || s == 42)
    {
        footswitches[s - 41].displayMode = (uint8_t) v;
    }
    else if (systemSettingsFieldFor (s, offset, width))
    {
        // A one-byte field takes the value's low byte: 0x0123 stores 0x23. A two-byte field takes
        // both bytes in host order.
        if (width == 1)
            payload[offset] = (uint8_t) v;
        else
            std::memcpy (payload + offset, &v, 2);

        if (s == SYS_EXP2_MODE)
            expSettingsRefresh = expPanelRefresh = 1;
        if (s == SYS_GLOBAL_EQ_ON && fromUnit)
            notify ([&] (UpdateUIListener& l) { l.globalEqChanged (&globalEq); });
    }

    // From the unit only `changed` is raised. From the editor the record is sent without raising
    // `changed`, and the three level selectors go out with merge id 2.
    if (fromUnit)
    {
        changed = 1;
        return;
    }
    const bool merged = s == SYS_INPUT_LEVEL || s == SYS_REC_LEVEL || s == SYS_MONITOR_LEVEL;
    sendRecords (recordBytes (*r), merged ? 2 : 0);
}

void PresetManager::setTempo (const TempoRecord* r, int flag)
{
    tempo.type = REC_TEMPO;
    tempo.length = 4;
    // The stored tempo is clamped and tempoOn is reduced to 0 or 1.
    tempo.tempo = clampTempo (r->tempo);
    tempo.tempoOn = r->tempoOn != 0 ? 1 : 0;
    tempo.byte3 = r->byte3;
    changed = 1;
    if (flag == 1)
    {
        // The outgoing copy keeps the record's own tempo and tempoOn values; only type and length
        // are set.
        TempoRecord out = *r;
        out.type = REC_TEMPO;
        out.length = 4;
        sendRecords (recordBytes (out));
    }
}

void PresetManager::setDrumPlay (const DrumPlayRecord* r, int)
{
    // Copied whole, with the length forced to 6. Every call is treated as a reply: the drum
    // request is reported done and the play state is reported.
    drumPlay = *r;
    drumPlay.length = 6;
    notify ([] (UpdateUIListener& l) { l.requestProgress (REQUEST_DRUM_STATE, 0, true); });
    notify ([&] (UpdateUIListener& l) { l.drumPlayChanged (&drumPlay); });
    // The flag can only set editBufferModified here, never clear it.
    if (r->modifiedFlag == 1)
        editBufferModified = 1;
    changed = 1;
}

void PresetManager::setDrumControl (const DrumControlRecord* r, int flag)
{
    switch (r->selector)
    {
        case DRUM_CTL_PLAY:     drumPlay.playState = r->value; break;
        case DRUM_CTL_MODIFIED: editBufferModified = r->value == 1 ? 1 : 0; break;
        // The drum value also goes into the edit buffer's header, which is why the pedal views are
        // flagged for refresh.
        case DRUM_CTL_VALUE:
            drumPlay.drumValue = r->value;
            editBuffer->header.drumByte = (uint8_t) r->value;
            expSettingsRefresh = expPanelRefresh = 1;
            break;
        default: break;
    }
    changed = 1;
    if (flag == 1)
    {
        // Only selectors numbered up to DRUM_CTL_VALUE are sent; from the unit every selector ends
        // in a notification.
        if (r->selector <= DRUM_CTL_VALUE)
            sendRecords (recordBytes (*r));
        return;
    }
    notify ([&] (UpdateUIListener& l) { l.drumPlayChanged (&drumPlay); });
}

void PresetManager::setDrumSettings (const DrumSettingsRecord* r, int flag)
{
    drumSettings.type = r->type;
    // Only these fields are taken, with the length forced to 8, so the sent record is the stored
    // one.
    drumSettings.length = 8;
    drumSettings.pattern = r->pattern;
    drumSettings.tempo = r->tempo;
    drumSettings.level = r->level;
    drumSettings.sync = r->sync;
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (drumSettings));
}

void PresetManager::setDrumParam (const DrumParamRecord* r, int flag)
{
    switch (r->selector)
    {
        case DRUM_PATTERN: drumSettings.pattern = r->value; break;
        case DRUM_LEVEL:   drumSettings.level = r->value; break;
        case DRUM_TEMPO:   drumSettings.tempo = r->value; break;
        case DRUM_SYNC:    drumSettings.sync = (uint8_t) r->value; break;
        // An unknown selector stores and sends nothing but still raises `changed`.
        default:           changed = 1; return;
    }
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r), r->selector == DRUM_LEVEL ? 2 : 0);
}

void PresetManager::setGlobalEq (const GlobalEqRecord* r, int flag)
{
    copyGlobalEqRecord (globalEq, *r);
    if (flag == 1)
        sendRecords (recordBytes (globalEq));
    else
        changed = 1;
}

void PresetManager::setGlobalEqParam (const GlobalEqParamRecord* r, int flag)
{
    if (r->valueIndex >= kNumGlobalEqValues)
        return;
    globalEq.values[r->valueIndex] = r->value;
    if (flag == 1)
        sendRecords (recordBytes (*r), r->valueIndex);
}

void PresetManager::setFootswitch (const FootswitchRecord* r, int flag)
{
    if (! isFootswitch (r->recordIndex))
        return;
    // Copied into the record named by its own index; the stored record, not r, is what gets sent.
    copyFootswitchRecord (footswitches[r->recordIndex], *r);
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (footswitches[r->recordIndex]));
}

void PresetManager::setFootswitchName (const FootswitchNameRecord* r, int flag)
{
    if (! isFootswitch (r->index))
        return;
    std::memcpy (footswitches[r->index].name, r->name, 16);
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r));
}

void PresetManager::setFootswitchParam (const FootswitchParamRecord* r, int flag)
{
    if (! isFootswitch (r->recordIndex))
        return;
    // Fields 24 and above are dropped and only `changed` is raised, so settings is never written
    // past its 24 entries.
    if (r->field >= 24)
    {
        changed = 1;
        return;
    }
    footswitches[r->recordIndex].settings[r->field] = r->value;
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r));
}

void PresetManager::setStyleName (const StyleNameRecord* r, int flag)
{
    const int index = r->index;
    const bool known = isStyle (index);
    if (known)
    {
        auto& names = ConstVar::getInstance()->styleNames;
        // The table is padded with empty names up to its full size, so set() can write any valid
        // index.
        while (names.size() < kNumStyleNames)
            names.add ({});
        names.set (index, readName16 (*r));
    }
    // Progress is reported even for an index outside the table, with `known` telling the listener
    // whether the name was taken.
    notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_STYLE_NAME, index, known); });
    listChanged = 1;
    changed = 1;
    if (flag == 1 && known)
        sendRecords (recordBytes (*r));
}

// User impulse responses and clones ------------------------------------------------------------

void PresetManager::setUserIrInfo (const UserIrInfoRecord* r, int flag)
{
    if (auto* entry = userIrEntry (r->slot))
    {
        // The name is read as printable text from 16 bytes. A slot with no CAB entry still reports
        // progress.
        entry->name = readPrintableTextField (r->name, 16);
        entry->slotValue = r->value;
        entry->slotState = r->state;
    }
    const int slot = r->slot;
    notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_USER_IR_INFO, slot, true); });
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r));
}

void PresetManager::setCloneInfo (const CloneInfoRecord* r, int flag)
{
    DataManager::getInstance()->setCloneName (r->slot, readPrintableTextField (r->name, 16), r->value, r->state);
    const int slot = r->slot;
    notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_CLONE_INFO, slot, true); });
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r));
}

void PresetManager::setUserIrName (const UserIrNameRecord* r, int flag)
{
    if (auto* entry = userIrEntry (r->index))
        entry->name = readName16 (*r);
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r));
}

void PresetManager::setCloneName (const CloneNameRecord* r, int flag)
{
    // Every FX1, FX2 and AMP entry with the clone's code takes the name, so a clone offered in
    // several modules shows one name.
    const int code = ConstVar::getInstance()->getCloneCodeBase() + r->index;
    const auto text = readName16 (*r);
    for (auto* module : { "FX1", "FX2", "AMP" })
        for (auto* entry : DataManager::getInstance()->getAlgorithms (module))
            if (entry->code == code)
                entry->name = text;
    changed = 1;
    if (flag == 1)
        sendRecords (recordBytes (*r));
}

void PresetManager::setUserIrState (const UserIrStateRecord* r, int flag)
{
    if (flag != 1)
    {
        // Only results from the unit are reported; 1 counts as success.
        const bool set = r->result == 1;
        notify ([&] (UpdateUIListener& l) { l.userIrStateChanged (set); });
    }
    changed = 1;
}

void PresetManager::setCloneState (const CloneStateRecord* r, int flag)
{
    if (flag != 1)
    {
        const bool set = r->result == 1;
        notify ([&] (UpdateUIListener& l) { l.cloneStateChanged (set); });
    }
    changed = 1;
}

void PresetManager::sendUserIrData (const UserIrDataRecord* r)
{
    // Outgoing only: nothing is stored.
    sendRecords (recordBytes (*r));
    changed = 1;
}

void PresetManager::sendCloneData (const CloneDataRecord* r)
{
    sendRecords (recordBytes (*r));
    changed = 1;
}

// Saving -----------------------------------------------------------------------------------------

void PresetManager::patchSaved (const SavePatchRecord* r, int)
{
    if (! isValidPatchIndex (r->index))
        return;
    // An editor save is matched by the index it was sent with, not by its current location.
    const auto awaited = std::find_if (unconfirmedSaves.begin(), unconfirmedSaves.end(),
                                       [r] (const UnconfirmedSave& s) { return s.sent == r->index; });
    if (awaited != unconfirmedSaves.end())
    {
        // A save of the editor's own: the stored patch took the saved copy when it was sent,
        // while the edit buffer may show another patch by now (save, then change patch), and
        // moves may have renumbered the saved one (save, then drop rows).
        const int location = awaited->location;
        unconfirmedSaves.erase (awaited);
        // The name goes to the stored patch at the save's tracked location, which movePatch keeps
        // up to date.
        std::memcpy (patches.getUnchecked (location)->header.name, r->name, 16);
        if (editBuffer->header.patchIndex == location)
            std::memcpy (editBuffer->header.name, r->name, 16);
        listChanged = 1;
        changed = 1;
        return;
    }
    // A save the editor did not send, made on the unit: the edit buffer is renamed and copied into
    // that slot, and it becomes the patch shown.
    std::memcpy (editBuffer->header.name, r->name, 16);
    auto* stored = patches.getUnchecked (r->index);
    stored->assign (*editBuffer);
    stored->header.patchIndex = r->index;
    editBuffer->header.patchIndex = r->index;
    editBufferModified = 0;
    listChanged = 1;
    changed = 1;
}

void PresetManager::saveEditBuffer (int patchIndex, int flag)
{
    if (! isValidPatchIndex (patchIndex))
        return;
    // Stored locally before sending, so the list shows the save at once. The confirmation is later
    // matched by patchSaved.
    storeEditBuffer (editBuffer.get(), patchIndex);
    if (flag == 1)
    {
        const auto name = readPatchName (editBuffer->header);
        unconfirmedSaves.push_back ({ patchIndex, patchIndex });
        eachSender ([&] (SendMsgListener& s) { s.savePatch (patchIndex, name); });
    }
    changed = 1;
}

void PresetManager::saveEditBufferAs (const SavePatchRecord* r, int flag)
{
    if (! isValidPatchIndex (r->index))
        return;
    writePatchName (editBuffer->header, readName16 (*r));
    // The patch the edit buffer showed before loses its mark before the buffer moves to r->index.
    if (auto* old = getPatch (editBuffer->header.patchIndex))
        old->setSelectedMark (0);
    storeEditBuffer (editBuffer.get(), r->index);
    listChanged = 1;
    if (flag == 1)
        sendSavePatch (*r);
    changed = 1;
}

void PresetManager::sendSavePatch (const SavePatchRecord& record)
{
    unconfirmedSaves.push_back ({ record.index, record.index });
    sendRecords (recordBytes (record));
}

void PresetManager::storeEditBuffer (PresetModel* model, int index)
{
    auto* stored = getPatch (index);
    // Nothing happens for an unknown index or a null model. Copying is skipped when the model is
    // that stored patch itself.
    if (stored == nullptr || model == nullptr)
        return;
    if (model != stored)
        stored->assign (*model);
    stored->header.patchIndex = (uint16_t) index;
    // The edit buffer takes the index even when the stored model was another object.
    editBuffer->header.patchIndex = (uint16_t) index;
    editBufferModified = 0;
    listChanged = 1;
}

void PresetManager::storeModel (PresetModel* model)
{
    if (model == nullptr)
        return;
    // Stored at the model's own index; an index outside the list does nothing. The list is not
    // flagged as changed.
    if (auto* stored = getPatch (model->header.patchIndex))
    {
        if (model != stored)
            stored->assign (*model);
        editBufferModified = 0;
    }
}

void PresetManager::sendPatchReset (int index)
{
    PatchResetRecord r;
    r.patchIndex = (uint16_t) index;
    // The reset goes to stored memory, and the patch is then asked for again, so the list shows
    // what the unit holds after the reset.
    sendPatch (recordBytes (r), index, LOCATION_STORED);
    eachSender ([&] (SendMsgListener& s) { s.requestPatch (index); });
}

void PresetManager::patchResetFailed (const juce::Array<int>& patchIndices)
{
    // Ends the reset and moves the address back to the edit buffer.
    runningRequest = REQUEST_DONE;
    addressLocation = LOCATION_EDIT_BUFFER;
    // The patches were already reset locally by the delete action, so each valid one is read again
    // from the unit to show its real content.
    for (int index : patchIndices)
        if (isValidPatchIndex (index))
            eachSender ([&] (SendMsgListener& s) { s.requestPatch (index); });
    listChanged = 1;
    changed = 1;
    // Every index in the list gets a failure report, valid or not.
    for (int index : patchIndices)
        notify ([&] (UpdateUIListener& l) { l.requestProgress (REQUEST_PATCH_RESET, index, false); });
}

void PresetManager::uploadPreset (const uint8_t* blob, int length, int patchIndex, int extra)
{
    if (blob == nullptr || length < 4 || ! isValidPatchIndex (patchIndex))
        return;
    // The last four bytes, the blob's own CRC-32, are left out of both the upload and the local
    // parse: a 1000-byte blob sends 996.
    const int recordLength = length - 4;
    const DeviceMessage records (blob, recordLength);
    eachSender ([&] (SendMsgListener& s) { s.uploadPatch (records, recordLength, patchIndex); });
    // Set before parsing, so target() and setPatchHeader put the parsed records into the stored
    // patch. The address stays on stored memory afterwards.
    addressLocation = LOCATION_STORED;
    ReceivedMsgHandle::getInstance()->parseMessage (blob, recordLength, extra);
    changed = 1;
}

// Selection and the current patch ----------------------------------------------------------------

void PresetManager::setPatchSelected (const PatchSelectRecord* r, int flag)
{
    const int i = r->patchIndex;
    // The select-all index changes no marks; it only triggers the notification.
    if (i != kPatchSelectAll)
    {
        if (! isValidPatchIndex (i))
            return;
        if (r->selected == 1)
        {
            selection.insert (i);
            patches.getUnchecked (i)->setSelectedMark (1);
        }
        else
        {
            selection.erase (i);
            // Deselecting the patch the edit buffer shows also clears the edit buffer's own mark.
            if (editBuffer->header.patchIndex == i)
                editBuffer->setSelectedMark (0);
            patches.getUnchecked (i)->setSelectedMark (0);
        }
        // `changed` is raised only for flag 0.
        if (flag == 0)
            changed = 1;
    }
    notify ([&] (UpdateUIListener& l) { l.selectionChanged (selection); });
}

void PresetManager::setSelection (const PatchSelection& patchIndices)
{
    selection.clear();
    for (int i : patchIndices)
        if (isValidPatchIndex (i))
            selection.insert (i);
    // The marks of every patch are rebuilt from the new set; invalid indices were dropped above.
    // No listener is notified.
    for (int i = 0; i < getNumPresets(); ++i)
        patches.getUnchecked (i)->setSelectedMark (selection.count (i) > 0 ? 1 : 0);
}

void PresetManager::loadPatch (int index)
{
    if (! isValidPatchIndex (index))
        return;
    // Nothing changes when the lock cannot be taken.
    const DeliveryLock lock;
    if (! lock.isLocked())
        return;

    systemSettings.currentPatch = (uint16_t) index;
    addressIndex = index;
    // The address goes back to the edit buffer, so later patch records edit the loaded copy.
    addressLocation = LOCATION_EDIT_BUFFER;
    if (auto* old = getPatch (editBuffer->header.patchIndex))
        old->setSelectedMark (0);
    // Contents are copied into the existing edit buffer, which stays the same object.
    replaceEditBuffer (*patches.getUnchecked (index));
    editBuffer->setSelectedMark (1);
    editBufferModified = 0;
}

void PresetManager::reloadCurrentPatch()
{
    loadPatch (getCurrentPatch());
    changed = 1;
}

// Moves -------------------------------------------------------------------------------------------

void PresetManager::movePatch (int from, int to, int flag)
{
    // Position kNumPatches means after the last location.
    if (! isValidPatchIndex (from) || to < 0 || to > kNumPatches)
        return;

    {
        const DeliveryLock lock;
        if (! lock.isLocked())
            return;
        // Where the patch at location i stands after the move.
        const auto follow = [from, to] (int i)
        {
            if (from == to)
                return i;
            if (i == from)
                return to < from ? to : to - 1;
            if (to <= i && i < from)
                return i + 1;
            if (from < i && i < to)
                return i - 1;
            return i;
        };
        const int c = follow (editBuffer->header.patchIndex);
        auto indexOf = [this] (int i) -> uint16_t& { return patches.getUnchecked (i)->header.patchIndex; };

        // Only header indices are renumbered here; the sort below then reorders the list itself to
        // match them.
        if (to < from)
        {
            for (int i = from - 1; i >= to; --i)
                ++indexOf (i);
            indexOf (from) = (uint16_t) to;
        }
        else if (from < to)
        {
            for (int i = from + 1; i <= to - 1; ++i)
                --indexOf (i);
            indexOf (from) = (uint16_t) (to - 1);
        }
        // Only the moved patch's selection entry follows it; other selected indices keep their
        // numbers even when their patches shifted.
        if (from != to && selection.erase (from) > 0)
            selection.insert (follow (from));
        // Pending saves follow their patch, so patchSaved renames the right row.
        for (auto& save : unconfirmedSaves)
            save.location = follow (save.location);

        PatchIndexOrder order;
        patches.sort (order);
        // The edit buffer and the current patch follow the patch they showed, computed before
        // renumbering.
        editBuffer->header.patchIndex = (uint16_t) c;
        systemSettings.currentPatch = (uint16_t) c;
    }

    if (flag == 1)
    {
        // The record carries the positions as given, using the same insertion-point rule.
        PatchMoveRecord r;
        r.from = (uint16_t) from;
        r.to = (uint16_t) to;
        sendRecords (recordBytes (r));
    }
    changed = 1;
}

void PresetManager::commitPatchOrder (int flag)
{
    // Sends a commit record, which closes a series of moves.
    if (flag == 1)
        sendRecords (recordBytes (PatchOrderCommitRecord()));
    changed = 1;
}

void PresetManager::moveSelectedPatches (int mode, int flag)
{
    // Modes: 0 to the top, 1 to the bottom, 2 up one row, 3 down one row; any other mode does
    // nothing.
    if (mode < 0 || mode > 3)
        return;

    // A snapshot is taken because the loops below rewrite the selection while moving.
    const std::vector<int> s (selection.begin(), selection.end());
    const int n = (int) s.size();

    // The last selected patch goes to the end first. Each next one goes just before the last one
    // moved, so with N patches they land at N-1, N-2 and so on, in their old order.
    auto toBottom = [&]
    {
        int p = kNumPatches;
        for (int k = n - 1; k >= 0; --k)
        {
            movePatch (s[(size_t) k], p, flag);
            selection.erase (s[(size_t) k]);
            selection.insert (p - 1);
            --p;
        }
    };

    if (mode == 0)
    {
        // The k-th selected patch moves to row k, so the selected patches end up at the top in
        // order.
        for (int k = 0; k < n; ++k)
        {
            movePatch (s[(size_t) k], k, flag);
            selection.erase (s[(size_t) k]);
            selection.insert (k);
        }
    }
    else if (mode == 1)
    {
        toBottom();
    }
    else if (mode == 2)
    {
        if (n > 0)   // nothing to move up
        {
            // Starts one row above the first selected patch, or at 0 when that patch is already at
            // the top.
            int j = s[0] > 0 ? s[0] - 1 : 0;
            for (int k = 0; k < n; ++k)
            {
                movePatch (s[(size_t) k], j, flag);
                selection.erase (s[(size_t) k]);
                selection.insert (j);
                ++j;
            }
        }
    }
    else
    {
        // j = last selected + 2 inserts the last patch one row lower, since positions are
        // insertion points. An empty selection gives 2 and moves nothing.
        int j = n > 0 ? s[(size_t) n - 1] + 2 : 2;
        // Moving down from the last rows falls back to the bottom move.
        if (j >= kNumPatches)
        {
            toBottom();
        }
        else
        {
            for (int k = n - 1; k >= 0; --k)
            {
                movePatch (s[(size_t) k], j, flag);
                selection.erase (s[(size_t) k]);
                selection.insert (j - 1);
                --j;
            }
        }
    }

    // The commit is always sent, whatever flag the moves used.
    commitPatchOrder (1);
    changed = 1;
}

// Patch menu --------------------------------------------------------------------------------------

void PresetManager::presetMenuAction (juce::Array<int> patchIndices, int action)
{
    // Actions that need one patch use the first given index, or 0 for an empty list.
    const int first = patchIndices.isEmpty() ? 0 : patchIndices.getFirst();
    changed = 1;

    switch (action)
    {
        // Import and export act on the current selection, not on the indices passed in.
        case 0: notify ([&] (UpdateUIListener& l) { l.importRequested (selection); }); break;
        case 1: notify ([&] (UpdateUIListener& l) { l.exportRequested (selection); }); break;
        case 2:
        case 3:
        {
            auto* p = getPatch (first);
            if (p == nullptr)
                break;
            const auto name = readPatchName (p->header);
            if (action == 2)
                notify ([&] (UpdateUIListener& l) { l.renamePatchRequested (first, name); });
            else
                notify ([&] (UpdateUIListener& l) { l.editStyleRequested (first, name); });
            break;
        }
        case 4:
        {
            // Copying the patch on show takes the edit buffer, with unsaved edits; any other patch
            // is copied from the list.
            if (first == editBuffer->header.patchIndex)
                clipboard = PresetModel::copyFrom (editBuffer.get());
            else if (auto* p = getPatch (first))
                clipboard = PresetModel::copyFrom (p);
            break;
        }
        case 5:
        {
            auto* destination = getPatch (first);
            if (clipboard == nullptr || destination == nullptr)
                break;
            // Both records that name their patch point at the destination.
            clipboard->header.patchIndex = (uint16_t) first;
            clipboard->chain.patchIndex = (uint16_t) first;
            replaceEditBuffer (*clipboard);
            const auto blob = clipboard->serialize();
            // Sent with the CRC-32 left off by uploadPreset. The parse inside it writes the stored
            // patch under a stored address.
            uploadPreset (blob.getRawDataPointer(), blob.size(), first, 1);
            // The destination's chain record is also copied field by field, with its length forced
            // to 16.
            auto& chain = destination->chain;
            chain.type = clipboard->chain.type;
            chain.length = 16;
            chain.patchIndex = clipboard->chain.patchIndex;
            chain.marker1 = clipboard->chain.marker1;
            chain.marker2 = clipboard->chain.marker2;
            std::memcpy (chain.order, clipboard->chain.order, sizeof (chain.order));
            listChanged = 1;
            break;
        }
        case 6:
        {
            // Duplicates and invalid indices are dropped and the list is sorted before it reaches
            // the delete job.
            juce::Array<int> list;
            for (int i : patchIndices)
                if (isValidPatchIndex (i))
                    list.addIfNotAlreadyThere (i);
            list.sort();
            // Patches are reset locally at once; patchResetFailed reads them again when the unit
            // does not confirm.
            for (int i : list)
                patches.getUnchecked (i)->resetToDefaults();
            if (list.contains (editBuffer->header.patchIndex))
                editBuffer->resetToDefaults();

            // Any earlier delete job is dropped before a new one starts.
            deleteJob.reset();
            runningRequest = REQUEST_PATCH_RESET;
            if (auto& factory = deleteJobFactory())
            {
                deleteJob.reset (factory (list));
            }
            else
            {
                auto job = std::make_unique<DeletePreset> (list);
                job->start();
                deleteJob = std::move (job);
            }

            listChanged = 1;
            const int count = list.size();
            notify ([&] (UpdateUIListener& l) { l.showProgress (17, count, 200); });
            break;
        }
        case 7:
        {
            SavePatchRecord r;
            r.index = editBuffer->header.patchIndex;
            writeName16 (r, readPatchName (editBuffer->header));
            // Saves the edit buffer to its own patch under its current name, and marks the stored
            // copy as saved.
            sendSavePatch (r);
            if (auto* stored = getPatch (r.index))
                stored->assign (*editBuffer);
            editBufferModified = 0;
            listChanged = 1;
            break;
        }
        case 8:
        {
            // Every selected patch loses its mark except the current one.
            for (int i : selection)
                if (auto* p = getPatch (i))
                    p->setSelectedMark (i == getCurrentPatch() ? 1 : 0);
            editBuffer->setSelectedMark (1);
            // The set follows the marks: the current patch alone.
            selection.clear();
            if (isValidPatchIndex (getCurrentPatch()))
                selection.insert (getCurrentPatch());
            listChanged = 1;
            notify ([&] (UpdateUIListener& l) { l.selectionChanged (selection); });
            break;
        }
        default: break;
    }
}

void PresetManager::importPresetFiles (juce::Array<int>, juce::Array<juce::File> files)
{
    // The indices passed in are ignored; the current selection goes to the listeners with the
    // files.
    notify ([&] (UpdateUIListener& l) { l.importPresetFiles (selection, files); });
    changed = 1;
}

void PresetManager::renameUserIr (int value)
{
    notify ([&] (UpdateUIListener& l) { l.renameUserIrRequested (value); });
    changed = 1;
}

void PresetManager::importUserIr (int value)
{
    notify ([&] (UpdateUIListener& l) { l.importUserIrRequested (value); });
    changed = 1;
}

void PresetManager::renameClone (int value)
{
    notify ([&] (UpdateUIListener& l) { l.renameCloneRequested (value); });
    changed = 1;
}

void PresetManager::importClone (int value)
{
    notify ([&] (UpdateUIListener& l) { l.importCloneRequested (value); });
    changed = 1;
}
