#include "views/settings/AboutSettings.h"

AboutSettings::AboutSettings() = default;

AboutSettings::~AboutSettings() = default;
