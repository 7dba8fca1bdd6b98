#pragma once

#include "model/Records.h"

#include <juce_core/juce_core.h>

/** Where a change enters the data model. Decoders of received records call it with the flag 0
    (from the unit: update the model, tell the views); views call it with 1 (from the user:
    update the model, send to the unit). Record arguments point at a record in wire form that
    is read during the call only. Every operation does nothing by default. */
class DataListener
{
public:
    virtual ~DataListener() {}

    virtual void closeDevice() {}                                                           // 1
    virtual void helloReceived (int /*state*/) {}                                           // 2
    virtual void requestStatus() {}                                                         // 3
    virtual void jumpToUpdateMode() {}                                                      // 4
    virtual void patchSaved (const SavePatchRecord*, int /*flag*/) {}                       // 5
    virtual void factoryResetProgress (const FactoryResetRecord*, int /*flag*/) {}          // 6
    virtual void setPresetAddress (const PresetAddressRecord*, int /*flag*/) {}             // 7
    virtual void saveEditBuffer (int /*patchIndex*/, int /*flag*/) {}                       // 8
    virtual void setCtrlTarget (const CtrlTargetRecord*, int /*flag*/) {}                   // 9
    virtual void setExpAssign (const ExpAssignRecord*, int /*flag*/) {}                     // 10
    virtual void setExpTarget (const ExpTargetRecord*, int /*flag*/) {}                     // 11
    virtual void setExpRange (const ExpRangeRecord*, int /*flag*/) {}                       // 12
    virtual void setSystemParam (const SystemParamRecord*, int /*flag*/) {}                 // 13
    virtual void setPatchSetting (const PatchSettingRecord*, int /*flag*/) {}               // 14
    virtual void setPatchHeader (const PatchHeaderRecord*, int /*flag*/) {}                 // 15
    virtual void setModule (const ModuleRecord*, int /*flag*/) {}                           // 16
    virtual void setModuleSwitch (const ModuleSwitchRecord*, int /*flag*/) {}               // 17
    virtual void setModuleAlgorithm (const ModuleAlgorithmRecord*, int /*flag*/) {}         // 18
    virtual void setParamValue (const ParamValueRecord*, int /*flag*/) {}                   // 19
    virtual void setParamValueSilently (const ParamValueRecord*, int /*flag*/) {}           // 20
    virtual void setChainOrder (const ChainOrderRecord*, int /*flag*/) {}                   // 21
    virtual void setSelectedModule (const SelectedModuleRecord*, int /*flag*/) {}           // 22
    virtual void setPatchName (const PatchNameRecord*, int /*flag*/) {}                     // 23
    virtual void setPatchLabel (const PatchLabelRecord*, int /*flag*/) {}                   // 24
    virtual void setStyleName (const StyleNameRecord*, int /*flag*/) {}                     // 25
    virtual void setPatchNote (const PatchNoteRecord*, int /*flag*/) {}                     // 26
    virtual void saveEditBufferAs (const SavePatchRecord*, int /*flag*/) {}                 // 27
    virtual void setSystemSettings (const SystemSettingsRecord*, int /*flag*/) {}           // 28
    virtual void setDrumPlay (const DrumPlayRecord*, int /*flag*/) {}                       // 29
    virtual void setUserIrInfo (const UserIrInfoRecord*, int /*flag*/) {}                   // 30
    virtual void setUserIrName (const UserIrNameRecord*, int /*flag*/) {}                   // 31
    virtual void setUserIrState (const UserIrStateRecord*, int /*flag*/) {}                 // 32
    virtual void setCloneInfo (const CloneInfoRecord*, int /*flag*/) {}                     // 33
    virtual void setCloneName (const CloneNameRecord*, int /*flag*/) {}                     // 34
    virtual void setCloneState (const CloneStateRecord*, int /*flag*/) {}                   // 35
    /** direction 0: received from the unit; 1: to be sent unchanged. */
    virtual void firmwareMessage (int /*length*/, const uint8_t* /*bytes*/, int /*direction*/) {} // 36
    virtual void sendProgress (int /*sent*/, int /*total*/) {}                              // 37
    virtual void requestGlobalSettings() {}                                                 // 38
    /** kind: a RequestKind value. */
    virtual void request (int /*kind*/, int /*index*/, int /*flag*/) {}                     // 39
    virtual void setDrumParam (const DrumParamRecord*, int /*flag*/) {}                     // 40
    virtual void setDrumSettings (const DrumSettingsRecord*, int /*flag*/) {}               // 41
    virtual void setGlobalEqParam (const GlobalEqParamRecord*, int /*flag*/) {}             // 42
    virtual void setGlobalEq (const GlobalEqRecord*, int /*flag*/) {}                       // 43
    virtual void setTempo (const TempoRecord*, int /*flag*/) {}                             // 44
    virtual void setFootswitchName (const FootswitchNameRecord*, int /*flag*/) {}           // 45
    virtual void setFootswitch (const FootswitchRecord*, int /*flag*/) {}                   // 46
    virtual void setFootswitchParam (const FootswitchParamRecord*, int /*flag*/) {}         // 47
    /** After the last record of a message: its size, its last address (-1 and -2 when it had
        none), its record types in order, and the caller's extra value. The list is owned by
        the callee; the default releases it. */
    virtual void messageParsed (int /*size*/, int /*patchIndex*/, int /*location*/,
                                juce::Array<int> types, int /*extra*/)                     // 48
    {
        types.clear();
    }
    virtual void setQuickKnob (const QuickKnobRecord*, int /*flag*/) {}                     // 49
    virtual void setDrumControl (const DrumControlRecord*, int /*flag*/) {}                 // 50
    virtual void movePatch (int /*from*/, int /*to*/, int /*flag*/) {}                      // 51
    virtual void commitPatchOrder (int /*flag*/) {}                                         // 52
    virtual void setPatchSelected (const PatchSelectRecord*, int /*flag*/) {}               // 53
    virtual void presetMenuAction (juce::Array<int> /*patchIndices*/, int /*action*/) {}    // 54
    virtual void importPresetFiles (juce::Array<int> /*patchIndices*/,
                                    juce::Array<juce::File> /*files*/) {}                   // 55
    virtual void moveSelectedPatches (int /*mode*/, int /*flag*/) {}                        // 56
    virtual void uploadPreset (const uint8_t* /*blob*/, int /*length*/, int /*patchIndex*/,
                               int /*extra*/) {}                                            // 57
    virtual void reloadCurrentPatch() {}                                                    // 58
    virtual void renameUserIr (int /*slot*/) {}                                             // 59
    virtual void importUserIr (int /*slot*/) {}                                             // 60
    virtual void sendUserIrData (const UserIrDataRecord*) {}                                // 61
    virtual void renameClone (int /*slot*/) {}                                              // 62
    virtual void importClone (int /*slot*/) {}                                              // 63
    virtual void sendCloneData (const CloneDataRecord*) {}                                  // 64
};

/** The kinds of read that `request` issues and progress reports name. */
enum RequestKind
{
    REQUEST_DONE = -1,
    REQUEST_DRUM_STATE = 0,
    REQUEST_USER_IR_INFO = 1,
    REQUEST_STORED_PATCH = 16,
    REQUEST_STYLE_NAME = 272,
    REQUEST_EDIT_BUFFER = 292,
    REQUEST_CLONE_INFO = 302,
    REQUEST_PATCH_RESET = 303
};
