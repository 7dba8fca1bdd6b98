#include "views/settings/FSSettings.h"

FSSettings::FSSettings() = default;

FSSettings::~FSSettings() = default;
