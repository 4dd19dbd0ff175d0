// Protocol manager: maps the model's protocol to its module, starts and stops
// it, holds the start back while controls are unsafe, counts binding down,
// checks the fitted chips at start-up and routes the chip-select lines.
#include "protocol/protocol.h"

#include <cstring>

#include "target.h"
#include "music.h"
#include "telemetry.h"
#include "inputs.h"
#include "mixer.h"

const char *const ProtocolNames[PROTOCOL_COUNT] = {
    "None",     "DEVO",    "WK2801",  "WK2601", "WK2401",   "DSM2",   "DSMX",     "J6Pro",  "Flysky",
    "AFHDS-2A", "Hubsan4", "Joysway", "Frsky",  "Frsky-V8", "FrskyX", "Skyartec", "S-FHSS", "V202",
    "SLT",      "HiSky",   "YD717",   "SymaX",  "CFlie",    "H377",   "HM830",    "KN",     "ESky150",
    "ESky",     "BlueFly", "CX10",    "CG023",  "HonTai",   "FY326",  "Bayang",   "H8-3D",  "MJXq",
    "MT99XX",   "ASSAN",   "FQ777",   "iNAV",   "Q303",     "PPM",    "USBHID",   "TESTRF",
};

const char *const MODULE_NAME[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};

const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {"100uW", "300uW", "1mW",   "3mW",
                                                      "10mW",  "30mW",  "100mW", "150mW"};

namespace {
// Input numbers of the stick functions and the gear switch.
enum { IN_AILERON = 1, IN_ELEVATOR = 2, IN_THROTTLE = 3, IN_RUDDER = 4, IN_GEAR1 = 21 };
// Channel codes count the 31 inputs first, then the channels.
enum { CHANNEL_CODE_BASE = NUM_TX_INPUTS };
// Elevator plus aileron travel that counts as "sticks moved" (15 % of 20000).
constexpr s32 STICK_MOVEMENT = 3000;
}  // namespace

const u8 EATRG[PROTO_MAP_LEN] = {IN_ELEVATOR, IN_AILERON, IN_THROTTLE, IN_RUDDER, IN_GEAR1};
const u8 TAERG[PROTO_MAP_LEN] = {IN_THROTTLE, IN_AILERON, IN_ELEVATOR, IN_RUDDER, IN_GEAR1};
const u8 AETRG[PROTO_MAP_LEN] = {IN_AILERON, IN_ELEVATOR, IN_THROTTLE, IN_RUDDER, IN_GEAR1};

const u8 *const ProtocolChannelMap[PROTOCOL_COUNT] = {
    nullptr,                                  // None
    EATRG,   EATRG,   EATRG,   EATRG,         // DEVO, WK2801, WK2601, WK2401
    TAERG,   TAERG,                           // DSM2, DSMX
    AETRG,   AETRG,   AETRG,   AETRG, AETRG,  // J6Pro, Flysky, AFHDS-2A, Hubsan4, Joysway
    AETRG,   AETRG,   AETRG,   AETRG, AETRG,  // Frsky, Frsky-V8, FrskyX, Skyartec, S-FHSS
    AETRG,   AETRG,   AETRG,   AETRG, AETRG,  // V202, SLT, HiSky, YD717, SymaX
    AETRG,   AETRG,   TAERG,   TAERG, TAERG,  // CFlie, H377, HM830, KN, ESky150
    AETRG,   AETRG,   AETRG,   AETRG, AETRG,  // ESky, BlueFly, CX10, CG023, HonTai
    AETRG,   AETRG,   AETRG,   AETRG, AETRG,  // FY326, Bayang, H8-3D, MJXq, MT99XX
    AETRG,   AETRG,   AETRG,   AETRG,         // ASSAN, FQ777, iNAV, Q303
    nullptr, nullptr, nullptr,                // PPM, USBHID, TESTRF
};

ProtoCmd PROTO_Cmds;
u8 proto_state;

namespace {
constexpr ProtoCmd module_cmds[PROTOCOL_COUNT] = {
    nullptr,      DEVO_Cmds,     WK2x01_Cmds,  WK2x01_Cmds, WK2x01_Cmds,  DSM2_Cmds,      DSM2_Cmds,
    J6PRO_Cmds,   FLYSKY_Cmds,   AFHDS2A_Cmds, HUBSAN_Cmds, JOYSWAY_Cmds, FRSKY2WAY_Cmds, FRSKY1WAY_Cmds,
    FRSKYX_Cmds,  SKYARTEC_Cmds, SFHSS_Cmds,   V202_Cmds,   SLT_Cmds,     HiSky_Cmds,     YD717_Cmds,
    SYMAX_Cmds,   CFlie_Cmds,    H377_Cmds,    HM830_Cmds,  KN_Cmds,      ESKY150_Cmds,   ESKY_Cmds,
    BlueFly_Cmds, CX10_Cmds,     CG023_Cmds,   HonTai_Cmds, FY326_Cmds,   Bayang_Cmds,    H8_3D_Cmds,
    MJXq_Cmds,    MT99XX_Cmds,   ASSAN_Cmds,   FQ777_Cmds,  INAV_Cmds,    Q303_Cmds,      PPMOUT_Cmds,
    USBHID_Cmds,  TESTRF_Cmds,
};

u32 bind_time;

// The binding bit is changed from the protocol callback, which can stop the
// main thread in the middle of its own change of another bit: both sides
// change bits with single atomic operations so neither change is lost.
void state_set(u8 bits) {
    __atomic_fetch_or(&proto_state, bits, __ATOMIC_SEQ_CST);
}
void state_clear(u8 bits) {
    __atomic_fetch_and(&proto_state, (u8)~bits, __ATOMIC_SEQ_CST);
}
s32 stick_ele, stick_ail;

bool selected() {
    return Model.protocol != PROTOCOL_NONE && Model.protocol < PROTOCOL_COUNT && PROTO_Cmds;
}

uintptr_t send(enum ProtoCmds cmd) {
    return selected() ? PROTO_Cmds(cmd) : 0;
}

s32 abs32(s32 v) {
    return v < 0 ? -v : v;
}

bool switch_board_fitted() {
    return Transmitter.module_enable[MULTIMOD].port != 0;
}

// The value a safety entry watches, found through its channel code.
s32 safety_value(int k) {
    if (k < CHANNEL_CODE_BASE) return MIXER_GetInputs()[k + 1];
    int channel = k - CHANNEL_CODE_BASE;
    // Channel codes past the virtual channels name the PPM inputs, which the
    // mixer keeps among its inputs, not among its channels.
    if (channel < NUM_CHANNELS) return MIXER_GetChannel((unsigned)channel, APPLY_SAFETY);
    return MIXER_GetInputs()[k + 1];
}

bool violated(u8 safety, s32 percent) {
    switch (safety) {
        case SAFE_MIN:
            return percent > -99;
        case SAFE_ZERO:
            return percent < -1 || percent > 1;
        case SAFE_MAX:
            return percent < 99;
        default:
            return false;
    }
}

// Missing modules named in the start-up dialog; the dialog keeps the pointer.
const char *missing_modules[MAX_MODULES];
}  // namespace

int get_module(int idx) {
    if (idx >= PROTOCOL_DEVO && idx <= PROTOCOL_J6PRO) return CYRF6936;
    if (idx >= PROTOCOL_FLYSKY && idx <= PROTOCOL_JOYSWAY) return A7105;
    if (idx >= PROTOCOL_FRSKY2WAY && idx <= PROTOCOL_SFHSS) return CC2500;
    if (idx >= PROTOCOL_V202 && idx <= PROTOCOL_Q303) return NRF24L01;
    return TX_MODULE_LAST;
}

int PROTOCOL_HasModule(int idx) {
    int m = get_module(idx);
    return m == TX_MODULE_LAST || Transmitter.module_enable[m].port != 0;
}

int PROTOCOL_HasPowerAmp(int idx) {
    int m = get_module(idx);
    if (m == TX_MODULE_LAST) return 0;
    return (Transmitter.module_poweramp >> m) & 1;
}

void PROTOCOL_Load(int no_dlg) {
    (void)no_dlg;
    if (!PROTOCOL_HasModule(Model.protocol)) {
        PROTO_Cmds = nullptr;
        tfp_printf("Module is not defined!\n");
        TELEMETRY_SetType(TELEM_DEVO);
        return;
    }
    PROTO_Cmds = Model.protocol < PROTOCOL_COUNT ? module_cmds[Model.protocol] : nullptr;
    PROTOCOL_SetSwitch(get_module(Model.protocol));
    if (PROTOCOL_GetTelemetryState() != PROTO_TELEM_UNSUPPORTED) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(PROTOCOL_GetTelemetryType());
    } else {
        // The family also names the model's alarm sources in its file. Left
        // at the previous protocol's, a file saved now would name sources the
        // next start (which reads it with the family of a fresh start) cannot
        // find, and the whole model would fail to load.
        TELEMETRY_SetType(TELEM_DEVO);
    }
}

void PROTOCOL_DeInit() {
    CLOCK_StopTimer();
    if (selected()) PROTO_Cmds(PROTOCMD_DEINIT);
    proto_state = 0;
}

void PROTOCOL_Init(u8 force) {
    if (!force && (proto_state & PROTOSTATE_MODULE_DIALOG)) return;
    PROTOCOL_DeInit();
    PROTOCOL_Load(0);
    proto_state = PROTOSTATE_LOADED;
    if (!force && PROTOCOL_CheckSafe()) return;
    state_set(PROTOSTATE_STARTED);
    if (selected())
        PROTO_Cmds(PROTOCMD_INIT);
    else
        CLOCK_StopTimer();
}

void PROTOCOL_Bind() {
    if (!(proto_state & PROTOSTATE_LOADED)) PROTOCOL_Init(0);
    if ((proto_state & PROTOSTATE_STARTED) && selected()) PROTO_Cmds(PROTOCMD_BIND);
}

void PROTOCOL_SetBindState(u32 msec) {
    if (msec) {
        bind_time = msec == 0xFFFFFFFFu ? msec : CLOCK_getms() + msec;
        state_set(PROTOSTATE_BINDING);
        PROTOCOL_SticksMoved(1);
    } else {
        state_clear(PROTOSTATE_BINDING);
    }
}

u32 PROTOCOL_Binding() {
    if (!(proto_state & PROTOSTATE_BINDING)) return 0;
    if (bind_time == 0xFFFFFFFFu) return bind_time;
    s32 left = (s32)(bind_time - CLOCK_getms());
    // Only the module ends a binding; past the deadline it is "almost done".
    return left > 0 ? (u32)left : 1;
}

int PROTOCOL_WaitingForSafe() {
    return (proto_state & (PROTOSTATE_LOADED | PROTOSTATE_STARTED)) == PROTOSTATE_LOADED;
}

u64 PROTOCOL_CheckSafe() {
    u64 unsafe = 0;
    for (int i = 0; i < NUM_SOURCES + 1; i++) {
        u8 safety = Model.safety[i];
        if (safety == SAFE_NONE) continue;
        int k = i == 0 ? PROTOCOL_MapChannel(IN_THROTTLE, CHANNEL_CODE_BASE + 2) : i - 1;
        s32 percent = safety_value(k) / 100;
        if (violated(safety, percent)) unsafe |= 1ull << i;
    }
    return unsafe;
}

int PROTOCOL_MapChannel(int input, int default_ch) {
    const u8 *map = Model.protocol < PROTOCOL_COUNT ? ProtocolChannelMap[Model.protocol] : nullptr;
    if (!map) return default_ch;
    for (int i = 0; i < PROTO_MAP_LEN; i++) {
        if (map[i] == input) return CHANNEL_CODE_BASE + i;
    }
    return default_ch;
}

u8 PROTOCOL_AutoBindEnabled() {
    return selected() ? (u8)PROTO_Cmds(PROTOCMD_CHECK_AUTOBIND) : 1;
}

u8 PROTOCOL_NumChannels() {
    if (!selected()) return NUM_OUT_CHANNELS;
    uintptr_t n = PROTO_Cmds(PROTOCMD_NUMCHAN);
    return n > NUM_OUT_CHANNELS ? (u8)NUM_OUT_CHANNELS : (u8)n;
}

u8 PROTOCOL_DefaultNumChannels() {
    if (!selected()) return NUM_OUT_CHANNELS;
    uintptr_t n = PROTO_Cmds(PROTOCMD_DEFAULT_NUMCHAN);
    return n > NUM_OUT_CHANNELS ? (u8)NUM_OUT_CHANNELS : (u8)n;
}

u32 PROTOCOL_CurrentID() {
    return (u32)send(PROTOCMD_CURRENT_ID);
}

const char *const *PROTOCOL_GetOptions() {
    return reinterpret_cast<const char *const *>(send(PROTOCMD_GETOPTIONS));
}

void PROTOCOL_SetOptions() {
    send(PROTOCMD_SETOPTIONS);
}

int PROTOCOL_GetTelemetryState() {
    return selected() ? (int)(intptr_t)PROTO_Cmds(PROTOCMD_TELEMETRYSTATE) : PROTO_TELEM_UNSUPPORTED;
}

const struct TelemetrySource telemetry_source = {PROTOCOL_GetTelemetryState};

int PROTOCOL_GetTelemetryType() {
    return selected() ? (int)(intptr_t)PROTO_Cmds(PROTOCMD_TELEMETRYTYPE) : TELEM_DEVO;
}

int PROTOCOL_SticksMoved(int init) {
    s32 ele = CHAN_ReadInput((int)MIXER_MapChannel(IN_ELEVATOR));
    s32 ail = CHAN_ReadInput((int)MIXER_MapChannel(IN_AILERON));
    if (init) {
        stick_ele = ele;
        stick_ail = ail;
        return 0;
    }
    return abs32(ele - stick_ele) + abs32(ail - stick_ail) > STICK_MOVEMENT;
}

void PROTOCOL_CheckDialogs() {
    if (proto_state & PROTOSTATE_MODULE_DIALOG) {
        if (PAGE_DialogVisible()) return;
        state_clear(PROTOSTATE_MODULE_DIALOG);
        PROTOCOL_Init(0);
    } else if (PROTOCOL_WaitingForSafe()) {
        PAGE_ShowSafetyDialog();
    } else if (PROTOCOL_Binding()) {
        PAGE_ShowBindingDialog((proto_state & PROTOSTATE_BIND_DIALOG) ? 1 : 0);
        state_set(PROTOSTATE_BIND_DIALOG);
    } else if (proto_state & PROTOSTATE_BIND_DIALOG) {
        PAGE_CloseBindingDialog();
        MUSIC_Play(MUSIC_DONE_BINDING);
        state_clear(PROTOSTATE_BIND_DIALOG);
    }
}

void PROTOCOL_InitModules() {
    int error = 0;
    for (auto &name : missing_modules) name = nullptr;
    PROTOCOL_SetSwitch(TX_MODULE_LAST);
    u8 orig_protocol = Model.protocol;
    for (int m = CYRF6936; m <= NRF24L01; m++) {
        if (Transmitter.module_enable[m].port == 0) continue;
        for (int p = PROTOCOL_DEVO; p < PROTOCOL_COUNT; p++) {
            if (get_module(p) != m) continue;
            Model.protocol = (u8)p;
            PROTOCOL_Load(1);
            intptr_t res = PROTO_Cmds ? (intptr_t)PROTO_Cmds(PROTOCMD_RESET) : 0;
            if (res == 0) continue;
            if (res < 0) {
                error = 1;
                missing_modules[m] = MODULE_NAME[m];
                if (!(Transmitter.extra_hardware & FORCE_MODULES)) Transmitter.module_enable[m].port = 0;
            }
            break;
        }
    }
    if (switch_board_fitted() && !PROTOCOL_SetSwitch(TX_MODULE_LAST)) {
        error = 1;
        missing_modules[MULTIMOD] = MODULE_NAME[MULTIMOD];
    }
    Model.protocol = orig_protocol;
    if (error) {
        state_set(PROTOSTATE_MODULE_DIALOG);
        PAGE_ShowModuleDialog(missing_modules);
        return;
    }
    PROTOCOL_Init(0);
}

int PROTOCOL_SetSwitch(int module) {
    if (!switch_board_fitted()) return 0;
    unsigned csn = (unsigned)SPI_ProtoGetPinConfig(module, CSN_PIN);
    return SPI_ConfigSwitch(0x0F, csn ^ 0x0F);
}

namespace {
// A module behind the switch board needs a moment for the switch to settle.
void switch_settle(int module) {
    if (module < 0 || module >= MAX_MODULES) return;
    if (!switch_board_fitted() || Transmitter.module_enable[module].port != 0xFFFFFFFFu) return;
    for (int i = 0; i < 20; i++) __asm__ volatile("");
}
}  // namespace

void PROTO_CS_HI(int module) {
    switch_settle(module);
    EMU_SpiSelect(module, 0);
}

void PROTO_CS_LO(int module) {
    switch_settle(module);
    EMU_SpiSelect(module, 1);
}
