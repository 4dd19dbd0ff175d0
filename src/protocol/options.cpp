// The option tables, as the model file and the option page see them.
#include "protocol/options.h"

#include "config/language.h"

#include <cstddef>

// Holds the option texts of the protocol modules as constant, null-separated lists; nothing here
// runs. Option k is found by skipping k groups, and k is also the slot of Model.proto_opts that
// stores the choice. For a list option the slot holds the position of the value text, counted from
// 0; for a numeric option it holds the number itself. Reordering options or values therefore
// changes what stored models mean. A packed step text is coarse times 65536 plus fine, as in
// 655361 = 10 * 65536 + 1. N is defined after the includes so that it cannot replace names inside
// the headers.
#define N nullptr

// The first closing null ends the option and the second ends the table; without the second a
// reader would run past the array. On is value 0 and Off is 1, which the DEVO row in
// placeholder.cpp matches with telem_on 0. The extern declaration in options.h gives these const
// arrays external linkage, so a new table needs one there too.
const char *const devo_opts[] = {_tr_noop("Telemetry"), _tr_noop("On"), _tr_noop("Off"), N, N};
// Fills slots 0 to 2. The channel mode is a list, so "Heli" is stored as 1 and "6+1" as 2, while
// COL Limit stores the number itself, from -100 to 100.
const char *const wk2601_opts[] = {_tr_noop("Chan mode"),
                                   "5+1",
                                   "Heli",
                                   "6+1",
                                   N,
                                   _tr_noop("COL Inv"),
                                   _tr_noop("Normal"),
                                   _tr_noop("Inverted"),
                                   N,
                                   _tr_noop("COL Limit"),
                                   "-100",
                                   "100",
                                   N,
                                   N};
// Off comes first here, so telemetry is on at 1, the reverse of devo_opts. The DSM2 and DSMX rows
// share this table and both carry telem_on 1; swapping the two texts would invert the reported
// state.
const char *const dsm_opts[] = {_tr_noop("Telemetry"),
                                _tr_noop("Off"),
                                _tr_noop("On"),
                                N,
                                "OrangeRx",
                                _tr_noop("No"),
                                _tr_noop("Yes"),
                                N,
                                "HighSpeed",
                                _tr_noop("Off"),
                                _tr_noop("On"),
                                N,
                                _tr_noop("F.Log filter"),
                                _tr_noop("Off"),
                                _tr_noop("On"),
                                N,
                                N};
// Model names stay outside _tr_noop, which marks texts for translation. A stored 0 selects no
// extension, and CX20 is 4.
const char *const flysky_opts[] = {
    _tr_noop("WLToys ext."), _tr_noop("Off"), "V9x9", "V6x6", "V912", "CX20", N, N};
const char *const afhds2a_opts[] = {_tr_noop("Outputs"),
                                    "PWM/IBUS",
                                    "PPM/IBUS",
                                    "PWM/SBUS",
                                    "PPM/SBUS",
                                    N,
                                    _tr_noop("Servo Hz"),
                                    "50",
                                    "400",
                                    "5",
                                    N,
                                    _tr_noop("RX ID"),
                                    "-32768",
                                    "32767",
                                    "1",
                                    N,
                                    _tr_noop("RX ID2"),
                                    "-32768",
                                    "32767",
                                    "1",
                                    N,
                                    N};
// Slot 0 decides automatic binding in placeholder.cpp: only its first value, H107, gives yes. Slot
// 1 is a frequency from 5645 to 5945, so a stored 0 is out of range and gets replaced by 5885,
// which is 48 steps of 5 above the minimum. Telemetry sits in slot 2, with On as 0.
const char *const hubsan4_opts[] = {
    _tr_noop("Format"),    "H107",         "H301",          "H501", N, "vTX MHz", "5645", "5945", "5", N,
    _tr_noop("Telemetry"), _tr_noop("On"), _tr_noop("Off"), N,      N};
// Telemetry must stay the first option with On as its first value, because the Frsky row tests
// slot 0 against 0. The three numeric options after it have no step text.
const char *const frsky_opts[] = {_tr_noop("Telemetry"),
                                  _tr_noop("On"),
                                  _tr_noop("Off"),
                                  N,
                                  _tr_noop("Freq-Fine"),
                                  "-127",
                                  "127",
                                  N,
                                  _tr_noop("Freq-Course"),
                                  "-127",
                                  "127",
                                  N,
                                  "AD2GAIN",
                                  "1",
                                  "255",
                                  N,
                                  N};
// 655361: fine step 1, coarse step 10.
const char *const frskyx_opts[] = {_tr_noop("Failsafe"),
                                   _tr_noop("Hold"),
                                   _tr_noop("NoPulse"),
                                   "RX",
                                   N,
                                   "AD2GAIN",
                                   "0",
                                   "2000",
                                   "655361",
                                   N,
                                   _tr_noop("Freq-Fine"),
                                   "-127",
                                   "127",
                                   N,
                                   N};
// Both ranges are symmetric, so a stored 0 is a valid middle value and needs no repair.
const char *const SFHSS_opts[] = {
    _tr_noop("Freq-Fine"), "-127", "127", N, _tr_noop("Freq-Coarse"), "-127", "127", N, N};
// The format is in slot 0, re-bind in slot 1 and the 250 kbps choice in slot 2; a slot of 0 gives
// V202, No and No.
const char *const v202_opts[] = {_tr_noop("Format"),
                                 "V202",
                                 "JXD-506",
                                 N,
                                 _tr_noop("Re-bind"),
                                 _tr_noop("No"),
                                 _tr_noop("Yes"),
                                 N,
                                 "250kbps",
                                 _tr_noop("No"),
                                 _tr_noop("Yes"),
                                 N,
                                 N};
const char *const hisky_opts[] = {_tr_noop("Format"), _tr_noop("Default"), "HK310 3Ch", N, N};
// In slot 1 Yes comes first, so a stored 0 means that A.ACK is used and 1 turns it off. In slot 0
// the formats run from YD717 as 0 to SymaX4 as 4.
const char *const yd717_opts[] = {_tr_noop("Format"), "YD717",        "Sky Wlkr", "XinXun",
                                  "Ni Hui",           "SymaX4",       N,          _tr_noop("USE A.ACK"),
                                  _tr_noop("Yes"),    _tr_noop("No"), N,          N};
const char *const symax_opts[] = {"SymaX5C", _tr_noop("Off"), _tr_noop("On"), N, N};
// The CFlie row reads telemetry as on when slot 0 is 1, so Off has to stay first.
const char *const cflie_opts[] = {_tr_noop("Telemetry"), _tr_noop("Off"), _tr_noop("On"), N, N};
// Format is in slot 2 here, not in slot 0 as in most tables that have one: re-bind and the bit
// rate come before it, and DynTrim follows in slot 3.
const char *const KN_PROTOCOL_OPTIONS[] = {_tr_noop("Re-bind"),
                                           _tr_noop("No"),
                                           _tr_noop("Yes"),
                                           N,
                                           "1Mbps",
                                           _tr_noop("No"),
                                           _tr_noop("Yes"),
                                           N,
                                           _tr_noop("Format"),
                                           "WLToys",
                                           "Feilun",
                                           N,
                                           _tr_noop("DynTrim"),
                                           _tr_noop("Off"),
                                           _tr_noop("On"),
                                           N,
                                           N};
const char *const ESKY2_PROTOCOL_OPTIONS[] = {_tr_noop("Re-bind"), _tr_noop("No"), _tr_noop("Yes"), N, N};
// Eight formats share slot 0, from Green as 0 to Q242 as 7. Add a new one at the end, since
// inserting it earlier would shift the stored numbers of those behind it.
const char *const cx10_opts[] = {_tr_noop("Format"), "Green",   "Blue-A", "DM007", "Q282", "JC3015-1",
                                 "JC3015-2",         "MK33041", "Q242",   N,       N};
const char *const cg023_opts[] = {_tr_noop("Format"), "CG023",        "YD-829", N, _tr_noop("Dyn Trims"),
                                  _tr_noop("Off"),    _tr_noop("On"), N,        N};
const char *const hontai_opts[] = {_tr_noop("Format"), "Hontai", "JJRCX1", "FQ777-951", N, N};
// Expert lists On first, so a stored 0 in slot 1 means on, unlike the Dyn Trims option of
// cg023_opts, where 0 is off.
const char *const fy326_opts[] = {_tr_noop("Format"), "FY326",         "FY319", N, _tr_noop("Expert"),
                                  _tr_noop("On"),     _tr_noop("Off"), N,       N};
// Same order as cflie_opts: the Bayang row expects On to be value 1.
const char *const bay_opts[] = {_tr_noop("Telemetry"), _tr_noop("Off"), _tr_noop("On"), N, N};
// Stored values run from WLH08 as 0 to E010 as 5.
const char *const mjxq_opts[] = {_tr_noop("Format"), "WLH08", "X600", "X800", "H26D", "H26WH", "E010", N, N};
const char *const mt99xx_opts[] = {_tr_noop("Format"), "MT9916", "H7", "YZ i6S", "LS114", N, N};
// A list with a single value, so 0 is the only valid index.
const char *const fq777_opts[] = {_tr_noop("Format"), "124 SSV", N, N};
// Telemetry is on at 0, as the iNAV row expects. The address options in slots 1 and 2 accept every
// s16 value, negative ones included, so no stored number is out of range.
const char *const inav_opts[] = {_tr_noop("Telemetry"),
                                 _tr_noop("On"),
                                 _tr_noop("Off"),
                                 N,
                                 "RxTx Addr1",
                                 "-32768",
                                 "32767",
                                 "1",
                                 N,
                                 "RxTx Addr2",
                                 "-32768",
                                 "32767",
                                 "1",
                                 N,
                                 N};
const char *const q303_opts[] = {_tr_noop("Format"), "Q303", "CX35", "CX10D", "CX10WD", N, N};
// 3276810: fine step 10, coarse 50; 32768100: fine 100, coarse 500.
const char *const ppm_opts[] = {_tr_noop("Center PW"),
                                "1000",
                                "1800",
                                "3276810",
                                N,
                                _tr_noop("Delta PW"),
                                "100",
                                "700",
                                "3276810",
                                N,
                                _tr_noop("Notch PW"),
                                "100",
                                "500",
                                "3276810",
                                N,
                                _tr_noop("Frame Size"),
                                "10000",
                                "30000",
                                "32768100",
                                N,
                                N};
// Only the radio is a list, with CYRF6936 as 0 and NRF24L01 as 3. Power, channel and rate are
// stored as plain numbers, and the minimums of channel (1) and rate (5) leave a stored 0 outside
// their ranges.
const char *const testrf_opts[] = {_tr_noop("Radio"),
                                   "CYRF6936",
                                   "A7105",
                                   "CC2500",
                                   "NRF24L01",
                                   N,
                                   _tr_noop("Tx Power"),
                                   "0",
                                   "7",
                                   N,
                                   _tr_noop("RF Channel"),
                                   "1",
                                   "85",
                                   N,
                                   "Rate(ms)",
                                   "5",
                                   "50",
                                   N,
                                   N};
