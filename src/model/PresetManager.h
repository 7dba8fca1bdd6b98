#pragma once

#include "link/DataListener.h"
#include "link/ListenerArray.h"
#include "link/SendMsgHander.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/Drum.h"
#include "model/PresetModel.h"
#include "model/UpdateUIListener.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

/** The link state the manager follows. */
enum LinkState { LINK_NONE = 0, LINK_OPENED = 1, LINK_GREETED = 2, LINK_CLOSED = 4 };

/** The central data model: every patch of the unit and its global state as device records.
    It applies what the unit reports (flag 0), stores and sends what the user changes (flag 1)
    and tells the registered views what changed, at once or in a 500 ms batch. */
class PresetManager : private juce::DeletedAtShutdown,
                      public DataListener,
                      public juce::MultiTimer,
                      public MIDIDeviceInterfaceListener
{
public:
    static constexpr int pushTimerId = 15;
    static constexpr int numPatchModels = 256;

    ~PresetManager() override;

    static PresetManager* getInstance();
    static PresetManager* getInstanceWithoutCreating();
    static void deleteInstance();

    // Timer and connection events -------------------------------------------------------
    void timerCallback (int timerId) override;
    void deviceOpened() override;
    void deviceClosed() override;
    void deviceCloseRequested() override;
    void attachToDeviceManager();

    // Views -----------------------------------------------------------------------------
    void addUpdateUIListener (UpdateUIListener* listener);
    void removeUpdateUIListener (UpdateUIListener* listener);
    int getNumUpdateUIListeners() const { return uiListeners.size(); }

    /** The edit buffer: one object for the manager's whole life, so a view may keep it. */
    PresetModel* getEditBuffer() const { return editBuffer.get(); }
    const juce::OwnedArray<PresetModel>& getPatches() const { return patches; }
    /** The stored patch of an index 0 to 197; null for any other index. */
    PresetModel* getPatch (int index) const;
    PresetModel* getClipboard() const { return clipboard.get(); }
    /** The blob of a stored patch; empty for an index outside 0 to 197. */
    DeviceMessage getPatchBlob (int index) const;
    const PatchSelection& getSelection() const { return selection; }
    /** Replaces the selection set with the patch list's own (indices outside 0 to 197 are
        dropped) and sets the stored patches' selected marks to match; reports nothing. */
    void setSelection (const PatchSelection& patchIndices);
    int getCurrentPatch() const { return systemSettings.currentPatch; }

    void setEditBufferModified (uint8_t value) { editBufferModified = value; }
    void markPresetListChanged() { listChanged = 1; }
    void notifyPresetListChanged();

    // Firmware --------------------------------------------------------------------------
    bool checkFirmwareVersion() const;
    bool isFirmwareUpdateAvailable() const;
    bool isCloneUsedElsewhere (const juce::String& moduleName, int code) const;
    static bool isAmpCloneCode (int code);
    void setPendingFirmwareFile (const juce::String& path, uint8_t pending);

    // Patch list ------------------------------------------------------------------------
    /** Makes a stored patch (0 to 197) current; other indices are ignored. */
    void loadPatch (int index);
    void storeEditBuffer (PresetModel* model, int index);
    /** Sends a save's record (24 bytes, no merging) through every send listener and notes
        that the unit's confirmation is awaited: it then keeps the copy stored at the save. */
    void sendSavePatch (const SavePatchRecord& record);
    void storeModel (PresetModel* model);
    void sendPatchReset (int index);
    /** The delete job gave up: ends the reset mode, addresses the edit buffer again, reads
        the listed patches back from the unit and tells the views with requestProgress
        (REQUEST_PATCH_RESET, index, false) for each. */
    void patchResetFailed (const juce::Array<int>& patchIndices);
    void requestTempo();

    /** Makes the delete job of a patch-menu delete; the manager owns what it returns. */
    using DeleteJobFactory = std::function<juce::Component* (const juce::Array<int>& patchIndices)>;
    static void setDeleteJobFactory (DeleteJobFactory factory);
    juce::Component* getDeleteJob() const { return deleteJob.get(); }

    // DataListener ----------------------------------------------------------------------
    void closeDevice() override;
    void helloReceived (int state) override;
    void requestStatus() override;
    void jumpToUpdateMode() override;
    void patchSaved (const SavePatchRecord*, int flag) override;
    void factoryResetProgress (const FactoryResetRecord*, int flag) override;
    void setPresetAddress (const PresetAddressRecord*, int flag) override;
    void saveEditBuffer (int patchIndex, int flag) override;
    void setCtrlTarget (const CtrlTargetRecord*, int flag) override;
    void setExpAssign (const ExpAssignRecord*, int flag) override;
    void setExpTarget (const ExpTargetRecord*, int flag) override;
    void setExpRange (const ExpRangeRecord*, int flag) override;
    void setSystemParam (const SystemParamRecord*, int flag) override;
    void setPatchSetting (const PatchSettingRecord*, int flag) override;
    void setPatchHeader (const PatchHeaderRecord*, int flag) override;
    void setModule (const ModuleRecord*, int flag) override;
    void setModuleSwitch (const ModuleSwitchRecord*, int flag) override;
    void setModuleAlgorithm (const ModuleAlgorithmRecord*, int flag) override;
    void setParamValue (const ParamValueRecord*, int flag) override;
    void setParamValueSilently (const ParamValueRecord*, int flag) override;
    void setChainOrder (const ChainOrderRecord*, int flag) override;
    void setSelectedModule (const SelectedModuleRecord*, int flag) override;
    void setPatchName (const PatchNameRecord*, int flag) override;
    void setPatchLabel (const PatchLabelRecord*, int flag) override;
    void setStyleName (const StyleNameRecord*, int flag) override;
    void setPatchNote (const PatchNoteRecord*, int flag) override;
    void saveEditBufferAs (const SavePatchRecord*, int flag) override;
    void setSystemSettings (const SystemSettingsRecord*, int flag) override;
    void setDrumPlay (const DrumPlayRecord*, int flag) override;
    void setUserIrInfo (const UserIrInfoRecord*, int flag) override;
    void setUserIrName (const UserIrNameRecord*, int flag) override;
    void setUserIrState (const UserIrStateRecord*, int flag) override;
    void setCloneInfo (const CloneInfoRecord*, int flag) override;
    void setCloneName (const CloneNameRecord*, int flag) override;
    void setCloneState (const CloneStateRecord*, int flag) override;
    void firmwareMessage (int length, const uint8_t* bytes, int direction) override;
    void sendProgress (int sent, int total) override;
    void requestGlobalSettings() override;
    void request (int kind, int index, int flag) override;
    void setDrumParam (const DrumParamRecord*, int flag) override;
    void setDrumSettings (const DrumSettingsRecord*, int flag) override;
    void setGlobalEqParam (const GlobalEqParamRecord*, int flag) override;
    void setGlobalEq (const GlobalEqRecord*, int flag) override;
    void setTempo (const TempoRecord*, int flag) override;
    void setFootswitchName (const FootswitchNameRecord*, int flag) override;
    void setFootswitch (const FootswitchRecord*, int flag) override;
    void setFootswitchParam (const FootswitchParamRecord*, int flag) override;
    void messageParsed (int size, int patchIndex, int location, juce::Array<int> types, int extra) override;
    void setQuickKnob (const QuickKnobRecord*, int flag) override;
    void setDrumControl (const DrumControlRecord*, int flag) override;
    void movePatch (int from, int to, int flag) override;
    void commitPatchOrder (int flag) override;
    void setPatchSelected (const PatchSelectRecord*, int flag) override;
    void presetMenuAction (juce::Array<int> patchIndices, int action) override;
    void importPresetFiles (juce::Array<int> patchIndices, juce::Array<juce::File> files) override;
    void moveSelectedPatches (int mode, int flag) override;
    void uploadPreset (const uint8_t* blob, int length, int patchIndex, int extra) override;
    void reloadCurrentPatch() override;
    void renameUserIr (int value) override;
    void importUserIr (int value) override;
    void sendUserIrData (const UserIrDataRecord*) override;
    void renameClone (int value) override;
    void importClone (int value) override;
    void sendCloneData (const CloneDataRecord*) override;

    // State (set by views and jobs as well) ------------------------------------------------
    uint8_t busy = 0;
    uint8_t changed = 0;
    uint8_t listRebuildPending = 1;
    uint8_t expSettingsRefresh = 1;
    uint8_t expPanelRefresh = 1;
    uint8_t quickKnobRefresh = 1;
    uint8_t editBufferModified = 0;
    int32_t addressLocation = 0;
    int32_t addressIndex = 0;
    uint32_t firmwareVersion = 0;
    juce::String pendingFirmwareFile;
    int32_t linkState = LINK_NONE;

    SystemSettingsRecord systemSettings;
    TempoRecord tempo;
    DrumSettingsRecord drumSettings;
    DrumPlayRecord drumPlay;
    GlobalEqRecord globalEq;
    FootswitchRecord footswitches[kNumFootswitchRecords];
    Drum drum;

    int32_t runningRequest = -1;
    uint8_t firmwareUpdatePending = 0;
    uint8_t listChanged = 0;
    int32_t requestedIndex = -1;

private:
    PresetManager();

    /** The patch the current address names: stored patch addressIndex or the edit buffer. */
    PresetModel& target();
    void loadTemplate();
    void replaceEditBuffer (const PresetModel& source);
    void selectCurrentPatch (int index);
    bool storeParamValue (const ParamValueRecord& r, int flag);

    template <typename Fn> void notify (Fn&& fn);
    template <typename Fn> void eachSender (Fn&& fn);
    void sendPatch (const DeviceMessage& bytes, int patchIndex, int location, int mergeId = 0);
    void sendPatch (const DeviceMessage& bytes) { sendPatch (bytes, addressIndex, addressLocation); }
    void sendRecords (const DeviceMessage& bytes, int mergeId = 0);

    PatchSelection selection;
    /** A save sent and not yet confirmed by the unit: the location the record named, and
        where the saved patch stands now (moves sent after the save renumber it). */
    struct UnconfirmedSave
    {
        int sent = 0;
        int location = 0;
    };
    std::vector<UnconfirmedSave> unconfirmedSaves;
    ListenerArray<SendMsgListener> sendListeners;
    ListenerArray<UpdateUIListener> uiListeners;
    std::unique_ptr<juce::Component> deleteJob;
    std::unique_ptr<PresetModel> clipboard;
    std::unique_ptr<PresetModel> editBuffer;
    juce::OwnedArray<PresetModel> patches;

    static PresetManager* instance;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
