// Clock text: the clock value (seconds since 2012-01-01 00:00:00) as time of
// day and date in the user's chosen formats, and back from a date and time.
#pragma once

#include "common.h"

enum RtcDateField { DAY = 0, MONTH = 1, YEAR = 2 };

u32 RTC_GetDateValue(u32 value);  // day number since 2012-01-01
u32 RTC_GetTimeValue(u32 value);  // seconds into the day

int RTC_GetNumberTimeFormats();
int RTC_GetNumberDateFormats();

const char *RTC_GetTimeFormatted(char *str, u32 value);
const char *RTC_GetDateFormatted(char *str, u32 value);
const char *RTC_GetTimeFormattedBigbox(char *str, u32 value);
const char *RTC_GetDateFormattedBigbox(char *str, u32 value);
const char *RTC_GetTimeString(char *str, u32 value);
const char *RTC_GetTimeStringShort(char *str, u32 value);
const char *RTC_GetDateStringLong(char *str, u32 value);
const char *RTC_GetMonthFormatted(char *str, u32 month);
// Left-to-right order of the day, month and year fields for a date format.
void RTC_GetDateFormattedOrder(u8 format, u8 *left, u8 *middle, u8 *right);

// Broken-down date of a clock value (month and day from 1).
void RTC_GetDate(u32 value, u16 *year, u8 *month, u8 *day);
u32 RTC_GetSerial(u16 year, u16 month, u16 day, u16 hour, u16 minute, u16 second);
void RTC_SetTime(u16 hour, u16 minute, u16 second);
void RTC_SetDate(u16 year, u16 month, u16 day);

const char *RTC_Name(char *str, int i);
