// The command entry the radio modules share (see module_entry.h).
#include "protocol/module_entry.h"

#include "target.h"

uintptr_t MODULE_Cmds(const ProtoModule &m, enum ProtoCmds cmd) {
    if (m.own) {
        bool done = false;
        uintptr_t answer = m.own(cmd, &done);
        if (done) return answer;
    }
    switch (cmd) {
        case PROTOCMD_INIT:
        case PROTOCMD_BIND:
            m.start(cmd == PROTOCMD_BIND);
            return 0;
        case PROTOCMD_DEINIT:
            if (m.stop) {
                m.stop();
                return 0;
            }
            [[fallthrough]];
        case PROTOCMD_RESET:
            if (!m.chip_reset) return 0;
            CLOCK_StopTimer();
            return m.chip_reset() ? 1 : (uintptr_t)(intptr_t)-1;
        case PROTOCMD_CHECK_AUTOBIND:
            return m.autobind ? m.autobind() : 0;
        case PROTOCMD_NUMCHAN:
            return m.channels ? m.channels() : m.num_channels;
        case PROTOCMD_DEFAULT_NUMCHAN:
            return m.default_channels ? m.default_channels : m.num_channels;
        case PROTOCMD_CURRENT_ID:
            return m.current_id ? m.current_id() : Model.fixed_id;
        case PROTOCMD_GETOPTIONS:
            if (!m.opts) return 0;
            if (m.repair) m.repair();
            return reinterpret_cast<uintptr_t>(m.opts);
        case PROTOCMD_TELEMETRYSTATE:
            if (m.telem_on) return m.telem_on() ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
            return (uintptr_t)(intptr_t)m.telem_state;
        case PROTOCMD_TELEMETRYTYPE:
            return m.telem_type;
        default:
            return 0;
    }
}

u8 MODULE_AutobindAlways() {
    return 1;
}

u8 MODULE_AutobindWithoutFixedId() {
    return Model.fixed_id ? 0 : 1;
}

u32 MODULE_NoId() {
    return 0;
}

s16 MODULE_RepairStepped(s16 value, s16 min, s16 max, s16 step, s16 fallback) {
    if (value < min || value > max) return fallback;
    return (s16)(value - (value - min) % step);
}
