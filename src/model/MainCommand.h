#pragma once

/** The numbered command messages of the main component (posted with postCommandMessage).
    257 to 261 mean the same for every owner of a progress window or a transfer. */
enum MainCommand
{
    CMD_FIRMWARE_UPDATE_STARTED = 240,
    CMD_FIRMWARE_UPDATE_PROGRESS = 241,
    CMD_PRESET_REQUEST_PROGRESS = 243,
    CMD_DEVICE_DISCONNECTED = 245,
    CMD_SHOW_CONNECTED_VIEW = 246,
    CMD_CHOOSE_FIRMWARE_FILE = 247,
    CMD_FIRMWARE_FILE_INCOMPATIBLE = 248,
    CMD_UI_SCALE_CHANGED = 256,
    CMD_PROGRESS_FINISHED = 257,
    CMD_PROGRESS_CANCELLED = 258,
    CMD_TRANSFER_FINISHED = 259,
    CMD_TRANSFER_FAILED = 260,
    CMD_TRANSFER_TIMEOUT = 261,
    CMD_SHOW_TIPS = 263,
    CMD_SHOW_UPDATE_PROMPT = 264,
    CMD_RESUME_FIRMWARE_UPDATE = 265,
    CMD_ENTER_FIRMWARE_UPDATE = 269,
    CMD_FACTORY_RESET_STARTED = 285,
    CMD_FACTORY_RESET_DONE = 286,
    CMD_SYSTEM_SETTINGS_RECEIVED = 289
};

/** The unit's software state as the main component keeps it. */
enum DeviceSoftwareState
{
    DEVICE_STATE_NONE = -1,
    DEVICE_STATE_UPDATE_SOFTWARE = 0,
    DEVICE_STATE_NORMAL_SOFTWARE = 1
};
