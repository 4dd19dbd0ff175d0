// Transmitter settings (tx.ini, read and written) and the fitted hardware
// (hardware.ini, read only).
#pragma once

#include "common.h"

u32 CONFIG_LoadTx();
void CONFIG_LoadHardware();
// Writes tx.ini; 1, or 0 when it could not be written (the old file stays).
int CONFIG_WriteTx();
// Writes tx.ini when the settings changed; 1 when saved or unchanged, 0 when
// the save failed (the settings then still count as changed).
int CONFIG_SaveTxIfNeeded();
// How tx.ini read at start-up: 0 cleanly (or there was none), the number of
// its first bad line, or -1 when it was there but could not be read.
int CONFIG_TxDamage();
// Settings from a damaged tx.ini count as unchanged with what start-up made
// of them: only the pilot's own changes write the file back.
void CONFIG_AcceptLoadedTx();
