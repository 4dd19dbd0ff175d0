// Neutral defaults for what the radio code calls before its owners land. A
// real definition anywhere in the firmware replaces each at link time.
#include <cstring>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"

// ---- protocol modules of later work: table answers only, nothing starts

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

[[gnu::weak]] uintptr_t H377_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_H377, cmd);
}

[[gnu::weak]] uintptr_t HM830_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_HM830, cmd);
}

[[gnu::weak]] uintptr_t KN_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_KN, cmd);
}

[[gnu::weak]] uintptr_t HonTai_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_HONTAI, cmd);
}

[[gnu::weak]] uintptr_t FY326_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_FY326, cmd);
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

[[gnu::weak]] uintptr_t Q303_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_Q303, cmd);
}
