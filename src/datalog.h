// The data logger: samples chosen items at a fixed rate into datalog.bin.
#pragma once

#include "common.h"

enum {
    DLOG_TIMERS = 0,
    DLOG_TELEMETRY = 4,
    DLOG_INPUTS = 62,
    DLOG_CHANNELS = 93,
    DLOG_PPM = 115,
    DLOG_GPSLOC = 123,
    DLOG_GPSALT = 124,
    DLOG_GPSSPEED = 125,
    DLOG_GPSTIME = 126,
    DLOG_TIME = 127,
    DLOG_LAST = 128,
};

enum {
    DLOG_RATE_1SEC = 0,
    DLOG_RATE_5SEC,
    DLOG_RATE_10SEC,
    DLOG_RATE_30SEC,
    DLOG_RATE_1MIN,
    DLOG_RATE_LAST,
};

enum { DLOG_VERSION = 2, DLOG_HEADER_SIZE = 19, DLOG_RECORD_MARK = 0xFF };

void DATALOG_Init();
void DATALOG_Update();
void DATALOG_UpdateState();
void DATALOG_Reset();
int DATALOG_Remaining();
// Data size of one record for an item mask (nullptr: every item), without the marker.
unsigned DATALOG_GetSize(const u8 *mask);
void DATALOG_ApplyMask(unsigned item, int set);
const char *DATALOG_Source(char *str, unsigned item);
const char *DATALOG_RateString(int index);
// Close the file (tests, and before the data directory is handed to USB).
void DATALOG_Close();
