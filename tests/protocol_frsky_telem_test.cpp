// The FrSky telemetry decoding shared by the two-way and X modules: the hub
// stream parser, hub values, the S.Port stream parser and S.Port values,
// and the display strings the telemetry pages show for them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/frsky_telem.h"
#include "target.h"
#include "telemetry.h"

namespace {
// Fixture around one decoder, `t`. `hub` and `sport` push raw bytes through the stream parsers,
// while `hubv` and `sportv` skip the framing and hand over one finished value. Results are read
// back from the global `Telemetry` record, so a test can fail in framing or in scaling, but not be
// unclear about which.
class FrskyTelemTest : public ::testing::Test {
   protected:
    FrskyTelem t;
    // The table-driven tests also call this by hand before each row, so it must rebuild everything
    // a row could leave behind: values, update flags, ground level and half-read frames. The
    // virtual clock lets the discharge test move time forward without waiting.
    void SetUp() override {
        EMU_ClockSetVirtual(1);
        memset(&Telemetry, 0, sizeof(Telemetry));
        memset(&Model, 0, sizeof(Model));
        TELEMETRY_SetType(TELEM_FRSKY);
        FRSKY_TelemInit(&t);
    }
    void TearDown() override { EMU_ClockSetVirtual(0); }
    void hub(const std::vector<u8> &bytes) {
        for (u8 b : bytes) FRSKY_HubByte(&t, b);
    }
    void hubv(u8 id, u16 v) { FRSKY_ProcessHub(&t, id, v); }
    void sport(const std::vector<u8> &bytes, s32 gain = 100) {
        for (u8 b : bytes) FRSKY_SportByte(&t, b, gain);
    }
    // One S.Port frame of type 0x10 for data id `id` and value `v`.
    void sportv(u16 id, u32 v, s32 gain = 100) {
        // Id and value go least significant byte first, without the 0x7E start and without a
        // checksum. `sportv(0x0210, 1234)` builds 1A 10 10 02 D2 04 00 00, since 1234 is 0x04D2.
        const u8 f[8] = {0x1A,  0x10,         (u8)id,        (u8)(id >> 8),
                         (u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)};
        FRSKY_ProcessSport(&t, f, gain);
    }
    // The result is copied into a `std::string` on return, so nothing points into the local buffer
    // once it is gone.
    static std::string text(int idx) {
        char s[48];
        return TELEMETRY_GetValueStr(s, (unsigned)idx);
    }
    static s32 val(int idx) { return Telemetry.value[idx]; }
};
}  // namespace

TEST_F(FrskyTelemTest, HubStreamFraming) {
    // A frame is 5E, id, low byte, high byte, 5E. Inside it 5D is an escape and the byte after it
    // is XORed with 0x60: 5D 3E stands for 5E and 5D 3D for 5D. The stuffed high byte row
    // therefore reads 0x01 and 0x5D, giving 0x5D01.
    const struct {
        const char *why;
        std::vector<u8> stream;
        int fuel;  // -1: no value
    } cases[] = {
        {"plain frame", {0x5E, 0x04, 0x2A, 0x00, 0x5E}, 42},
        {"stuffed 5E in the low byte", {0x5E, 0x04, 0x5D, 0x3E, 0x00, 0x5E}, 0x5E},
        {"stuffed 5D in the high byte", {0x5E, 0x04, 0x01, 0x5D, 0x3D, 0x5E}, 0x5D01},
        {"noise before the first start", {0x11, 0x22, 0x04, 0x33, 0x00, 0x5E, 0x04, 0x07, 0x00, 0x5E}, 7},
        {"no closing 5E", {0x5E, 0x04, 0x2A, 0x00, 0x00, 0x5E}, -1},
        {"id out of range", {0x5E, 0x44, 0x2A, 0x00, 0x5E}, -1},
        {"frame cut short by a new start", {0x5E, 0x04, 0x2A, 0x5E, 0x04, 0x09, 0x00, 0x5E}, 9},
        {"never ends", {0x5E, 0x04, 0x2A, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, -1},
    };
    for (const auto &c : cases) {
        SetUp();
        hub(c.stream);
        // A rejected frame is checked through the update flag, because the cleared record holds 0
        // and a value of 0 would look the same as no value.
        if (c.fuel < 0) {
            EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL)) << c.why;
        } else {
            EXPECT_EQ(val(TELEM_FRSKY_FUEL), c.fuel) << c.why;
        }
        // The parser is never stuck: a clean frame afterwards always lands.
        hub({0x5E, 0x03, 0x10, 0x00, 0x5E});
        // The follow-up frame carries RPM instead of fuel, so a leftover fuel value cannot make
        // this pass.
        EXPECT_EQ(val(TELEM_FRSKY_RPM), 16) << c.why;
    }
    // Frames chain on one shared 5E; a stuffed id is taken after unstuffing.
    SetUp();
    // The sixth byte, 5E, closes the 0x10 frame and opens the 0x21 frame. The metres are 0x5E = 94
    // and the centimetres 0x32 = 50, so the ground level becomes 9450.
    hub({0x5E, 0x10, 0x5D, 0x3E, 0x00, 0x5E, 0x21, 0x32, 0x00, 0x5E});
    EXPECT_EQ(val(TELEM_FRSKY_ALTITUDE), 0);  // the first altitude is the ground
    EXPECT_EQ(t.ground_level, 0x5E * 100 + 50);
}

TEST_F(FrskyTelemTest, HubValues) {
    // Voltages are in hundredths of a volt. Item 0x39 below 2000 is multiplied by 10 (1999 gives
    // 19990); from 2000 up, 2000 is taken off (3160 gives 1160). The 0x3A and 0x3B pair gives
    // 262500 / 110 = 2386, and the display cuts it to 23.8V without rounding.
    const struct {
        std::vector<std::pair<u8, u16>> in;
        int idx;
        s32 value;
        const char *shown;
    } cases[] = {
        {{{0x39, 1999}}, TELEM_FRSKY_VOLT3, 19990, "199V"},
        {{{0x39, 2000}}, TELEM_FRSKY_VOLT3, 0, "0V"},
        {{{0x39, 3160}}, TELEM_FRSKY_VOLT3, 1160, "11.6V"},
        {{{0x02, 0xFFF6}}, TELEM_FRSKY_TEMP1, -10, nullptr},
        {{{0x05, 41}}, TELEM_FRSKY_TEMP2, 41, nullptr},
        {{{0x03, 1200}}, TELEM_FRSKY_RPM, 1200, nullptr},
        {{{0x04, 55}}, TELEM_FRSKY_FUEL, 55, nullptr},
        {{{0x30, 0xFFE7}}, TELEM_FRSKY_VARIO, -25, nullptr},
        {{{0x3A, 12}, {0x3B, 5}}, TELEM_FRSKY_VOLTA, (12 * 21000 + 5 * 2100) / 110, "23.8V"},
        {{{0x3B, 5}}, TELEM_FRSKY_VOLTA, 0, nullptr},                         // not after 0x3A
        {{{0x3A, 12}, {0x04, 1}, {0x3B, 5}}, TELEM_FRSKY_VOLTA, 0, nullptr},  // something between
        {{{0x10, 3}, {0x21, 4}}, TELEM_FRSKY_ALTITUDE, 0, nullptr},           // low precision: 4 / 100
        {{{0x21, 50}}, TELEM_FRSKY_ALTITUDE, 0, nullptr},                     // not after 0x10
    };
    for (const auto &c : cases) {
        SetUp();
        // The order within a row matters: 0x3B counts only directly after 0x3A, and 0x21 only
        // after 0x10.
        for (auto [id, v] : c.in) hubv(id, v);
        EXPECT_EQ(val(c.idx), c.value) << "item " << c.idx;
        if (c.shown) {
            EXPECT_EQ(text(c.idx), c.shown) << "item " << c.idx;
        }
    }
}

TEST_F(FrskyTelemTest, HubAltitudeGroundAndPrecision) {
    hubv(0x10, 0);
    hubv(0x21, 0);  // ground 0
    // The fraction takes the sign of the metres: -5 and 50 mean -5.50 m, stored as -550, not -450.
    hubv(0x10, (u16)-5);
    hubv(0x21, 50);
    EXPECT_EQ(val(TELEM_FRSKY_ALTITUDE), -550);
    EXPECT_EQ(text(TELEM_FRSKY_ALTITUDE).substr(0, 5), "-5.50");
    // Once centimetres were seen, small values stay centimetres.
    hubv(0x10, 2);
    hubv(0x21, 7);
    EXPECT_EQ(val(TELEM_FRSKY_ALTITUDE), 207);
    // A fresh decoder with a real ground level.
    SetUp();
    hubv(0x10, 100);
    hubv(0x21, 25);
    hubv(0x10, 112);
    hubv(0x21, 75);
    // Both parts of the ground level are subtracted: 11275 - 10025 = 1250, or 12.50 m.
    EXPECT_EQ(val(TELEM_FRSKY_ALTITUDE), 1250);
}

TEST_F(FrskyTelemTest, HubCellsAndMinimum) {
    // Cell k in bits 4-7, the 12-bit reading split over the value's bytes.
    auto cell = [](int k, int raw) { return (u16)((raw & 0xFF) << 8 | k << 4 | raw >> 8); };
    // 2060 is 0x80C, so `cell` puts 0x0C in the high byte and 8 in the low nibble, giving 0x0C08.
    // A reading counts in 1/500 V, so dividing by 5 gives hundredths: 412.
    hubv(0x06, cell(0, 2060));
    hubv(0x06, cell(1, 2050));
    hubv(0x06, cell(2, 2040));
    EXPECT_EQ(val(TELEM_FRSKY_CELL1), 412);
    EXPECT_EQ(val(TELEM_FRSKY_CELL2), 410);
    EXPECT_EQ(val(TELEM_FRSKY_CELL3), 408);
    EXPECT_EQ(val(TELEM_FRSKY_ALL_CELL), 1230);
    EXPECT_EQ(val(TELEM_FRSKY_MIN_CELL), 408);
    EXPECT_EQ(text(TELEM_FRSKY_MIN_CELL), "4.08V");
    hubv(0x06, cell(1, 1500));  // a cell sags: the total follows, the minimum too
    EXPECT_EQ(val(TELEM_FRSKY_ALL_CELL), 1120);
    EXPECT_EQ(val(TELEM_FRSKY_MIN_CELL), 300);
    // Index 6 would be a seventh cell. Its 100 would decode to 20 and become the new minimum, so
    // an unchanged 300 shows that it was dropped.
    hubv(0x06, cell(6, 100));  // beyond six cells: ignored
    EXPECT_EQ(val(TELEM_FRSKY_ALL_CELL), 1120);
    EXPECT_EQ(val(TELEM_FRSKY_MIN_CELL), 300);
}

TEST_F(FrskyTelemTest, HubGpsAndCurrent) {
    hubv(0x12, 1122);
    hubv(0x1A, 3456);
    hubv(0x22, 'W');
    // 1122 is degrees and minutes run together, 11 and 22. Positions are kept in thousandths of an
    // arc second: 60000 to a minute, and 6 to each ten-thousandth of a minute. West and south are
    // negative.
    EXPECT_EQ(Telemetry.gps.longitude, -((11 * 60 + 22) * 60000 + 3456 * 6));
    hubv(0x13, 4722);
    hubv(0x1B, 5083);
    hubv(0x23, 'N');
    EXPECT_EQ(Telemetry.gps.latitude, (47 * 60 + 22) * 60000 + 5083 * 6);
    hubv(0x01, 120);
    hubv(0x09, 5);
    EXPECT_EQ(Telemetry.gps.altitude, 120050);
    hubv(0x11, 12);
    hubv(0x19, 50);
    // 12 and 50 are 12.50 knots. The factor 5556 / 1080 turns hundredths of a knot into
    // millimetres per second, here 6430.
    EXPECT_EQ(Telemetry.gps.velocity, 1250u * 5556 / 1080);
    hubv(0x15, 12 << 8 | 24);
    hubv(0x16, 26);
    hubv(0x17, 30 << 8 | 14);
    // Date, hour and minute alone must not mark the time as updated; the seconds in item 0x18
    // complete it.
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
    hubv(0x18, 45);
    EXPECT_EQ(Telemetry.gps.time, (26u << 26) | (12u << 22) | (24u << 17) | (14u << 12) | (30u << 6) | 45u);
    for (int idx : {TELEM_GPS_LONG, TELEM_GPS_LAT, TELEM_GPS_ALT, TELEM_GPS_SPEED, TELEM_GPS_TIME})
        EXPECT_TRUE(TELEMETRY_IsUpdated(idx)) << idx;

    // 10 A for 36 s is 100 mAh.
    hubv(0x28, 100);
    // The charge needs two readings with time between them. Both are 10.0 A, so the expected 100
    // does not depend on which one is applied to the interval.
    EMU_ClockAdvance(36000);
    hubv(0x28, 100);
    EXPECT_EQ(val(TELEM_FRSKY_CURRENT), 100);
    EXPECT_EQ(val(TELEM_FRSKY_DISCHARGE), 100);
    EXPECT_EQ(text(TELEM_FRSKY_CURRENT), "10.0A");
}

TEST_F(FrskyTelemTest, SportStreamFraming) {
    // Value 42 for id 0x0600, with no checksum byte: the decoder takes the frame once eight bytes
    // have followed the start. Here 7D is the escape and the next byte is XORed with 0x20, so 7D
    // 5E stands for 7E.
    const std::vector<u8> fuel = {0x7E, 0x1A, 0x10, 0x00, 0x06, 0x2A, 0x00, 0x00, 0x00};
    const struct {
        const char *why;
        std::vector<u8> stream;
        int fuel;
    } cases[] = {
        {"plain", fuel, 42},
        {"with its checksum byte after it", {0x7E, 0x1A, 0x10, 0x00, 0x06, 0x2A, 0x00, 0x00, 0x00, 0xB5}, 42},
        {"stuffed 7E", {0x7E, 0x1A, 0x10, 0x00, 0x06, 0x7D, 0x5E, 0x00, 0x00, 0x00}, 0x7E},
        {"stuffed 7D", {0x7E, 0x1A, 0x10, 0x00, 0x06, 0x7D, 0x5D, 0x00, 0x00, 0x00}, 0x7D},
        {"double start", {0x7E, 0x7E, 0x1A, 0x10, 0x00, 0x06, 0x05, 0x00, 0x00, 0x00}, 5},
        {"restart mid-frame",
         {0x7E, 0x1A, 0x10, 0x00, 0x7E, 0x1A, 0x10, 0x00, 0x06, 0x06, 0x00, 0x00, 0x00},
         6},
        {"other frame type", {0x7E, 0x1A, 0x32, 0x00, 0x06, 0x2A, 0x00, 0x00, 0x00}, -1},
        {"short", {0x7E, 0x1A, 0x10, 0x00, 0x06, 0x2A}, -1},
        {"bytes before a start", {0x1A, 0x10, 0x00, 0x06, 0x2A, 0x00, 0x00, 0x00}, -1},
    };
    for (const auto &c : cases) {
        SetUp();
        sport(c.stream);
        if (c.fuel < 0) {
            EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_FUEL)) << c.why;
        } else {
            EXPECT_EQ(val(TELEM_FRSKY_FUEL), c.fuel) << c.why;
        }
        FRSKY_SportRestart(&t);
        sport({0x7E, 0x1A, 0x10, 0x00, 0x05, 0x10, 0x00, 0x00, 0x00});
        EXPECT_EQ(val(TELEM_FRSKY_RPM), 16) << c.why;
    }
}

TEST_F(FrskyTelemTest, SportValues) {
    // Values are signed 32-bit: 0xFFFFFF2D is -211. For 0xF103 the raw byte is scaled by 1.32 and
    // by gain / 100, so 126 gives 166 at gain 100 and 1663 at gain 1000, truncated.
    const struct {
        u16 id;
        u32 v;
        s32 gain;
        int idx;
        s32 value;
    } cases[] = {
        {0x0110, 0xFFFFFF2D, 100, TELEM_FRSKY_VARIO, -211},
        {0x0210, 1234, 100, TELEM_FRSKY_VOLTA, 1234},
        {0x0400, (u32)-7, 100, TELEM_FRSKY_TEMP1, -7},
        {0x0410, 77, 100, TELEM_FRSKY_TEMP2, 77},
        {0x0500, 3200, 100, TELEM_FRSKY_RPM, 3200},
        {0x0600, 70, 100, TELEM_FRSKY_FUEL, 70},
        {0x0604, 71, 100, TELEM_FRSKY_FUEL, 71},  // any id of the group
        {0x0200, 123, 100, TELEM_FRSKY_CURRENT, 123},
        {0xF102, 200, 100, TELEM_FRSKY_VOLT3, 264},
        {0xF103, 126, 100, TELEM_FRSKY_VOLT2, 166},
        {0xF103, 126, 1000, TELEM_FRSKY_VOLT2, 1663},
        {0xF104, 100, 100, TELEM_FRSKY_VOLTA, 132},
        {0x0004, 33, 100, TELEM_FRSKY_FUEL, 33},  // an old hub value inside S.Port
        {0x0039, 1999, 100, TELEM_FRSKY_VOLT3, 19990},
    };
    for (const auto &c : cases) {
        SetUp();
        sportv(c.id, c.v, c.gain);
        EXPECT_EQ(val(c.idx), c.value) << std::hex << c.id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(c.idx)) << std::hex << c.id;
    }
    SetUp();
    sportv(0x0840, 999);  // course: not shown
    sportv(0x5100, 999);  // unknown
    // Checks the whole set of update flags, so an id that is not shown cannot mark some unrelated
    // item either.
    for (u32 w : Telemetry.updated) EXPECT_EQ(w, 0u);
}

TEST_F(FrskyTelemTest, SportAltitudeCellsGps) {
    sportv(0x0100, 1000);
    sportv(0x0100, 1520);
    EXPECT_EQ(val(TELEM_FRSKY_ALTITUDE), 520);
    // Cells: count 3, first cell 0 with two readings; then cell 2.
    sportv(0x0300, 2050u << 20 | 2060u << 8 | 0x30);
    // The low nibble is the first cell and the next one the cell count. Starting at cell 2 of 3
    // leaves room for one reading, so the empty upper 12 bits must not count as a fourth cell at 0
    // V; the minimum stays 408.
    sportv(0x0300, 2040u << 8 | 0x32);
    EXPECT_EQ(val(TELEM_FRSKY_CELL1), 412);
    EXPECT_EQ(val(TELEM_FRSKY_CELL2), 410);
    EXPECT_EQ(val(TELEM_FRSKY_CELL3), 408);
    EXPECT_EQ(val(TELEM_FRSKY_MIN_CELL), 408);
    sportv(0x0300, 2000u << 20 | 2000u << 8 | 0x3A);  // first cell 10: ignored
    EXPECT_EQ(val(TELEM_FRSKY_ALL_CELL), 1230);

    const u32 lat = 28425083, lon = 6823456;  // ten-thousandths of a minute
    sportv(0x0800, lat);
    // Bit 31 marks a longitude and bit 30 a negative position. The remaining bits are 682 whole
    // minutes and 3456 ten-thousandths, the same place as in the hub test.
    sportv(0x0800, lon | 0x80000000u | 0x40000000u);
    EXPECT_EQ(Telemetry.gps.latitude, (s32)(lat / 10000 * 60000 + lat % 10000 * 6));
    EXPECT_EQ(Telemetry.gps.longitude, -(s32)(lon / 10000 * 60000 + lon % 10000 * 6));
    sportv(0x0820, 12345);  // centimetres
    EXPECT_EQ(Telemetry.gps.altitude, 123450);
    sportv(0x0830, 10800);  // thousandths of a knot
    EXPECT_EQ(Telemetry.gps.velocity, 5556u);
    // The low byte tells the two halves apart: 0xFF for a date, 0 for a time. The date is held
    // back until the time arrives, and both are then packed into one word.
    sportv(0x0850, 26u << 24 | 12u << 16 | 24u << 8 | 0xFF);  // date
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
    sportv(0x0850, 14u << 24 | 30u << 16 | 45u << 8);  // time
    EXPECT_EQ(Telemetry.gps.time, (26u << 26) | (12u << 22) | (24u << 17) | (14u << 12) | (30u << 6) | 45u);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_TIME));
}

TEST_F(FrskyTelemTest, SportChecksum) {
    // Sum with the carry folded back, inverted: the S.Port frame check.
    const u8 a[] = {0x10, 0x00, 0x06, 0x2A, 0x00, 0x00, 0x00};
    // The sum is 0x40 with no carry, so the result is 0xBF. The cast is needed because `~` works
    // on an int and would leave the upper bits set.
    EXPECT_EQ(FRSKY_SportChecksum(a, 7), (u8) ~(0x10 + 0x06 + 0x2A));
    const u8 b[] = {0xFF, 0xFF, 0x02};  // 0x1FE folds to 0xFF, + 2 = 0x101 folds to 0x02
    EXPECT_EQ(FRSKY_SportChecksum(b, 3), (u8)~0x02);
}
