/*
 * Wraps one settings value in a SystemParamRecord or a TempoRecord and hands that single record to
 * the preset manager's setter with a count of 1.
 */
#include "views/settings/SettingsSend.h"

#include "model/PresetManager.h"
#include "model/Records.h"

namespace settings_send
{
void sendSystemParam (int selector, int value)
{
    SystemParamRecord r;
    r.selector = (uint16_t) selector;
    r.value = (uint16_t) value;
    PresetManager::getInstance()->setSystemParam (&r, 1);
}

void sendTempo (bool on, int tempo)
{
    TempoRecord r;
    r.tempo = (uint16_t) tempo;
    r.tempoOn = on ? 1 : 0;
    r.byte3 = 0;
    PresetManager::getInstance()->setTempo (&r, 1);
}
} // namespace settings_send
