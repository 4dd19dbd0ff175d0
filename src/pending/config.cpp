// Stand-ins for operations of other areas that the configuration files call.
// Name functions follow their published tables so files read and write the
// same names as with the real modules; everything else is neutral. A real
// definition anywhere in the firmware replaces these at link time.

#include "common.h"
#include "target.h"




[[gnu::weak]] int MIXER_SetMixers(struct Mixer *, int) {
    return 1;
}
[[gnu::weak]] void MIXER_SetDefaultLimit(struct Limit *limit) {
    limit->max = 150;
    limit->min = 150;
    limit->servoscale = 100;
    limit->servoscale_neg = 0;
}
[[gnu::weak]] void MIXER_RegisterTrimButtons() {}
[[gnu::weak]] void RemapChannelsForProtocol(const u8 *) {}
[[gnu::weak]] void STDMIXER_Preset() {}
[[gnu::weak]] void STDMIXER_SetChannelOrderByProtocol() {}

[[gnu::weak]] extern const char *const ProtocolNames[PROTOCOL_COUNT] = {
    "None",     "DEVO",    "WK2801",  "WK2601", "WK2401",   "DSM2",   "DSMX",     "J6Pro",  "Flysky",
    "AFHDS-2A", "Hubsan4", "Joysway", "Frsky",  "Frsky-V8", "FrskyX", "Skyartec", "S-FHSS", "V202",
    "SLT",      "HiSky",   "YD717",   "SymaX",  "CFlie",    "H377",   "HM830",    "KN",     "ESky150",
    "ESky",     "BlueFly", "CX10",    "CG023",  "HonTai",   "FY326",  "Bayang",   "H8-3D",  "MJXq",
    "MT99XX",   "ASSAN",   "FQ777",   "iNAV",   "Q303",     "PPM",    "USBHID",   "TESTRF"};

[[gnu::weak]] const char *PAGE_GetName(int) {
    return "";
}
[[gnu::weak]] int PAGE_GetNumPages() {
    return 0;
}
[[gnu::weak]] u8 FONT_GetFromString(const char *) {
    return 0;
}

// Host layer
