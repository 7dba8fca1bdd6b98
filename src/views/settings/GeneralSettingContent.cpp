#include "views/settings/GeneralSettingContent.h"

GeneralSettingContent::GeneralSettingContent (juce::Component&) {}

GeneralSettingContent::~GeneralSettingContent() = default;
