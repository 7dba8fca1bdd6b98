#include "views/settings/UpdateFirmwareContent.h"

UpdateFirmwareContent::UpdateFirmwareContent() = default;

UpdateFirmwareContent::~UpdateFirmwareContent() = default;
