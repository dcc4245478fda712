#pragma once

#include <QMetaType>

// STAND-IN until the command vocabulary exists: only the ids that the image
// loaders carry are named. The underlying type is int, so every id 0..170
// that the full vocabulary will name is already a valid value.
enum EX_CMD_ID : int {
    LOAD_I1_FILES = 4,
    LOAD_I0_FILES = 5,
    NOT_EX_CMD = 170,
};

Q_DECLARE_METATYPE(EX_CMD_ID)

// Registers "EX_CMD_ID" so that command ids can travel in queued signals.
void registerExCmdIdMetaType();
