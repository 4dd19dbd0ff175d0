// Neutral defaults for what the radio code calls before its owners land. A
// real definition anywhere in the firmware replaces each at link time.
#include <cstring>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"

// ---- protocol modules of later work: table answers only, nothing starts

[[gnu::weak]] uintptr_t WK2x01_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(Model.protocol, cmd);
}

[[gnu::weak]] uintptr_t DSM2_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(Model.protocol, cmd);
}

[[gnu::weak]] uintptr_t J6PRO_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_J6PRO, cmd);
}

[[gnu::weak]] uintptr_t FLYSKY_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FLYSKY, cmd);
}

[[gnu::weak]] uintptr_t AFHDS2A_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_AFHDS2A, cmd);
}

[[gnu::weak]] uintptr_t HUBSAN_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_HUBSAN, cmd);
}

[[gnu::weak]] uintptr_t JOYSWAY_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_JOYSWAY, cmd);
}

[[gnu::weak]] uintptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FRSKY2WAY, cmd);
}

[[gnu::weak]] uintptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FRSKY1WAY, cmd);
}

[[gnu::weak]] uintptr_t FRSKYX_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FRSKYX, cmd);
}

[[gnu::weak]] uintptr_t SKYARTEC_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_SKYARTEC, cmd);
}

[[gnu::weak]] uintptr_t SFHSS_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_SFHSS, cmd);
}

[[gnu::weak]] uintptr_t V202_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_V202, cmd);
}

[[gnu::weak]] uintptr_t SLT_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_SLT, cmd);
}

[[gnu::weak]] uintptr_t HiSky_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_HiSky, cmd);
}

[[gnu::weak]] uintptr_t YD717_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_YD717, cmd);
}

[[gnu::weak]] uintptr_t SYMAX_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_SymaX, cmd);
}

[[gnu::weak]] uintptr_t CFlie_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_CFlie, cmd);
}

[[gnu::weak]] uintptr_t H377_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_H377, cmd);
}

[[gnu::weak]] uintptr_t HM830_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_HM830, cmd);
}

[[gnu::weak]] uintptr_t KN_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_KN, cmd);
}

[[gnu::weak]] uintptr_t ESKY150_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_ESKY150, cmd);
}

[[gnu::weak]] uintptr_t ESKY_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_ESKY, cmd);
}

[[gnu::weak]] uintptr_t BlueFly_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_BLUEFLY, cmd);
}

[[gnu::weak]] uintptr_t CX10_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_CX10, cmd);
}

[[gnu::weak]] uintptr_t CG023_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_CG023, cmd);
}

[[gnu::weak]] uintptr_t HonTai_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_HONTAI, cmd);
}

[[gnu::weak]] uintptr_t FY326_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FY326, cmd);
}

[[gnu::weak]] uintptr_t Bayang_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_BAYANG, cmd);
}

[[gnu::weak]] uintptr_t H8_3D_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_H8_3D, cmd);
}

[[gnu::weak]] uintptr_t MJXq_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_MJXQ, cmd);
}

[[gnu::weak]] uintptr_t MT99XX_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_MT99XX, cmd);
}

[[gnu::weak]] uintptr_t ASSAN_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_ASSAN, cmd);
}

[[gnu::weak]] uintptr_t FQ777_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FQ777, cmd);
}

[[gnu::weak]] uintptr_t INAV_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_INAV, cmd);
}

[[gnu::weak]] uintptr_t Q303_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_Q303, cmd);
}

[[gnu::weak]] uintptr_t PPMOUT_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_PPM, cmd);
}

[[gnu::weak]] uintptr_t USBHID_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_USBHID, cmd);
}

[[gnu::weak]] uintptr_t TESTRF_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_TESTRF, cmd);
}

// ---- telemetry service
[[gnu::weak]] struct Telemetry Telemetry;
[[gnu::weak]] void TELEMETRY_SetType(int type) {
    Telemetry.capabilities = (u16)((Telemetry.capabilities & ~3u) | (type == 2 ? 1u : type == 0 ? 2u : 0u));
}
[[gnu::weak]] void TELEMETRY_SetUpdated(int idx) {
    if (idx >= 0 && idx < 32 * TELEM_UPDATE_WORDS)
        Telemetry.updated[idx / 32] = Telemetry.updated[idx / 32] | (1u << (idx % 32));
}
[[gnu::weak]] void MUSIC_Play(u16) {}

// ---- mixer: an input array that holds the channels after the inputs
namespace {
s32 pending_raw[NUM_SOURCES + 1];
}
[[gnu::weak]] s32 *MIXER_GetInputs() {
    return pending_raw;
}
[[gnu::weak]] s32 MIXER_GetChannel(unsigned channel, enum LimitMask) {
    return channel < NUM_CHANNELS ? MIXER_GetInputs()[NUM_TX_INPUTS + 1 + channel] : 0;
}
[[gnu::weak]] unsigned MIXER_MapChannel(unsigned channel) {
    return channel;
}
[[gnu::weak]] s32 CHAN_ReadInput(int) {
    return 0;
}

// ---- dialogs
[[gnu::weak]] void PAGE_ShowSafetyDialog() {}
[[gnu::weak]] void PAGE_ShowBindingDialog(u8) {}
[[gnu::weak]] void PAGE_CloseBindingDialog() {}
[[gnu::weak]] void PAGE_ShowModuleDialog(const char **) {}
[[gnu::weak]] int PAGE_DialogVisible() {
    return 0;
}

// ---- host radio bus: chips echo, three-wire reads answer 0, frames are
// recorded in memory for tests
namespace {
EmuSpiFrame *trace_buf;
unsigned trace_max, trace_count;
int trace_open;
}  // namespace
[[gnu::weak]] void EMU_SpiTraceBegin(struct EmuSpiFrame *buf, unsigned max) {
    trace_buf = buf;
    trace_max = max;
    trace_count = 0;
    trace_open = 0;
}
[[gnu::weak]] unsigned EMU_SpiTraceGet() {
    return trace_count;
}
[[gnu::weak]] void EMU_SpiTraceEnd() {
    trace_buf = nullptr;
    trace_max = trace_count = 0;
    trace_open = 0;
}
[[gnu::weak]] void EMU_SpiSelect(int module, int selected) {
    if (!trace_buf) return;
    if (selected) {
        trace_open = trace_count < trace_max;
        if (trace_open) {
            EmuSpiFrame &f = trace_buf[trace_count];
            memset(&f, 0, sizeof(f));
            f.ms = CLOCK_getms();
            f.module = (u8)module;
        }
    } else if (trace_open) {
        trace_count++;
        trace_open = 0;
    }
}
namespace {
void trace_byte(u8 tx, u8 rx) {
    if (!trace_buf || !trace_open) return;
    EmuSpiFrame &f = trace_buf[trace_count];
    if (f.len < sizeof(f.tx)) {
        f.tx[f.len] = tx;
        f.rx[f.len] = rx;
        f.len++;
    }
}
}  // namespace
[[gnu::weak]] u8 PROTOSPI_xfer(u8 byte) {
    trace_byte(byte, byte);
    return byte;
}
[[gnu::weak]] u8 PROTOSPI_read3wire() {
    trace_byte(0, 0);
    return 0;
}
[[gnu::weak]] int SPI_ConfigSwitch(unsigned, unsigned) {
    return 1;
}
[[gnu::weak]] int SPI_ProtoGetPinConfig(int, int) {
    return 0;
}
[[gnu::weak]] void SPI_AVRProgramInit() {}
[[gnu::weak]] int CYRF_Reset() {
    return 1;
}
[[gnu::weak]] int A7105_Reset() {
    return 1;
}
[[gnu::weak]] int CC2500_Reset() {
    return 1;
}
[[gnu::weak]] void MCU_SerialNumber(u8 *var, int len) {
    static const u8 serial[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    int n = len < 12 ? len : 12;
    for (int i = 0; i < n; i++) var[i] = serial[i];
}
[[gnu::weak]] void _usleep(u32) {}
