// The protocol manager: the one door through which the firmware drives the radio.
#pragma once

#include "common.h"

// Commands every protocol module's command entry answers.
enum ProtoCmds {
    PROTOCMD_INIT = 0,
    PROTOCMD_DEINIT = 1,
    PROTOCMD_BIND = 2,
    PROTOCMD_CHECK_AUTOBIND = 3,
    PROTOCMD_NUMCHAN = 4,
    PROTOCMD_DEFAULT_NUMCHAN = 5,
    PROTOCMD_CURRENT_ID = 6,
    PROTOCMD_GETOPTIONS = 7,
    PROTOCMD_SETOPTIONS = 8,
    PROTOCMD_TELEMETRYSTATE = 9,
    PROTOCMD_TELEMETRYTYPE = 10,
    PROTOCMD_RESET = 11,
};

enum TelemetryState { PROTO_TELEM_UNSUPPORTED = -1, PROTO_TELEM_OFF = 0, PROTO_TELEM_ON = 1 };

// Telemetry families (the value kept in Telemetry.capabilities).
// Telemetry families (TELEM_FRSKY, TELEM_DEVO, TELEM_DSM) are those of the telemetry module.

enum ProtoState {
    PROTOSTATE_LOADED = 0x01,
    PROTOSTATE_STARTED = 0x02,
    PROTOSTATE_BINDING = 0x04,
    PROTOSTATE_BIND_DIALOG = 0x08,
    PROTOSTATE_MODULE_DIALOG = 0x10,
};

enum Safety { SAFE_NONE = 0, SAFE_MIN = 1, SAFE_ZERO = 2, SAFE_MAX = 3 };

// Pin kinds asked of the switch board (SPI_ProtoGetPinConfig).
enum PinConfigState { CSN_PIN = 0, ENABLED_PIN = 1, DISABLED_PIN = 2, RESET_PIN = 3 };

// Hardware variants of the front ends (Transmitter.module_enable / module_config).
enum { CYRF6936_DEVO = 0, CYRF6936_AWA24S = 1, CYRF6936_BUYCHINA = 2 };
enum { CC2500_REVERSE_GD02 = 1 };

// One command entry per module; the answer is an integer or a pointer.
typedef uintptr_t (*ProtoCmd)(enum ProtoCmds cmd);

enum { PROTO_MAP_LEN = 5 };

// Transceiver modes shared by the chip drivers.
enum TXRX_State { TXRX_OFF = 0, TX_EN = 1, RX_EN = 2 };

extern const char *const ProtocolNames[PROTOCOL_COUNT];
extern const char *const MODULE_NAME[TX_MODULE_LAST];
extern const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST];
// Which input travels on output channels 1 to 5, per protocol (or none).
extern const u8 *const ProtocolChannelMap[PROTOCOL_COUNT];
extern const u8 EATRG[PROTO_MAP_LEN];
extern const u8 TAERG[PROTO_MAP_LEN];
extern const u8 AETRG[PROTO_MAP_LEN];

// Manager state; only the manager writes it.
extern ProtoCmd PROTO_Cmds;
extern u8 proto_state;

int get_module(int idx);

void PROTOCOL_Init(u8 force);
void PROTOCOL_DeInit();
void PROTOCOL_Load(int no_dlg);
void PROTOCOL_Bind();
void PROTOCOL_SetBindState(u32 msec);
u32 PROTOCOL_Binding();
int PROTOCOL_WaitingForSafe();
u64 PROTOCOL_CheckSafe();
int PROTOCOL_MapChannel(int input, int default_ch);
u8 PROTOCOL_AutoBindEnabled();
u8 PROTOCOL_NumChannels();
u8 PROTOCOL_DefaultNumChannels();
u32 PROTOCOL_CurrentID();
const char *const *PROTOCOL_GetOptions();
void PROTOCOL_SetOptions();
int PROTOCOL_GetTelemetryState();
int PROTOCOL_GetTelemetryType();
void PROTOCOL_CheckDialogs();
int PROTOCOL_HasModule(int idx);
int PROTOCOL_HasPowerAmp(int idx);
int PROTOCOL_SetSwitch(int module);
int PROTOCOL_SticksMoved(int init);
void PROTOCOL_InitModules();
void PROTO_CS_HI(int module);
void PROTO_CS_LO(int module);

// Command entries of every module.
uintptr_t DEVO_Cmds(enum ProtoCmds cmd);
uintptr_t WK2x01_Cmds(enum ProtoCmds cmd);
uintptr_t DSM2_Cmds(enum ProtoCmds cmd);
uintptr_t J6PRO_Cmds(enum ProtoCmds cmd);
uintptr_t FLYSKY_Cmds(enum ProtoCmds cmd);
uintptr_t AFHDS2A_Cmds(enum ProtoCmds cmd);
uintptr_t HUBSAN_Cmds(enum ProtoCmds cmd);
uintptr_t JOYSWAY_Cmds(enum ProtoCmds cmd);
uintptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd);
uintptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd);
uintptr_t FRSKYX_Cmds(enum ProtoCmds cmd);
uintptr_t SKYARTEC_Cmds(enum ProtoCmds cmd);
uintptr_t SFHSS_Cmds(enum ProtoCmds cmd);
uintptr_t V202_Cmds(enum ProtoCmds cmd);
uintptr_t SLT_Cmds(enum ProtoCmds cmd);
uintptr_t HiSky_Cmds(enum ProtoCmds cmd);
uintptr_t YD717_Cmds(enum ProtoCmds cmd);
uintptr_t SYMAX_Cmds(enum ProtoCmds cmd);
uintptr_t CFlie_Cmds(enum ProtoCmds cmd);
uintptr_t H377_Cmds(enum ProtoCmds cmd);
uintptr_t HM830_Cmds(enum ProtoCmds cmd);
uintptr_t KN_Cmds(enum ProtoCmds cmd);
uintptr_t ESKY150_Cmds(enum ProtoCmds cmd);
uintptr_t ESKY_Cmds(enum ProtoCmds cmd);
uintptr_t BlueFly_Cmds(enum ProtoCmds cmd);
uintptr_t CX10_Cmds(enum ProtoCmds cmd);
uintptr_t CG023_Cmds(enum ProtoCmds cmd);
uintptr_t HonTai_Cmds(enum ProtoCmds cmd);
uintptr_t FY326_Cmds(enum ProtoCmds cmd);
uintptr_t Bayang_Cmds(enum ProtoCmds cmd);
uintptr_t H8_3D_Cmds(enum ProtoCmds cmd);
uintptr_t MJXq_Cmds(enum ProtoCmds cmd);
uintptr_t MT99XX_Cmds(enum ProtoCmds cmd);
uintptr_t ASSAN_Cmds(enum ProtoCmds cmd);
uintptr_t FQ777_Cmds(enum ProtoCmds cmd);
uintptr_t INAV_Cmds(enum ProtoCmds cmd);
uintptr_t Q303_Cmds(enum ProtoCmds cmd);
uintptr_t PPMOUT_Cmds(enum ProtoCmds cmd);
uintptr_t USBHID_Cmds(enum ProtoCmds cmd);
uintptr_t TESTRF_Cmds(enum ProtoCmds cmd);
