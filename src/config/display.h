// The display style file: fonts, colours and box styles of the user interface.
#pragma once

#include "common.h"

// Fills Display from mymedia/config.ini (when it exists) or media/config.ini;
// returns the low byte of the reader's result.
u8 CONFIG_ReadDisplay();
// 0xRRGGBB (optional "0x") to RGB565.
u16 CONFIG_ParseColor(const char *value);
