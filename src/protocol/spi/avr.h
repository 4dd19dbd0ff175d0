// In-system programming of the switch board's AVR over the protocol SPI bus
// (the published AVR serial programming instructions).
#pragma once

#include "common.h"

u32 AVR_StartProgram();
int AVR_Erase();
int AVR_Program(u32 address, const u8 *data, int pagesize);
int AVR_Verify(const u8 *data, int size);
int AVR_ResetFuses();
int AVR_SetFuses();
int AVR_VerifyFuses();
