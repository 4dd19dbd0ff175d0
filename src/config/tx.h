// Transmitter settings (tx.ini, read and written) and the fitted hardware
// (hardware.ini, read only).
#pragma once

#include "common.h"

u32 CONFIG_LoadTx();
void CONFIG_LoadHardware();
// Writes tx.ini; 1, or 0 when it could not be written (the old file stays).
int CONFIG_WriteTx();
void CONFIG_SaveTxIfNeeded();
