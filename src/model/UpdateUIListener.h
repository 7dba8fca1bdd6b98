#pragma once

#include "model/Records.h"

#include <juce_core/juce_core.h>

#include <set>

class PresetModel;

/** The patch-list selection: patch indices, ascending, each once. */
using PatchSelection = std::set<int>;

/** How the patch manager tells the views what changed. Every operation does nothing by
    default, so a view overrides only what it shows. Calls come on the message thread; a
    pointer argument points into the manager or the edit buffer and is valid during the call
    (the edit buffer object itself lives as long as the manager). */
class UpdateUIListener
{
public:
    virtual ~UpdateUIListener() {}

    virtual void deviceConnected (int /*state*/, bool /*updatePending*/) {}                 // 1
    virtual void deviceDisconnected() {}                                                    // 2
    virtual void deviceCloseRequested() {}                                                  // 3
    virtual void systemSettingsReceived() {}                                                // 4
    virtual void factoryResetProgress (int /*progress*/) {}                                 // 5
    virtual void firmwareMessage (int /*length*/, const uint8_t* /*bytes*/) {}              // 6
    /** kind: a RequestKind value. */
    virtual void requestProgress (int /*kind*/, int /*index*/, bool /*ok*/) {}              // 7
    virtual void userIrStateChanged (bool /*set*/) {}                                       // 8
    virtual void cloneStateChanged (bool /*set*/) {}                                        // 9
    virtual void reselectCurrentPatch() {}                                                  // 10
    virtual void reserved11() {}                                                            // 11
    virtual void presetChanged (PresetModel* /*editBuffer*/) {}                             // 12
    virtual void drumSettingsChanged (DrumSettingsRecord*) {}                               // 13
    virtual void drumStateRefreshed (DrumPlayRecord*) {}                                    // 14
    virtual void paramValueChanged (PresetModel* /*editBuffer*/, int /*module*/, int /*param*/) {} // 15
    virtual void ctrlTargetChanged (int /*ctrlIndex*/, CtrlTargetRecord*) {}                // 16
    virtual void expAssignChanged (PresetModel* /*editBuffer*/) {}                          // 17
    virtual void footswitchChanged (FootswitchRecord*, bool /*isCurrentMode*/) {}           // 18
    virtual void globalEqChanged (GlobalEqRecord*) {}                                       // 19
    virtual void globalEqSettingChanged (GlobalEqRecord*, int /*selector*/) {}              // 20
    virtual void systemSettingsChanged (SystemSettingsRecord*) {}                           // 21
    virtual void quickKnobChanged (QuickKnobRecord*) {}                                     // 22
    virtual void drumPlayChanged (DrumPlayRecord*) {}                                       // 23
    virtual void pasteAvailable (bool /*available*/) {}                                     // 24
    virtual void presetListChanged (bool /*changed*/) {}                                    // 25
    virtual void renamePatchRequested (int /*patchIndex*/, juce::String /*name*/) {}        // 26
    virtual void editStyleRequested (int /*patchIndex*/, juce::String /*name*/) {}          // 27
    virtual void showProgress (int /*timerId*/, int /*total*/, int /*intervalMs*/) {}       // 28
    virtual void importRequested (const PatchSelection&) {}                                 // 29
    virtual void exportRequested (const PatchSelection&) {}                                 // 30
    virtual void importPresetFiles (const PatchSelection&, const juce::Array<juce::File>&) {} // 31
    virtual void selectionChanged (const PatchSelection&) {}                                // 32
    virtual void renameUserIrRequested (int /*value*/) {}                                   // 33
    virtual void importUserIrRequested (int /*value*/) {}                                   // 34
    virtual void reserved35() {}                                                            // 35
    virtual void renameCloneRequested (int /*value*/) {}                                    // 36
    virtual void importCloneRequested (int /*value*/) {}                                    // 37
    virtual void reserved38() {}                                                            // 38
    virtual void transferProgress (int /*sent*/, int /*total*/) {}                          // 39
    virtual void chainOrderChanged (ChainOrderRecord*) {}                                   // 40
};
