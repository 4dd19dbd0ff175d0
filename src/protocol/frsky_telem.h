// What the FrSky modules share: the transmitter id generator, the sensor hub
// decoding (byte-stuffed hub stream and hub values), and the S.Port stream of
// the X receivers. Every module keeps its own FrskyTelem record.
#pragma once

#include "common.h"

// Hub stream parser states; TS_XOR marks a pending 0x5D escape.
enum { TS_IDLE = 0, TS_DATA_ID = 1, TS_DATA_LOW = 2, TS_DATA_HIGH = 3, TS_DATA_END = 4, TS_XOR = 0x80 };
// S.Port stream parser states.
enum SportStates { STATE_DATA_IDLE = 0, STATE_DATA_START = 1, STATE_DATA_IN_FRAME = 2, STATE_DATA_XOR = 3 };

enum { FRSKY_SPORT_FRAME = 8, FRSKY_MAX_CELLS = 6 };

// GPS parts the hub sends in separate values, kept until the last one comes.
struct s_fr_gps {
    u16 latitude_bp, latitude_ap, longitude_bp, longitude_ap;
    u16 altitude_bp, velocity_bp;
    u16 day_month, year, hour_min, second;
};

struct FrskyTelem {
    s32 ground_level;
    u8 have_ground;  // ground_level holds the first altitude received
    u8 have_discharge;
    u32 discharge_time;  // ms of the last current value
    u32 discharge_dAms;  // current (0.1 A) times ms, summed
    struct s_fr_gps fr_gps;
    // Hub values that pair up with the one before.
    u8 last_id;
    u16 last_value;
    s8 max_cell;       // highest hub cell index seen, -1 none
    u8 alt_precision;  // the hub sends centimetres after the point
    // Hub stream parser.
    u8 ts_state;
    u8 ts_id, ts_low, ts_high;
    // S.Port stream parser.
    u8 sport_state;
    u8 sport_count;
    u8 sport[FRSKY_SPORT_FRAME];
};

// The id generator: started from the family seed, fed the serial number
// and the model's fixed id; returns the first value drawn with input 0 and
// leaves the generator in *lfsr for further draws.
u32 FRSKY_StartId(u32 *lfsr);

void FRSKY_TelemInit(struct FrskyTelem *t);
// One hub value (id 0x00 to 0x3B) into the Telemetry record.
void FRSKY_ProcessHub(struct FrskyTelem *t, u8 id, u16 value);
// One byte of the byte-stuffed hub stream (frames 5E id low high 5E).
void FRSKY_HubByte(struct FrskyTelem *t, u8 byte);
// One byte of the S.Port stream; a complete frame is decoded with the
// analog gain `ad2gain` and echoed on the serial port.
void FRSKY_SportByte(struct FrskyTelem *t, u8 byte, s32 ad2gain);
void FRSKY_SportRestart(struct FrskyTelem *t);
// One S.Port frame of 8 bytes: sensor id, type, data id (2), value (4).
void FRSKY_ProcessSport(struct FrskyTelem *t, const u8 *frame, s32 ad2gain);
// The S.Port checksum over `len` bytes: sum with the carry folded back, inverted.
u8 FRSKY_SportChecksum(const u8 *data, int len);

// Recorded frames the two-way and X modules play on the desktop, where no
// receiver answers: `count` rows of `len` bytes, taken in turn.
struct FrskyReplay {
    const u8 *rows;
    u8 len, count;
};
// Copies the row at *next into packet (moving *next on, round to the first)
// with this transmitter's id in bytes 1 and 2, as a receiver bound to it
// sends; returns the frame's length.
u8 FRSKY_NextReplay(const struct FrskyReplay *replay, u8 *next, u8 *packet, u32 fixed_id);
