#include "views/settings/MIDISettings.h"

MIDISettings::MIDISettings() = default;

MIDISettings::~MIDISettings() = default;
