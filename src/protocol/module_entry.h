// The command entry every radio module shares. A module describes itself in
// one constant record (how it starts, its chip, its channels, options and
// telemetry) and its XXX_Cmds hands each command to MODULE_Cmds; what a
// record cannot say, the module answers in its own `own` function.
#pragma once

#include "protocol/protocol.h"

// Every field has a default, so a record names only what its module has.
struct ProtoModule {
    void (*start)(int bind) = nullptr;         // PROTOCMD_INIT (0) and PROTOCMD_BIND (1)
    int (*chip_reset)() = nullptr;             // PROTOCMD_DEINIT / RESET once the timer is stopped (nonzero:
                                               // the chip answered); nullptr: those commands do nothing
    u8 num_channels = 0;                       // PROTOCMD_NUMCHAN
    u8 default_channels = 0;                   // PROTOCMD_DEFAULT_NUMCHAN; 0: num_channels
    const char *const *opts = nullptr;         // PROTOCMD_GETOPTIONS; nullptr: no options
    void (*repair)() = nullptr;                // brings the stored options into range before GETOPTIONS
    s8 telem_state = PROTO_TELEM_UNSUPPORTED;  // PROTOCMD_TELEMETRYSTATE when telem_on is nullptr
    bool (*telem_on)() = nullptr;              // PROTOCMD_TELEMETRYSTATE: on or off as it says
    u8 telem_type = 0;                         // PROTOCMD_TELEMETRYTYPE
    u8 (*autobind)() = nullptr;                // PROTOCMD_CHECK_AUTOBIND; nullptr: 0
    u32 (*current_id)() = nullptr;             // PROTOCMD_CURRENT_ID; nullptr: Model.fixed_id
    u8 (*channels)() = nullptr;                // PROTOCMD_NUMCHAN when it varies; nullptr: num_channels
    void (*stop)() = nullptr;  // PROTOCMD_DEINIT of a module without a chip of its own (PPM, USB):
                               // ends its output; RESET then does nothing
    // Commands the record does not describe: answered here first when it
    // sets *done (nullptr: the record answers everything).
    uintptr_t (*own)(enum ProtoCmds cmd, bool *done) = nullptr;
};

uintptr_t MODULE_Cmds(const ProtoModule &m, enum ProtoCmds cmd);

// Ready answers for the autobind and id questions most modules ask alike.
u8 MODULE_AutobindAlways();
u8 MODULE_AutobindWithoutFixedId();  // binds at start unless the model has a fixed id
u32 MODULE_NoId();                   // a module that reports no id

// A stored numeric option with a step: a value outside min..max becomes
// `fallback`, one inside is rounded down onto the steps counted from min.
s16 MODULE_RepairStepped(s16 value, s16 min, s16 max, s16 step, s16 fallback);
