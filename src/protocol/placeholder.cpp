// Table answers for protocol modules that this build does not carry yet: they
// stay selectable (the pages and the model file need their channel counts and
// options) but refuse to start, with one console line.
#include "protocol/options.h"
#include "protocol/protocol.h"
#include "target.h"
#include "telemetry.h"

namespace {
// Answers protocol commands from a constant table, one row per protocol number, and refuses to
// start anything. PROTOCOL_PlaceholderCmds checks the number, picks the row and either returns a
// field or lets a helper combine it with the current Model. Telemetry state, automatic binding and
// the PPM channel count therefore follow the stored options at each call. Asking for the options
// is the one command that writes to Model, through repair_options.
enum Autobind : u8 { AB_NO, AB_YES, AB_WITHOUT_FIXED_ID, AB_OPT0_ZERO };
// Telemetry: unsupported, always on, or on when option `opt` holds `on_value`.
enum : s8 { TM_UNSUPPORTED = -1, TM_ALWAYS = -2 };

struct Row {
    u8 numchan;
    u8 defchan;
    const char *const *opts;
    // Slot in Model.proto_opts, or one of the negative TM_ values, which is why the type is
    // signed.
    s8 telem_opt;
    s8 telem_on;
    u8 telem_type;
    Autobind autobind;
};

// Indexed by protocol number, so the order must match the protocol enumeration; a row left out
// shifts all later ones. Missing rows at the end would still compile, filled with zeros.
constexpr Row rows[PROTOCOL_COUNT] = {
    {12, 12, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                  // None
    {12, 8, devo_opts, 0, 0, TELEM_DEVO, AB_WITHOUT_FIXED_ID},        // DEVO
    {8, 8, nullptr, TM_UNSUPPORTED, 0, 0, AB_WITHOUT_FIXED_ID},       // WK2801
    {7, 6, wk2601_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                // WK2601
    {4, 4, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                    // WK2401
    {12, 7, dsm_opts, 0, 1, TELEM_DSM, AB_NO},                        // DSM2
    {12, 7, dsm_opts, 0, 1, TELEM_DSM, AB_NO},                        // DSMX
    {12, 6, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                    // J6Pro
    {12, 8, flysky_opts, TM_UNSUPPORTED, 0, 0, AB_WITHOUT_FIXED_ID},  // Flysky
    {12, 8, afhds2a_opts, TM_ALWAYS, 0, TELEM_FRSKY, AB_NO},          // AFHDS-2A
    {11, 11, hubsan4_opts, 2, 0, TELEM_DEVO, AB_OPT0_ZERO},           // Hubsan4
    {4, 4, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                    // Joysway
    {8, 8, frsky_opts, 0, 0, TELEM_FRSKY, AB_NO},                     // Frsky
    {8, 8, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                     // Frsky-V8
    {12, 8, frskyx_opts, TM_ALWAYS, 0, TELEM_FRSKY, AB_NO},           // FrskyX
    {7, 7, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                     // Skyartec
    {8, 8, SFHSS_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                 // S-FHSS
    {12, 6, v202_opts, TM_UNSUPPORTED, 0, 0, AB_NO},                  // V202
    {6, 6, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                    // SLT
    {7, 6, hisky_opts, TM_UNSUPPORTED, 0, 0, AB_NO},                  // HiSky
    {9, 5, yd717_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                 // YD717
    {9, 6, symax_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                 // SymaX
    {5, 5, cflie_opts, 0, 1, TELEM_DSM, AB_NO},                       // CFlie
    {6, 6, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                     // H377
    {5, 5, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                    // HM830
    {11, 11, KN_PROTOCOL_OPTIONS, TM_UNSUPPORTED, 0, 0, AB_NO},       // KN
    {7, 4, ESKY2_PROTOCOL_OPTIONS, TM_UNSUPPORTED, 0, 0, AB_NO},      // ESky150
    {6, 6, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                     // ESky
    {6, 6, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                     // BlueFly
    {12, 5, cx10_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                 // CX10
    {9, 9, cg023_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                 // CG023
    {11, 11, hontai_opts, TM_UNSUPPORTED, 0, 0, AB_YES},              // HonTai
    {11, 11, fy326_opts, TM_UNSUPPORTED, 0, 0, AB_YES},               // FY326
    {11, 11, bay_opts, 0, 1, TELEM_DSM, AB_YES},                      // Bayang
    {11, 11, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                  // H8-3D
    {12, 12, mjxq_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                // MJXq
    {9, 9, mt99xx_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                // MT99XX
    {8, 8, nullptr, TM_UNSUPPORTED, 0, 0, AB_NO},                     // ASSAN
    {10, 10, fq777_opts, TM_UNSUPPORTED, 0, 0, AB_YES},               // FQ777
    {16, 16, inav_opts, 0, 0, TELEM_DSM, AB_YES},                     // iNAV
    {11, 11, q303_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                // Q303
    {12, 6, ppm_opts, TM_UNSUPPORTED, 0, 0, AB_YES},                  // PPM (count computed)
    {12, 6, nullptr, TM_UNSUPPORTED, 0, 0, AB_YES},                   // USBHID
    {12, 6, testrf_opts, TM_UNSUPPORTED, 0, 0, AB_YES},               // TESTRF
};

// Stored values that a module puts right before it shows its options.
void repair_options(int protocol) {
    // Points into the live Model, so every repair changes the stored options themselves.
    s16 *o = Model.proto_opts;
    switch (protocol) {
        case PROTOCOL_AFHDS2A:
            if (o[1] < 50 || o[1] > 400) o[1] = 50;
            break;
        case PROTOCOL_HUBSAN:
            if (o[1] == 0) o[1] = 5885;
            break;
        case PROTOCOL_FRSKYX:
            // The table allows 0 here, but 0 is taken as unset and becomes 100.
            if (o[1] == 0) o[1] = 100;
            break;
        case PROTOCOL_PPM:
            // A zero centre marks the whole group as unset, so all four values are written
            // together. With a non-zero centre the others stay as they are, even when 0.
            if (o[0] == 0) {
                o[0] = 1100;
                o[1] = 400;
                o[2] = 400;
                o[3] = 22500;
            }
            break;
        default:
            break;
    }
}

// PPM: as many pulses as fit in a frame.
uintptr_t ppm_channels() {
    const s16 *o = Model.proto_opts;
    if (o[0] == 0) return 10;
    // One channel takes centre, delta and notch, and the frame gives up one extra notch. With the
    // repaired defaults a slot is 1100 + 400 + 400 = 1900, and (22500 - 400) / 1900 gives 11.
    s32 slot = o[0] + o[1] + o[2];
    // Guards the division below against zero and negative slots.
    if (slot <= 0) return NUM_OUT_CHANNELS;
    s32 n = (o[3] - o[2]) / slot;
    return (n < 0 || n > NUM_OUT_CHANNELS) ? (uintptr_t)NUM_OUT_CHANNELS : (uintptr_t)n;
}

uintptr_t telemetry_state(const Row &r) {
    // The negative markers must be handled before the last line, where they would index in front
    // of proto_opts. The cast through intptr_t keeps a negative code sign-extended at full width.
    if (r.telem_opt == TM_UNSUPPORTED) return (uintptr_t)(intptr_t)PROTO_TELEM_UNSUPPORTED;
    if (r.telem_opt == TM_ALWAYS) return PROTO_TELEM_ON;
    return Model.proto_opts[r.telem_opt] == r.telem_on ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
}

uintptr_t autobind(const Row &r) {
    switch (r.autobind) {
        case AB_YES:
            return 1;
        case AB_WITHOUT_FIXED_ID:
            return Model.fixed_id == 0;
        case AB_OPT0_ZERO:
            // Slot 0 is the Hubsan4 format, so only H107 binds automatically.
            return Model.proto_opts[0] == 0;
        default:
            return 0;
    }
}
}  // namespace

uintptr_t PROTOCOL_PlaceholderCmds(int protocol, enum ProtoCmds cmd) {
    // Must come before any use of the number, since both rows and ProtocolNames are indexed with
    // it.
    if (protocol < 0 || protocol >= PROTOCOL_COUNT) return 0;
    const Row &r = rows[protocol];
    switch (cmd) {
        case PROTOCMD_INIT:
        case PROTOCMD_BIND:
            // Stops the timer even though nothing starts, so a callback set up earlier does not
            // keep running under the newly selected protocol.
            CLOCK_StopTimer();
            tfp_printf("Protocol %s is not available in this build\n", ProtocolNames[protocol]);
            return 0;
        case PROTOCMD_CHECK_AUTOBIND:
            return autobind(r);
        case PROTOCMD_NUMCHAN:
            // Computed from the options on each call without repairing them first: while the
            // centre is 0 the answer is 10.
            return protocol == PROTOCOL_PPM ? ppm_channels() : r.numchan;
        case PROTOCMD_DEFAULT_NUMCHAN:
            return r.defchan;
        case PROTOCMD_CURRENT_ID:
            return Model.fixed_id;
        case PROTOCMD_GETOPTIONS:
            // Repairs first, so a caller that reads Model.proto_opts after this command finds the
            // corrected values beside the returned table. The result is a null pointer for
            // protocols without options.
            repair_options(protocol);
            return reinterpret_cast<uintptr_t>(r.opts);
        case PROTOCMD_TELEMETRYSTATE:
            return telemetry_state(r);
        case PROTOCMD_TELEMETRYTYPE:
            return r.telem_opt == TM_UNSUPPORTED ? 0 : r.telem_type;
        default:
            return 0;
    }
}
