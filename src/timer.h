// The model's four flight timers and the power-on reminder.
#pragma once

#include "common.h"

void TIMER_Init();
void TIMER_Reset(u8 timer);
void TIMER_StartStop(u8 timer);
s32 TIMER_GetValue(u8 timer);
void TIMER_SetValue(u8 timer, s32 value);
void TIMER_Update();
void TIMER_Power();
const char *TIMER_SetString(char *str, s32 time);
const char *TIMER_Name(char *str, u8 timer);
