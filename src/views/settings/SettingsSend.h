#pragma once

// The small records the settings pages hand to the patch manager to store and send.
namespace settings_send
{
/** Sends a SystemParamRecord {selector, value}, both cut to 16 bits. */
void sendSystemParam (int selector, int value);
/** Sends a TempoRecord {tempo, 1 when on else 0, 0}. */
void sendTempo (bool on, int tempo);
} // namespace settings_send
