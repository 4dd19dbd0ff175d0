// Values the receiver reports: their meaning per telemetry family, names,
// display text in the user's units, freshness, and the six model alarms.
#pragma once

#include "common.h"

enum TelemetryType { TELEM_FRSKY = 0, TELEM_DEVO = 1, TELEM_DSM = 2 };

enum {
    TELEM_DEVO_VOLT1 = 1,
    TELEM_DEVO_VOLT2,
    TELEM_DEVO_VOLT3,
    TELEM_DEVO_TEMP1,
    TELEM_DEVO_TEMP2,
    TELEM_DEVO_TEMP3,
    TELEM_DEVO_TEMP4,
    TELEM_DEVO_RPM1,
    TELEM_DEVO_RPM2,
    TELEM_DEVO_LAST,
};

enum {
    TELEM_FRSKY_RSSI = 1,
    TELEM_FRSKY_VOLT1,
    TELEM_FRSKY_VOLT2,
    TELEM_FRSKY_LQI,
    TELEM_FRSKY_LRSSI,
    TELEM_FRSKY_VOLT3,
    TELEM_FRSKY_VOLTA,
    TELEM_FRSKY_TEMP1,
    TELEM_FRSKY_TEMP2,
    TELEM_FRSKY_RPM,
    TELEM_FRSKY_MIN_CELL,
    TELEM_FRSKY_ALL_CELL,
    TELEM_FRSKY_CELL1,
    TELEM_FRSKY_CELL2,
    TELEM_FRSKY_CELL3,
    TELEM_FRSKY_CELL4,
    TELEM_FRSKY_CELL5,
    TELEM_FRSKY_CELL6,
    TELEM_FRSKY_FUEL,
    TELEM_FRSKY_CURRENT,
    TELEM_FRSKY_ALTITUDE,
    TELEM_FRSKY_VARIO,
    TELEM_FRSKY_DISCHARGE,
    TELEM_FRSKY_LAST,
};

enum {
    TELEM_DSM_FLOG_FADESA = 1,
    TELEM_DSM_FLOG_FADESB,
    TELEM_DSM_FLOG_FADESL,
    TELEM_DSM_FLOG_FADESR,
    TELEM_DSM_FLOG_FRAMELOSS,
    TELEM_DSM_FLOG_HOLDS,
    TELEM_DSM_FLOG_VOLT1,
    TELEM_DSM_FLOG_VOLT2,
    TELEM_DSM_FLOG_RPM1,
    TELEM_DSM_FLOG_TEMP1,
    TELEM_DSM_AMPS1,
    TELEM_DSM_PBOX_VOLT1,
    TELEM_DSM_PBOX_VOLT2,
    TELEM_DSM_PBOX_CAPACITY1,
    TELEM_DSM_PBOX_CAPACITY2,
    TELEM_DSM_PBOX_ALARMV1,
    TELEM_DSM_PBOX_ALARMV2,
    TELEM_DSM_PBOX_ALARMC1,
    TELEM_DSM_PBOX_ALARMC2,
    TELEM_DSM_AIRSPEED,
    TELEM_DSM_ALTITUDE,
    TELEM_DSM_ALTITUDE_MAX,
    TELEM_DSM_GFORCE_X,
    TELEM_DSM_GFORCE_Y,
    TELEM_DSM_GFORCE_Z,
    TELEM_DSM_GFORCE_XMAX,
    TELEM_DSM_GFORCE_YMAX,
    TELEM_DSM_GFORCE_ZMAX,
    TELEM_DSM_GFORCE_ZMIN,
    TELEM_DSM_JETCAT_STATUS,
    TELEM_DSM_JETCAT_THROTTLE,
    TELEM_DSM_JETCAT_PACKVOLT,
    TELEM_DSM_JETCAT_PUMPVOLT,
    TELEM_DSM_JETCAT_RPM,
    TELEM_DSM_JETCAT_TEMPEGT,
    TELEM_DSM_JETCAT_OFFCOND,
    TELEM_DSM_RXPCAP_AMPS,
    TELEM_DSM_RXPCAP_CAPACITY,
    TELEM_DSM_RXPCAP_VOLT,
    TELEM_DSM_FPCAP_AMPS,
    TELEM_DSM_FPCAP_CAPACITY,
    TELEM_DSM_FPCAP_TEMP,
    TELEM_DSM_VARIO_ALTITUDE,
    TELEM_DSM_VARIO_CLIMBRATE1,
    TELEM_DSM_VARIO_CLIMBRATE2,
    TELEM_DSM_VARIO_CLIMBRATE3,
    TELEM_DSM_VARIO_CLIMBRATE4,
    TELEM_DSM_VARIO_CLIMBRATE5,
    TELEM_DSM_VARIO_CLIMBRATE6,
    TELEM_DSM_ESC_AMPS1,
    TELEM_DSM_ESC_AMPS2,
    TELEM_DSM_ESC_VOLT1,
    TELEM_DSM_ESC_VOLT2,
    TELEM_DSM_ESC_TEMP1,
    TELEM_DSM_ESC_TEMP2,
    TELEM_DSM_ESC_RPM,
    TELEM_DSM_ESC_THROTTLE,
    TELEM_DSM_ESC_OUTPUT,
    TELEM_DSM_LAST,  // 59
};

enum {
    TELEM_GPS_LAT = 59,
    TELEM_GPS_LONG,
    TELEM_GPS_ALT,
    TELEM_GPS_SPEED,
    TELEM_GPS_TIME,
    TELEM_GPS_SATCOUNT,
    TELEM_GPS_HEADING,
    TELEM_GPS_LAST,  // 66
};

enum { TELEM_VALUES = 59, TELEM_UPDATE_SIZE = 3 };
static_assert((int)TELEM_DSM_LAST == (int)TELEM_VALUES);

struct gps {
    s32 latitude;   // thousandths of an arc second, positive north
    s32 longitude;  // thousandths of an arc second, positive east
    s32 altitude;   // millimetres
    u32 velocity;   // millimetres per second
    u32 time;       // packed date and time
    u16 heading;    // tenths of a degree
    u8 satcount;
};

struct Telemetry {
    struct gps gps;
    s32 value[TELEM_VALUES];
    u16 capabilities;  // bits 0-1 the family
    volatile u32 updated[TELEM_UPDATE_SIZE];
};
extern struct Telemetry Telemetry;

int TELEMETRY_Type();
void TELEMETRY_SetType(int type);
int TELEMETRY_GetNumTelemSrc();
void TELEMETRY_SetUpdated(int idx);
int TELEMETRY_IsUpdated(int idx);
s32 TELEMETRY_GetValue(int idx);
s32 _TELEMETRY_GetValue(struct Telemetry *t, int idx);
const char *TELEMETRY_GetValueStr(char *str, unsigned idx);
const char *TELEMETRY_GetValueStrByValue(char *str, unsigned idx, s32 value);
const char *TELEMETRY_Name(char *str, unsigned idx);
const char *TELEMETRY_ShortName(char *str, unsigned idx);
// The firmware value of `text` written as the page shows value `idx` (its
// decimals and the units the transmitter is set to; GPS latitude and
// longitude in decimal degrees, negative south and west; the time as
// "hh:mm:ss" or "hh:mm:ss yyyy-mm-dd"). 1 and *value, or 0 for text that is
// no such value.
int TELEMETRY_ParseValue(unsigned idx, const char *text, s32 *value);
s32 TELEMETRY_GetMinValue(unsigned idx);
s32 TELEMETRY_GetMaxValue(unsigned idx);
void TELEMETRY_Alarm();
// What the alarms ask of the radio side: whether telemetry is switched off
// (0) for the current protocol. The protocol manager defines it; it sits
// above telemetry and writes the values the alarms read.
struct TelemetrySource {
    int (*state)();
};
extern const struct TelemetrySource telemetry_source;
void TELEMETRY_ResetAlarm(int i);
void TELEMETRY_MuteAlarm();
int TELEMETRY_HasAlarm(int idx);
// Alarm state of alarm i: 0 quiet, 1 sounding, 2 or more muted.
u8 TELEMETRY_AlarmState(int i);
// Back to the start-up state of the alarm rotation and freshness window.
void TELEMETRY_InitAlarms();
