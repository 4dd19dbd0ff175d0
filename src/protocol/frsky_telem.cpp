// FrSky telemetry decoding shared by the two-way and X modules.
//
// Units written to the Telemetry record: voltages in hundredths of a volt
// (cells too), current in tenths of an ampere, discharge in mAh, altitude
// and vario in centimetres, temperatures in degrees, GPS coordinates in
// thousandths of an arc second, GPS altitude in millimetres and speed in
// millimetres per second.
#include "protocol/frsky_telem.h"

#include <cstring>

#include "protocol/id_seed.h"
#include "target.h"
#include "telemetry.h"

namespace {
// Marks the value as updated even if it has not changed, so readers can tell a repeated reading
// from a sensor that went quiet.
void set(int idx, s32 value) {
    Telemetry.value[idx] = value;
    TELEMETRY_SetUpdated(idx);
}

// The fields fill all 32 bits: 6 for the year, 4 month, 5 day, 5 hour, 6 minute, 6 second. Each is
// masked, so an oversized value cannot spill into its neighbour. 12:30:45 takes the low 17 bits as
// 49152 + 1920 + 45 = 51117.
u32 pack_time(u32 year, u32 month, u32 day, u32 hour, u32 minute, u32 second) {
    return ((year & 0x3F) << 26) | ((month & 0x0F) << 22) | ((day & 0x1F) << 17) | ((hour & 0x1F) << 12) |
           ((minute & 0x3F) << 6) | (second & 0x3F);
}

// The month is in the high byte of day_month, but the hour is in the low byte of hour_min: 0x0C18
// is 24 December and 0x1E0C is 12:30. Both decoders have to store the parts in this order.
void compose_time(const s_fr_gps &g) {
    Telemetry.gps.time =
        pack_time(g.year, g.day_month >> 8, g.day_month & 0xFF, g.hour_min & 0xFF, g.hour_min >> 8, g.second);
    TELEMETRY_SetUpdated(TELEM_GPS_TIME);
}

// Reports height above the first altitude received, which itself reads 0. With a first value of
// 12000, a later 12550 gives 550, or 5.5 m.
void altitude(FrskyTelem *t, s32 alt) {
    if (!t->have_ground) {
        t->ground_level = alt;
        t->have_ground = 1;
    }
    set(TELEM_FRSKY_ALTITUDE, (s32)((s64)alt - t->ground_level));
}

// Integrates the current over time into the discharged capacity.
void current(FrskyTelem *t, s32 amps) {
    u32 now = CLOCK_getms();
    // The first reading only starts the clock: the elapsed time is then 0, so nothing is added for
    // the time before it.
    if (!t->have_discharge) {
        t->discharge_time = now;
        t->have_discharge = 1;
    }
    // Charges the new current for the whole time since the last reading. The unsigned subtraction
    // stays right when the millisecond clock wraps. One mAh is 36000 of these units: 10 A (100)
    // for 3600 ms adds 360000, or 10 mAh.
    t->discharge_dAms += (u32)amps * (now - t->discharge_time);
    t->discharge_time = now;
    set(TELEM_FRSKY_CURRENT, amps);
    set(TELEM_FRSKY_DISCHARGE, (s32)(t->discharge_dAms / 36000));
}

// Keeps the sum of all cells by adding only the difference, so the old cell value has to be read
// before it is replaced: a cell going from 380 to 390 raises the sum by 10. Indexes outside the
// six cells are ignored, as the streams have four bits for them.
void update_cell(int k, s32 value) {
    if (k < 0 || k >= FRSKY_MAX_CELLS) return;
    int idx = TELEM_FRSKY_CELL1 + k;
    Telemetry.value[TELEM_FRSKY_ALL_CELL] += value - Telemetry.value[idx];
    TELEMETRY_SetUpdated(TELEM_FRSKY_ALL_CELL);
    set(idx, value);
}

// Looks at the first n cells only. The limit keeps the loop inside the cell values even if a
// sensor claims up to 15 cells.
void update_min_cell(int n) {
    if (n > FRSKY_MAX_CELLS) n = FRSKY_MAX_CELLS;
    s32 low = Telemetry.value[TELEM_FRSKY_CELL1];
    for (int i = 1; i < n; i++)
        if (Telemetry.value[TELEM_FRSKY_CELL1 + i] < low) low = Telemetry.value[TELEM_FRSKY_CELL1 + i];
    set(TELEM_FRSKY_MIN_CELL, low);
}

// Degrees and minutes as DDDMM, the minute fraction in ten-thousandths.
s32 coordinate(u16 bp, u16 ap, bool negative) {
    // A minute is 60000 thousandths of an arc second, and a ten-thousandth of a minute is 6. 11723
    // with 4567 is 117 degrees 23.4567 minutes: 7043 x 60000 + 27402 = 422607402. The sum is 64
    // bits wide because a damaged value can exceed 32.
    s64 v = ((s64)(bp / 100) * 60 + bp % 100) * 60000 + (s64)ap * 6;
    return (s32)(negative ? -v : v);
}
}  // namespace

u32 FRSKY_StartId(u32 *lfsr) {
    *lfsr = PROTO_FRSKY_ID_SEED;
    u8 serial[12];
    MCU_SerialNumber(serial, 12);
    // The result depends only on the serial number, the fixed id and the order they are fed in. A
    // change to any of these gives another id, and receivers bound before would no longer match.
    for (u8 b : serial) rand32_r(lfsr, b);
    for (int i = 0; i < 4; i++) rand32_r(lfsr, (u8)(Model.fixed_id >> (8 * i)));
    return rand32_r(lfsr, 0);
}

// Zero is the idle state of both stream parsers. Clearing have_ground and have_discharge also
// makes the next altitude the new ground level and starts the discharge count again.
void FRSKY_TelemInit(FrskyTelem *t) {
    memset(t, 0, sizeof(*t));
    t->max_cell = -1;
}

// Values that come in parts are held in fr_gps, or as the last id and value, until the closing
// part arrives; only then is the result stored and marked. A caller has to pass the values on in
// the order received.
void FRSKY_ProcessHub(FrskyTelem *t, u8 id, u16 value) {
    s_fr_gps &g = t->fr_gps;
    switch (id) {
        case 0x01:
            g.altitude_bp = value;
            break;
        case 0x09:
            // Metres came first under id 0x01, and this value adds the centimetres: 120 and 50
            // give 12050 x 10 = 120500 mm.
            Telemetry.gps.altitude = (s32)(((s64)(s16)g.altitude_bp * 100 + value) * 10);
            TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            break;
        case 0x02:
            set(TELEM_FRSKY_TEMP1, (s16)value);
            break;
        case 0x03:
            set(TELEM_FRSKY_RPM, value);
            break;
        case 0x04:
            set(TELEM_FRSKY_FUEL, value);
            break;
        case 0x05:
            set(TELEM_FRSKY_TEMP2, (s16)value);
            break;
        case 0x06: {
            // The two bytes arrive swapped: the low one has the cell index and the top four
            // voltage bits, the high one the rest. 0xD017 is cell index 1 with 0x7D0 = 2000, and
            // 2000 / 5 = 400 is 4.00 V.
            int k = (value >> 4) & 0x0F;
            if (k >= FRSKY_MAX_CELLS) break;
            update_cell(k, (((value & 0x0F) << 8) + (value >> 8)) / 5);
            if (k > t->max_cell) t->max_cell = (s8)k;
            // The hub does not send the number of cells, so the highest index seen so far stands
            // in for it.
            update_min_cell(t->max_cell + 1);
            break;
        }
        case 0x21:
            // The part after the point counts only directly behind its whole part. Any other id in
            // between breaks the pair and the value is dropped.
            if (t->last_id == 0x10) {
                s32 after = value;
                if (value > 9 || t->alt_precision)
                    t->alt_precision = 1;
                else
                    after = value / 100;
                s32 before = (s16)t->last_value;
                // The fraction has to move away from zero: -3 with 25 centimetres is -300 - 25 =
                // -325, not -275.
                altitude(t, before * 100 + (before < 0 ? -after : after));
            }
            break;
        case 0x11:
            g.velocity_bp = value;
            break;
        case 0x19:
            // Whole knots and hundredths combine to hundredths of a knot, and 5556 / 1080 turns
            // these into millimetres per second: 10.00 knots is 1000 and gives 5144. The product
            // is 64 bits wide so that it cannot overflow.
            Telemetry.gps.velocity = (u32)(((u64)g.velocity_bp * 100 + value) * 5556 / 1080);
            TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            break;
        case 0x12:
            g.longitude_bp = value;
            break;
        case 0x1A:
            g.longitude_ap = value;
            break;
        case 0x22:
            // The hemisphere letter comes last and triggers the conversion. Any value other than
            // 'W' counts as east, and for the latitude any value other than 'S' as north.
            Telemetry.gps.longitude = coordinate(g.longitude_bp, g.longitude_ap, value == 'W');
            TELEMETRY_SetUpdated(TELEM_GPS_LONG);
            break;
        case 0x13:
            g.latitude_bp = value;
            break;
        case 0x1B:
            g.latitude_ap = value;
            break;
        case 0x23:
            Telemetry.gps.latitude = coordinate(g.latitude_bp, g.latitude_ap, value == 'S');
            TELEMETRY_SetUpdated(TELEM_GPS_LAT);
            break;
        case 0x15:
            g.day_month = value;
            break;
        case 0x16:
            g.year = value;
            break;
        case 0x17:
            g.hour_min = value;
            break;
        case 0x18:
            g.second = value;
            // The seconds are the last part of date and time, so the packed time is built only
            // here, from the parts stored before.
            compose_time(g);
            break;
        case 0x28:
            current(t, value);
            break;
        case 0x30:
            set(TELEM_FRSKY_VARIO, (s16)value);
            break;
        case 0x39:
            set(TELEM_FRSKY_VOLT3, value >= 2000 ? value - 2000 : value * 10);
            break;
        case 0x3B:
            // Volts come under id 0x3A and tenths here; the scale includes a factor of 21 / 11. 12
            // and 5 give (252000 + 10500) / 110 = 2386, or 23.86 V.
            if (t->last_id == 0x3A) set(TELEM_FRSKY_VOLTA, ((s32)t->last_value * 21000 + value * 2100) / 110);
            break;
        default:
            break;  // 0x10 and 0x3A only pair with the next value
    }
    // Recorded for every id, also unknown ones, since the paired values above test for the value
    // directly before them.
    t->last_id = id;
    t->last_value = value;
}

void FRSKY_HubByte(FrskyTelem *t, u8 byte) {
    // A value is accepted only when 0x5E follows its four parts in place. That byte also opens the
    // next frame, so the parser goes straight on to the id.
    if (t->ts_state == TS_DATA_END) {
        if (byte == 0x5E) {
            FRSKY_ProcessHub(t, t->ts_id, (u16)(t->ts_high << 8 | t->ts_low));
            t->ts_state = TS_DATA_ID;
        } else {
            t->ts_state = TS_IDLE;
        }
        return;
    }
    // Inside a frame this byte is sent escaped, so a bare 0x5E is a frame boundary in every state.
    // Setting the state anew also clears a pending escape.
    if (byte == 0x5E) {
        t->ts_state = TS_DATA_ID;
        return;
    }
    if (t->ts_state == TS_IDLE) return;
    // The byte after 0x5D is restored here and not tested for 0x5D again: 5D 3E becomes 5E, and 5D
    // 3D becomes 5D.
    if (t->ts_state & TS_XOR) {
        t->ts_state &= (u8)~TS_XOR;
        byte ^= 0x60;
    } else if (byte == 0x5D) {
        t->ts_state |= TS_XOR;
        return;
    }
    switch (t->ts_state) {
        case TS_DATA_ID:
            if (byte < 0x40) {
                t->ts_id = byte;
                t->ts_state = TS_DATA_LOW;
            } else {
                t->ts_state = TS_IDLE;
            }
            break;
        case TS_DATA_LOW:
            t->ts_low = byte;
            t->ts_state = TS_DATA_HIGH;
            break;
        case TS_DATA_HIGH:
            t->ts_high = byte;
            t->ts_state = TS_DATA_END;
            break;
        default:
            t->ts_state = TS_IDLE;
            break;
    }
}

void FRSKY_SportRestart(FrskyTelem *t) {
    t->sport_state = STATE_DATA_IDLE;
    t->sport_count = 0;
}

// Collects the eight bytes behind a 0x7E, then goes idle, so whatever follows a full frame is
// skipped until the next 0x7E. The state is kept between calls, so a frame may be spread over
// several radio packets.
void FRSKY_SportByte(FrskyTelem *t, u8 byte, s32 ad2gain) {
    switch (t->sport_state) {
        case STATE_DATA_IDLE:
            if (byte == 0x7E) {
                t->sport_count = 0;
                t->sport_state = STATE_DATA_START;
            }
            return;
        case STATE_DATA_START:
            t->sport_state = STATE_DATA_IN_FRAME;
            if (byte == 0x7E) {
                t->sport_count = 0;
                return;
            }
            break;
        case STATE_DATA_IN_FRAME:
            if (byte == 0x7D) {
                t->sport_state = STATE_DATA_XOR;
                return;
            }
            // A bare 0x7E within a frame starts a new one, and the bytes collected so far are
            // dropped.
            if (byte == 0x7E) {
                t->sport_count = 0;
                return;
            }
            break;
        case STATE_DATA_XOR:
            // Undoes the byte stuffing: 7D 5E stands for the data byte 7E.
            byte ^= 0x20;
            t->sport_state = STATE_DATA_IN_FRAME;
            break;
        default:
            FRSKY_SportRestart(t);
            return;
    }
    if (t->sport_count < FRSKY_SPORT_FRAME) t->sport[t->sport_count++] = byte;
    if (t->sport_count == FRSKY_SPORT_FRAME) {
        // The restart clears only the state and the count, so the bytes in t->sport are still
        // valid for the decoder.
        FRSKY_SportRestart(t);
        FRSKY_ProcessSport(t, t->sport, ad2gain);
    }
}

u8 FRSKY_SportChecksum(const u8 *data, int len) {
    u32 sum = 0;
    for (int i = 0; i < len; i++) {
        sum += data[i];
        // Folding after each byte keeps the sum within 8 bits: F0 + 20 = 110 becomes 11, and
        // inverted EE.
        sum = (sum & 0xFF) + (sum >> 8);
    }
    return (u8)~sum;
}

void FRSKY_ProcessSport(FrskyTelem *t, const u8 *p, s32 ad2gain) {
    if ((Model.num_ppmin >> 6) == 0) {
        // The serial port passes the frames on as a receiver would put them
        // on its S.Port line.
        u8 echo[10];
        echo[0] = 0x7E;
        memcpy(echo + 1, p, FRSKY_SPORT_FRAME);
        echo[9] = FRSKY_SportChecksum(p + 1, 7);
        UART_Send(echo, sizeof(echo));
    }
    // Comes after the echo, so frames of other types still reach the serial port but are not
    // decoded.
    if (p[1] != 0x10) return;
    u16 id = (u16)(p[2] | p[3] << 8);
    u32 raw = (u32)p[4] | (u32)p[5] << 8 | (u32)p[6] << 16 | (u32)p[7] << 24;
    s32 v = (s32)raw;
    // Ids below 0x100 are hub values in an S.Port frame; they take the hub path with the low 16
    // bits as value.
    if (id < 0x100) {
        FRSKY_ProcessHub(t, (u8)id, (u16)(p[4] | p[5] << 8));
        return;
    }
    switch (id) {
        case 0xF102:
            set(TELEM_FRSKY_VOLT3, p[4] * 132 / 100);
            return;
        // The gain is in percent here: a reading of 200 with gain 100 gives 264, or 2.64 V.
        case 0xF103:
            set(TELEM_FRSKY_VOLT2, (s32)((s64)p[4] * 132 * ad2gain / 10000));
            return;
        case 0xF104:
            set(TELEM_FRSKY_VOLTA, p[4] * 132 / 100);
            return;
        default:
            break;
    }
    // Dropping the low four bits treats the 16 ids of a block alike, so 0x0305 is handled as
    // 0x0300.
    switch (id & 0xFFF0) {
        case 0x0100:
            altitude(t, v);
            break;
        case 0x0110:
            set(TELEM_FRSKY_VARIO, v);
            break;
        case 0x0200:
            current(t, v);
            break;
        case 0x0210:
            set(TELEM_FRSKY_VOLTA, v);
            break;
        case 0x0300: {
            // From the lowest bit up: first cell index (4 bits), number of cells (4), then two
            // voltages of 12 bits each. 0x00080232 is index 2 of 3 cells with 0x802 = 2050, or
            // 4.10 V. The second voltage is skipped, as index 3 is past the last cell.
            int n = (raw >> 4) & 0x0F, k = raw & 0x0F;
            update_cell(k, (s32)((raw >> 8) & 0xFFF) / 5);
            if (k + 1 < n) update_cell(k + 1, (s32)(raw >> 20) / 5);
            update_min_cell(n);
            break;
        }
        case 0x0400:
            set(TELEM_FRSKY_TEMP1, v);
            break;
        case 0x0410:
            set(TELEM_FRSKY_TEMP2, v);
            break;
        case 0x0500:
            set(TELEM_FRSKY_RPM, v);
            break;
        case 0x0600:
            set(TELEM_FRSKY_FUEL, v);
            break;
        case 0x0800: {
            // The low 30 bits are ten-thousandths of a minute: 70434567 splits into 7043 minutes
            // and 4567, the same scale coordinate() uses. Bit 30 is the sign and bit 31 selects
            // longitude.
            u32 m = (raw & 0x3FFFFFFF) / 10000, f = (raw & 0x3FFFFFFF) % 10000;
            s64 c = (s64)m * 60000 + (s64)f * 6;
            if (raw & 0x40000000) c = -c;
            if (raw & 0x80000000) {
                Telemetry.gps.longitude = (s32)c;
                TELEMETRY_SetUpdated(TELEM_GPS_LONG);
            } else {
                Telemetry.gps.latitude = (s32)c;
                TELEMETRY_SetUpdated(TELEM_GPS_LAT);
            }
            break;
        }
        case 0x0820:
            Telemetry.gps.altitude = (s32)((s64)v * 10);
            TELEMETRY_SetUpdated(TELEM_GPS_ALT);
            break;
        case 0x0830:
            Telemetry.gps.velocity = (u32)((s64)v * 5556 / 10800);
            TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
            break;
        case 0x0850:
            // Date: year, month, day from the top byte down; time: hour,
            // minute, second likewise. The lowest byte tells them apart.
            if (p[4]) {
                t->fr_gps.year = p[7];
                t->fr_gps.day_month = (u16)(p[5] | p[6] << 8);
            } else {
                // Puts hour and minute in the byte order the hub uses, because compose_time()
                // serves both. The time frame triggers the update with the date stored last.
                t->fr_gps.hour_min = (u16)(p[7] | p[6] << 8);
                t->fr_gps.second = p[5];
                compose_time(t->fr_gps);
            }
            break;
        default:
            break;  // 0x0840 (course) and ids this build does not show
    }
}

u8 FRSKY_NextReplay(const FrskyReplay *replay, u8 *next, u8 *packet, u32 fixed_id) {
    memcpy(packet, replay->rows + (unsigned)*next * replay->len, replay->len);
    *next = (u8)((*next + 1) % replay->count);
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    return replay->len;
}
