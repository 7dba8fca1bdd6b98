#pragma once

#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"

namespace model_tests
{
/** A new patch manager on a fresh parser and send side, attached to the device manager,
    with its push timer stopped so that tests push by hand. */
inline PresetManager* freshPresetManager()
{
    DataManager::setLanguageStep ([] (DataManager&) {});
    PresetManager::deleteInstance();
    ReceivedMsgHandle::deleteInstance();
    SendMsgHander::deleteInstance();

    auto* manager = PresetManager::getInstance();
    manager->stopTimer (PresetManager::pushTimerId);
    manager->attachToDeviceManager();
    return manager;
}
} // namespace model_tests
