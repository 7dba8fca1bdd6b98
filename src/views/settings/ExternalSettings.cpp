#include "views/settings/ExternalSettings.h"

ExternalSettings::ExternalSettings() = default;

ExternalSettings::~ExternalSettings() = default;
