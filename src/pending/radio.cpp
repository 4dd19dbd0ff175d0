// Neutral defaults for what the radio code calls before its owners land. A
// real definition anywhere in the firmware replaces each at link time.
#include <cstring>

#include "common.h"
#include "protocol/protocol.h"
#include "target.h"

// ---- protocol modules of later work: table answers only, nothing starts

[[gnu::weak]] uintptr_t WK2x01_Cmds(enum ProtoCmds cmd) {
    // Answers protocol commands for radio modules by handing each one to PROTOCOL_PlaceholderCmds
    // together with a protocol number. The entry points differ only in that number: two take it
    // from the current model, the others pass a constant of their own. No state is kept here, so
    // the calls may come in any order as far as this code is concerned.
    return PROTOCOL_PlaceholderCmds(Model.protocol, cmd);
}

// The number comes from the model, so the answer follows whichever protocol the model has selected
// at the time of the call.
[[gnu::weak]] uintptr_t DSM2_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(Model.protocol, cmd);
}

[[gnu::weak]] uintptr_t J6PRO_Cmds(enum ProtoCmds cmd) {
    // A constant is passed, so this entry answers for its own protocol even while the model has
    // another one selected.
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

[[gnu::weak]] uintptr_t PPMOUT_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_PPM, cmd);
}

[[gnu::weak]] uintptr_t USBHID_Cmds(enum ProtoCmds cmd) {
    return PROTOCOL_PlaceholderCmds(PROTOCOL_USBHID, cmd);
}

[[gnu::weak]] uintptr_t TESTRF_Cmds(enum ProtoCmds cmd) {
    // The result is returned unchanged, so its meaning depends on the command, as with the other
    // entries.
    return PROTOCOL_PlaceholderCmds(PROTOCOL_TESTRF, cmd);
}
