// The option tables, as the model file and the option page see them.
#include "protocol/options.h"

#include <cstddef>

#define N nullptr

const char *const devo_opts[] = {"Telemetry", "On", "Off", N, N};
const char *const wk2601_opts[] = {"Chan mode", "5+1", "Heli",      "6+1",  N,     "COL Inv", "Normal",
                                   "Inverted",  N,     "COL Limit", "-100", "100", N,         N};
const char *const dsm_opts[] = {"Telemetry",    "Off", "On",        N,     "OrangeRx", "No",
                                "Yes",          N,     "HighSpeed", "Off", "On",       N,
                                "F.Log filter", "Off", "On",        N,     N};
const char *const flysky_opts[] = {"WLToys ext.", "Off", "V9x9", "V6x6", "V912", "CX20", N, N};
const char *const afhds2a_opts[] = {
    "Outputs", "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS", N,        "Servo Hz", "50",    "400", "5", N,
    "RX ID",   "-32768",   "32767",    "1",        N,          "RX ID2", "-32768",   "32767", "1",   N,   N};
const char *const hubsan4_opts[] = {"Format", "H107", "H301",      "H501", N,     "vTX MHz", "5645", "5945",
                                    "5",      N,      "Telemetry", "On",   "Off", N,         N};
const char *const frsky_opts[] = {
    "Telemetry", "On",  "Off", N,         "Freq-Fine", "-127", "127", N, "Freq-Course",
    "-127",      "127", N,     "AD2GAIN", "1",         "255",  N,     N};
// 655361: fine step 1, coarse step 10.
const char *const frskyx_opts[] = {"Failsafe", "Hold", "NoPulse",   "RX",   N,     "AD2GAIN", "0", "2000",
                                   "655361",   N,      "Freq-Fine", "-127", "127", N,         N};
const char *const SFHSS_opts[] = {"Freq-Fine", "-127", "127", N, "Freq-Coarse", "-127", "127", N, N};
const char *const v202_opts[] = {"Format", "V202",    "JXD-506", N,     "Re-bind", "No", "Yes",
                                 N,        "250kbps", "No",      "Yes", N,         N};
const char *const hisky_opts[] = {"Format", "Default", "HK310 3Ch", N, N};
const char *const yd717_opts[] = {"Format", "YD717",     "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4",
                                  N,        "USE A.ACK", "Yes",      "No",     N,        N};
const char *const symax_opts[] = {"SymaX5C", "Off", "On", N, N};
const char *const cflie_opts[] = {"Telemetry", "Off", "On", N, N};
const char *const KN_PROTOCOL_OPTIONS[] = {"Re-bind", "No",  "Yes",    N,        "1Mbps",  "No",
                                           "Yes",     N,     "Format", "WLToys", "Feilun", N,
                                           "DynTrim", "Off", "On",     N,        N};
const char *const ESKY2_PROTOCOL_OPTIONS[] = {"Re-bind", "No", "Yes", N, N};
const char *const cx10_opts[] = {"Format",   "Green",   "Blue-A", "DM007", "Q282", "JC3015-1",
                                 "JC3015-2", "MK33041", "Q242",   N,       N};
const char *const cg023_opts[] = {"Format", "CG023", "YD-829", N, "Dyn Trims", "Off", "On", N, N};
const char *const hontai_opts[] = {"Format", "Hontai", "JJRCX1", "FQ777-951", N, N};
const char *const fy326_opts[] = {"Format", "FY326", "FY319", N, "Expert", "On", "Off", N, N};
const char *const bay_opts[] = {"Telemetry", "Off", "On", N, N};
const char *const mjxq_opts[] = {"Format", "WLH08", "X600", "X800", "H26D", "H26WH", "E010", N, N};
const char *const mt99xx_opts[] = {"Format", "MT9916", "H7", "YZ i6S", "LS114", N, N};
const char *const fq777_opts[] = {"Format", "124 SSV", N, N};
const char *const inav_opts[] = {"Telemetry", "On",    "Off", N, "RxTx Addr1",
                                 "-32768",    "32767", "1",   N, "RxTx Addr2",
                                 "-32768",    "32767", "1",   N, N};
const char *const q303_opts[] = {"Format", "Q303", "CX35", "CX10D", "CX10WD", N, N};
// 3276810: fine step 10, coarse 50; 32768100: fine 100, coarse 500.
const char *const ppm_opts[] = {
    "Center PW", "1000",       "1800",  "3276810",  N,          "Delta PW", "100",
    "700",       "3276810",    N,       "Notch PW", "100",      "500",      "3276810",
    N,           "Frame Size", "10000", "30000",    "32768100", N,          N};
const char *const testrf_opts[] = {
    "Radio",      "CYRF6936", "A7105", "CC2500", "NRF24L01", N,   "Tx Power", "0", "7", N,
    "RF Channel", "1",        "85",    N,        "Rate(ms)", "5", "50",       N,   N};
