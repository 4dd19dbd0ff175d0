// Hubsan (A7105): four 8-bit sticks and switch flags in a 16-byte packet
// every 10 ms on one channel chosen from a session id, for the H107, H301
// and H501 families. Binding is a request/answer exchange with the model;
// with telemetry on, the gaps between packets listen for its battery report.
//
// Packets, 16 bytes, byte 15 makes all 16 sum to 0 modulo 256:
//   bind   0: step code (1, 3, 1, 9); 1: radio channel; 2-5 session id, most
//          significant byte first; 6-14: 08 E4 EA 9E 50 then txid (most
//          significant first) on the plain H107/H301 handshake, else zeros
//          with 62 16 in bytes 7-8 from the third step and a handshake
//          counter in byte 2 of the last step
//   data   0: 0x20 (byte 2 throttle) or 0x40 with the video frequency in
//          bytes 1-2 (high first) and 0x82 in byte 3; 4: ~rudder;
//          6: ~elevator; 8: aileron (128 + 128 * value / 10000, kept to
//          0..255); 9-14 the format's flags and constants (H107: 9 flags,
//          10 0x64, 11-14 txid; H301: 10 0x18, 12 0x5C, 14 0xF6; H501 and the
//          alternate H107: 9 and 13 flags, 3, 5, 7 0x64 on H107)
//   H501 packets 10 and 20 of every 20 are zeros with 0xE8 / 0xE9 in byte 0
//   received 0: 0xE1 or 0xE7 for a battery report, 13: volts x 10
#include "protocol/checksum.h"
#include "protocol/hubsan.h"

#include <cstring>

#include "protocol/id_seed.h"
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "protocol/spi/a7105.h"
#include "protocol/module_entry.h"
#include "target.h"
#include "telemetry.h"

namespace {
enum { FORMAT_H107 = 0, FORMAT_H301, FORMAT_H501, FORMAT_COUNT };
enum { TELEM_ON = 0, TELEM_OFF = 1 };
enum { OPT_FORMAT = 0, OPT_VTX = 1, OPT_TELEMETRY = 2 };
enum { VTX_MIN = 5645, VTX_MAX = 5945, VTX_STEP = 5, VTX_DEFAULT = 5885 };
enum { BIND_1 = 0, BIND_2, BIND_3, BIND_4, BIND_5, BIND_6, BIND_7, BIND_8, WAIT_WRITE = 0x80 };
enum { DATA_1 = 8, DATA_2, DATA_3, DATA_4, DATA_5 };
enum { PKT_LEN = 16, INTRO_PACKETS = 100 };

// Link ids for the two handshakes. The one in use also decides the layout of H107 data packets and
// how binding ends.
constexpr u32 ID_PLAIN = 0x55201041u;
constexpr u32 ID_ALT = 0xAA201041u;
// Sent in H107 packets; the model does not check it, any fixed value works.
constexpr u32 txid = 0xDB042679u;

// Values repeat because they belong to different formats or different bytes: 0x08 is flip in the
// plain H107 byte 9 but headless in the alternate one, and 0x01 is video in byte 9 but snapshot in
// byte 13.
enum {
    FLAG_VIDEO = 0x01,
    FLAG_LED = 0x04,
    FLAG_FLIP = 0x08,
    FLAG_HEADLESS = 0x08,
    FLAG_SNAPSHOT = 0x01,
    FLAG_FLIP_PLUS = 0x80,
    FLAG_H301_VIDEO = 0x01,
    FLAG_H301_STAB = 0x02,
    FLAG_H301_LED = 0x10,
    FLAG_H301_RTH = 0x40,
    FLAG_H501_VIDEO = 0x01,
    FLAG_H501_LED = 0x04,
    FLAG_H501_RTH = 0x20,
    FLAG_H501_HEADLESS1 = 0x40,
    FLAG_H501_GPS_HOLD = 0x80,
    FLAG_H501_SNAPSHOT = 0x01,
    FLAG_H501_HEADLESS2 = 0x02,
    FLAG_H501_ALT_HOLD = 0x08,
};

constexpr u8 allowed_ch[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};

u32 sessionid;
u8 channel;
// Records which handshake is running. It keeps ID_PLAIN or ID_ALT even after the chip has been
// given another id, because the data packet layout still depends on it.
u32 id_data;
u8 state;
// Counts the settling packets up to INTRO_PACKETS; landing exactly on that value also triggers a
// second video frequency packet.
u8 packet_count;
u8 bind_count;
s16 vtx_freq;
// Shared by sending and receiving: a received packet overwrites the last one sent, so each builder
// clears the whole buffer first.
u8 packet[PKT_LEN];
u8 handshake_counter;
u32 h501_packet;
// The data cycle's position survives a restart.
u8 txState;
// Tells telemetry_listen() whether the chip still has to be switched to receive in this data
// cycle.
u8 rfMode = A7105_TX;
s32 delay;

// Stored values outside the option table get a valid value.
void repair_options() {
    s16 *o = Model.proto_opts;
    if (o[OPT_FORMAT] < 0 || o[OPT_FORMAT] >= FORMAT_COUNT) o[OPT_FORMAT] = FORMAT_H107;
    o[OPT_VTX] = MODULE_RepairStepped(o[OPT_VTX], VTX_MIN, VTX_MAX, VTX_STEP, VTX_DEFAULT);
    if (o[OPT_TELEMETRY] != TELEM_ON && o[OPT_TELEMETRY] != TELEM_OFF) o[OPT_TELEMETRY] = TELEM_ON;
}

int format() {
    // Checks the range again because the option is read afresh on every call, while
    // repair_options() runs only at start and when the options are requested.
    s16 f = Model.proto_opts[OPT_FORMAT];
    return f >= 0 && f < FORMAT_COUNT ? (int)f : (int)FORMAT_H107;
}

bool telemetry_on() {
    return Model.proto_opts[OPT_TELEMETRY] == TELEM_ON;
}

// Takes the channel number counted from 1, unlike get_channel(), which takes the array index. A
// centred channel (0) counts as off.
bool on(int n) {
    return Channels[n - 1] > 0;
}

u8 get_channel(int c) {
    // Worked values: -10000 gives 0, 0 gives 128, 5000 gives 192, and 10000 gives 256, which is
    // cut to 255. The 64-bit product keeps large channel values from overflowing before the
    // division.
    s32 v = 128 + (s32)((s64)Channels[c] * 128 / 10000);
    return (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
}

void put32_msb(u8 *p, u32 v) {
    p[0] = (u8)(v >> 24);
    p[1] = (u8)(v >> 16);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
}

void update_crc() {
    packet[15] = (u8)(256 - CHECKSUM_Sum8(packet, 15));
}

void build_bind_packet(u8 code) {
    u8 step = state & 0x7F;
    memset(packet, 0, sizeof(packet));
    // The counter restarts on each earlier step, so it numbers only the repeats of the last step,
    // from 0 upwards.
    if (step <= BIND_6) handshake_counter = 0;
    packet[0] = code;
    packet[1] = channel;
    put32_msb(packet + 2, sessionid);
    // H501 takes the other layout even though it stays on the plain id.
    if (id_data == ID_PLAIN && format() != FORMAT_H501) {
        static const u8 fixed[5] = {0x08, 0xE4, 0xEA, 0x9E, 0x50};
        memcpy(packet + 6, fixed, sizeof(fixed));
        put32_msb(packet + 11, txid);
    } else {
        if (step > BIND_2) {
            packet[7] = 0x62;
            packet[8] = 0x16;
        }
        // listen_bind_step() reads this byte back from the buffer to decide when the alternate
        // handshake is finished.
        if (step == BIND_7) packet[2] = handshake_counter++;
    }
    update_crc();
}

void build_h107_flags() {
    // During settling the switches are ignored and a fixed flag byte goes out.
    if (packet_count < INTRO_PACKETS) {
        packet[9] = 0x0E;  // the model needs a settling phase before it flies
        packet_count++;
    } else {
        packet[9] = (u8)(0x02 | (on(5) ? FLAG_LED : 0) | (on(6) ? FLAG_FLIP : 0) | (on(8) ? FLAG_VIDEO : 0));
    }
    packet[10] = 0x64;
    put32_msb(packet + 11, txid);
}

void build_h301_flags() {
    if (packet_count < INTRO_PACKETS) {
        packet[9] = 0x02;
        packet_count++;
    } else {
        packet[9] = (u8)((on(5) ? FLAG_H301_LED : 0) | (on(6) ? FLAG_H301_STAB : 0) |
                         (on(8) ? FLAG_H301_VIDEO : 0) | (on(10) ? FLAG_H301_RTH : 0));
    }
    packet[10] = 0x18;
    packet[12] = 0x5C;
    packet[14] = 0xF6;
}

// Serves H501 and the H107 bound through the alternate handshake. The order of the blocks matters:
// live flags first, then the settling values over them, then the periodic H501 packets over
// everything.
void build_alt_flags(bool h501) {
    u8 filler = h501 ? 0x00 : 0x64;
    packet[3] = packet[5] = packet[7] = filler;
    if (h501) {
        packet[9] = (u8)(0x02 | (on(5) ? FLAG_H501_LED : 0) | (on(8) ? FLAG_H501_VIDEO : 0) |
                         (on(10) ? FLAG_H501_RTH : 0) | (on(11) ? FLAG_H501_GPS_HOLD : 0) |
                         (on(9) ? FLAG_H501_HEADLESS1 : 0));
        packet[13] = (u8)((on(9) ? FLAG_H501_HEADLESS2 : 0) | (on(6) ? FLAG_H501_ALT_HOLD : 0) |
                          (on(7) ? FLAG_H501_SNAPSHOT : 0));
    } else {
        packet[9] = (u8)(0x06 | (on(8) ? FLAG_VIDEO : 0) | (on(9) ? FLAG_HEADLESS : 0));
        packet[10] = 0x19;
        packet[12] = 0x5C;
        packet[13] = (u8)((on(7) ? FLAG_SNAPSHOT : 0) | (on(6) ? FLAG_FLIP_PLUS : 0));
        packet[14] = 0x49;
    }
    // Settling phase: the stick bytes and flags just written are replaced by fixed values, so the
    // pilot's input has no effect until the count reaches 100.
    if (packet_count < INTRO_PACKETS) {
        packet[2] = packet[4] = packet[6] = packet[8] = 0x80;
        packet[9] = 0x06;
        packet[13] = 0x00;
        packet_count++;
    }
    if (h501) {
        h501_packet++;
        // The whole packet, sticks included, is replaced here; the caller adds the checksum
        // afterwards. The counter returns to 0 after the 20th packet, so the two special ones
        // alternate ten packets apart.
        if (h501_packet == 10 || h501_packet == 20) {
            u8 head = h501_packet == 10 ? 0xE8 : 0xE9;
            memset(packet, 0, sizeof(packet));
            packet[0] = head;
        }
        if (h501_packet > 19) h501_packet = 0;
    }
}

void build_data_packet() {
    int fmt = format();
    memset(packet, 0, sizeof(packet));
    // Sends the frequency when the option changes, and once more at the end of settling. The first
    // packet after a start raises the count twice, so packet 99 leaves it at 100 and packet 100
    // repeats the frequency.
    if (Model.proto_opts[OPT_VTX] != vtx_freq || packet_count == INTRO_PACKETS) {
        vtx_freq = Model.proto_opts[OPT_VTX];
        packet[0] = 0x40;
        packet[1] = (u8)(((u16)vtx_freq >> 8) & 0xFF);
        packet[2] = (u8)((u16)vtx_freq & 0xFF);
        packet[3] = 0x82;
        // Moves the count off INTRO_PACKETS; otherwise the condition above would hold for every
        // later packet and throttle would never be sent.
        packet_count++;
        // Restarting the H501 cycle keeps this packet from being the 10th or 20th, which would
        // wipe out the frequency.
        h501_packet = 0;
    } else {
        packet[0] = 0x20;
        packet[2] = get_channel(2);
    }
    // Inverting the byte reverses the direction of the stick: 0 becomes 255, 128 becomes 127 and
    // 255 becomes 0.
    packet[4] = (u8)~get_channel(3);
    packet[6] = (u8)~get_channel(1);
    packet[8] = get_channel(0);
    // An H107 bound through the alternate handshake falls through to build_alt_flags(); H301 uses
    // its own flags with either id.
    if (id_data == ID_PLAIN && fmt == FORMAT_H107)
        build_h107_flags();
    else if (fmt == FORMAT_H301)
        build_h301_flags();
    else
        build_alt_flags(fmt == FORMAT_H501);
    update_crc();
}

// Polls the mode register's busy bit a limited number of times, so a chip that stays busy cannot
// hang the timer callback.
bool wait_mode_clear(int tries) {
    for (int i = 0; i < tries; i++)
        if (!(A7105_ReadReg(A7105_00_MODE) & 0x01)) return true;
    return false;
}

// Both handshakes end here. Callers must not advance the state afterwards, or DATA_1 would be
// lost.
void bind_done() {
    state = DATA_1;
    A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
    PROTOCOL_SetBindState(0);
}

// First half of a sending step: builds and writes the packet, then leaves 3 ms before
// listen_bind_step() turns the radio round.
u16 send_bind_step() {
    static const u8 codes[4] = {1, 3, 1, 9};
    // Only entries into BIND_1 are counted, that is, handshakes begun. The 20th switches the id
    // before its packet is built, so packet and chip id agree. H501 just restarts the count.
    if (state == BIND_1 && ++bind_count == 20) {
        // The model may wait on the other handshake: switch ids now and then.
        if (format() != FORMAT_H501) {
            id_data = id_data == ID_PLAIN ? ID_ALT : ID_PLAIN;
            A7105_WriteID(id_data);
        }
        bind_count = 0;
    }
    // States 0, 2, 4 and 6 pick codes 1, 3, 1 and 9; WAIT_WRITE is not set at this point.
    build_bind_packet(codes[state / 2]);
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteData(packet, PKT_LEN, channel);
    state |= WAIT_WRITE;
    return 3000;
}

u16 listen_bind_step() {
    // The result is not used: after 20 polls the radio goes to receive either way.
    wait_mode_clear(20);
    A7105_SetTxRxMode(RX_EN);
    A7105_Strobe(A7105_RX);
    u8 step = state & 0x7F;
    // The alternate handshake ends by count, not by an answer: the counter starts at 0, so 9 is in
    // the tenth packet of the last step. The buffer still holds the packet just sent.
    if (step == BIND_7 && id_data == ID_ALT && packet[2] == 9) {
        bind_done();
        return 4500;
    }
    state = (u8)(step + 1);
    return 4500;
}

u16 answer_bind_step() {
    A7105_SetTxRxMode(TX_EN);
    // The bit still being set means that no packet has come in since the switch to receive.
    if (A7105_ReadReg(A7105_00_MODE) & 0x01) {
        state = BIND_1;  // no answer: start the handshake over
        return 4500;
    }
    A7105_ReadData(packet, PKT_LEN);
    // The second answer carries the id for the rest of the link in bytes 2-5, most significant
    // first. Bytes 12 34 56 78 give 0x12345678.
    if (state == BIND_4) {
        u32 id = ((u32)packet[2] << 24) | ((u32)packet[3] << 16) | ((u32)packet[4] << 8) | packet[5];
        A7105_WriteID(id);
    }
    state++;
    return 500;
}

u16 last_bind_step() {
    A7105_SetTxRxMode(TX_EN);
    if (!(A7105_ReadReg(A7105_00_MODE) & 0x01)) {
        A7105_ReadData(packet, PKT_LEN);
        HUBSAN_ReceivePacket(packet, PKT_LEN);
        // HUBSAN_ReceivePacket() reports success by moving the state to DATA_1. Any other outcome
        // goes back to BIND_7 and repeats the last step rather than the whole handshake.
        if (state == DATA_1) return 28000;
    }
    state = BIND_7;
    return 15000;
}

// Runs in the slots between data packets. The first block waits for the transmission to end before
// switching to receive; the second can then pick up a packet in the same call. If nothing is ready
// after ten polls, the next slot tries again.
void telemetry_listen() {
    if (rfMode == A7105_TX) {
        for (int i = 0; i < 10; i++) {
            if (!(A7105_ReadReg(A7105_00_MODE) & 0x01)) {
                A7105_SetTxRxMode(RX_EN);
                A7105_Strobe(A7105_RX);
                rfMode = A7105_RX;
                break;
            }
        }
    }
    if (rfMode == A7105_RX) {
        for (int i = 0; i < 10; i++) {
            if (!(A7105_ReadReg(A7105_00_MODE) & 0x01)) {
                A7105_ReadData(packet, PKT_LEN);
                HUBSAN_ReceivePacket(packet, PKT_LEN);
                // Receive is started again so that a further report can arrive before the next
                // transmission.
                A7105_Strobe(A7105_RX);
                break;
            }
        }
    }
}

u16 data_step() {
    // One cycle is eight calls: slot 0 sends and waits 3000 us, slots 1-7 wait 1000 us each, which
    // makes 10000 us per packet. The slots keep the same timing with telemetry off.
    if (txState == 0) {
        rfMode = A7105_TX;
        // Picks up a changed power setting once every five packets.
        if (state == DATA_1) A7105_SetPower(Model.tx_power);
        build_data_packet();
        A7105_Strobe(A7105_STANDBY);
        // Every fifth packet of a plain H107 link goes out 0x23 (35) channels higher, for example
        // on 55 instead of 20. This has to be worked out before the state advances.
        bool shifted = state == DATA_5 && id_data == ID_PLAIN && format() == FORMAT_H107;
        A7105_WriteData(packet, PKT_LEN, (u8)(shifted ? channel + 0x23 : channel));
        state = state == DATA_5 ? (u8)DATA_1 : (u8)(state + 1);
        delay = 3000;
    } else {
        if (telemetry_on()) telemetry_listen();
        delay = 1000;
    }
    if (++txState == 8) {
        // Back to transmit before slot 0 comes round, since listening may have left the radio in
        // receive.
        A7105_SetTxRxMode(TX_EN);
        txState = 0;
    }
    return (u16)delay;
}

u16 hubsan_cb() {
    switch (state) {
        case BIND_1:
        case BIND_3:
        case BIND_5:
        case BIND_7:
            return send_bind_step();
        case BIND_1 | WAIT_WRITE:
        case BIND_3 | WAIT_WRITE:
        case BIND_5 | WAIT_WRITE:
        case BIND_7 | WAIT_WRITE:
            return listen_bind_step();
        case BIND_2:
        case BIND_4:
        case BIND_6:
            return answer_bind_step();
        case BIND_8:
            return last_bind_step();
        case DATA_1:
        case DATA_2:
        case DATA_3:
        case DATA_4:
        case DATA_5:
            return data_step();
        default:
            return 0;
    }
}

bool hubsan_init() {
    static const u8 regs[][2] = {
        {A7105_01_MODE_CONTROL, 0x63}, {A7105_03_FIFOI, 0x0F},         {A7105_0D_CLOCK, 0x05},
        {A7105_0E_DATA_RATE, 0x04},    {A7105_15_TX_II, 0x2B},         {A7105_18_RX, 0x62},
        {A7105_19_RX_GAIN_I, 0x80},    {A7105_1C_RX_GAIN_IV, 0x0A},    {A7105_1F_CODE_I, 0x07},
        {A7105_20_CODE_II, 0x17},      {A7105_29_RX_DEM_TEST_I, 0x47},
    };
    A7105_WriteID(ID_PLAIN);
    A7105_WriteRegs(regs, ARRAY_COUNT(regs));
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteReg(A7105_02_CALC, 0x01);
    A7105_ReadReg(A7105_02_CALC);
    CLOCK_ResetWatchdog();
    if (!A7105_WaitCalc()) return false;
    u8 if_calib = A7105_ReadReg(A7105_22_IF_CALIB_I);
    A7105_ReadReg(A7105_24_VCO_CURCAL);
    if (if_calib & A7105_MASK_FBCF) return false;
    A7105_WriteReg(A7105_0F_PLL_I, 0x00);
    A7105_WriteReg(A7105_02_CALC, 0x02);
    if (!A7105_WaitCalc() || (A7105_ReadReg(A7105_25_VCO_SBCAL_I) & A7105_MASK_VBCF)) return false;
    A7105_WriteReg(A7105_0F_PLL_I, 0xA0);
    A7105_WriteReg(A7105_02_CALC, 0x02);
    if (!A7105_WaitCalc()) return false;
    A7105_SetTxRxMode(TX_EN);
    A7105_SetPower(Model.tx_power);
    A7105_Strobe(A7105_STANDBY);
    return true;
}

void hubsan_start(bool bind) {
    CLOCK_StopTimer();
    repair_options();
    if (!A7105_StartChip(hubsan_init)) return;
    u32 lfsr = PROTO_ID_SEED;
    PROTO_FeedFixedId(&lfsr);
    sessionid = lfsr;
    channel = allowed_ch[sessionid % sizeof(allowed_ch)];
    id_data = ID_PLAIN;
    if (!bind && format() != FORMAT_H107) {
        state = DATA_1;
        A7105_WriteID(sessionid);
        A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
        PROTOCOL_SetBindState(0);
    } else {
        PROTOCOL_SetBindState(0xFFFFFFFFu);
        state = BIND_1;
    }
    vtx_freq = 0;
    packet_count = 0;
    bind_count = 0;
    CLOCK_StartTimer(10000, hubsan_cb);
}
}  // namespace

void HUBSAN_ParseTelemetry(const u8 *pkt, unsigned len) {
    if (len < PKT_LEN || (pkt[0] != 0xE1 && pkt[0] != 0xE7)) return;
    if ((u8)(pkt[15] + CHECKSUM_Sum8(pkt, 15)) != 0) return;
    Telemetry.value[TELEM_DEVO_VOLT1] = pkt[13];
    TELEMETRY_SetUpdated(TELEM_DEVO_VOLT1);
}

void HUBSAN_ReceivePacket(const u8 *pkt, unsigned len) {
    // Returns even when the answer does not match, so bind answers never reach the telemetry
    // decoder. On the alternate id an answer changes nothing here, because that handshake ends by
    // count.
    if (state == BIND_8) {
        // The model's last answer on the plain handshake completes binding.
        if (len > 1 && pkt[1] == 9 && id_data == ID_PLAIN) bind_done();
        return;
    }
    if (state >= DATA_1 && state <= DATA_5) HUBSAN_ParseTelemetry(pkt, len);
}

namespace {
void hubsan_start_cmd(int bind) {
    hubsan_start(bind != 0);
}

// The H107 binds at every start; the session id grows from the model's id.
u8 hubsan_autobind() {
    return format() == FORMAT_H107 ? 1 : 0;
}
}  // namespace

constexpr ProtoModule module = {.start = hubsan_start_cmd,
                                .chip_reset = A7105_Reset,
                                .num_channels = 11,
                                .opts = hubsan4_opts,
                                .repair = repair_options,
                                .telem_on = telemetry_on,
                                .telem_type = TELEM_DEVO,
                                .autobind = hubsan_autobind};

uintptr_t HUBSAN_Cmds(enum ProtoCmds cmd) {
    return MODULE_Cmds(module, cmd);
}
