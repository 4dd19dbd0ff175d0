// Option tables of the protocol modules. Each is a flat list of texts: an
// option name, its value texts, a null; after the last option one more null.
// Numeric options give minimum, maximum and an optional step text.
#pragma once

extern const char *const devo_opts[];
extern const char *const wk2601_opts[];
extern const char *const dsm_opts[];
extern const char *const flysky_opts[];
extern const char *const afhds2a_opts[];
extern const char *const hubsan4_opts[];
extern const char *const frsky_opts[];
extern const char *const frskyx_opts[];
extern const char *const SFHSS_opts[];
extern const char *const v202_opts[];
extern const char *const hisky_opts[];
extern const char *const yd717_opts[];
extern const char *const symax_opts[];
extern const char *const cflie_opts[];
extern const char *const KN_PROTOCOL_OPTIONS[];
extern const char *const ESKY2_PROTOCOL_OPTIONS[];
extern const char *const cx10_opts[];
extern const char *const cg023_opts[];
extern const char *const hontai_opts[];
extern const char *const fy326_opts[];
extern const char *const bay_opts[];
extern const char *const mjxq_opts[];
extern const char *const mt99xx_opts[];
extern const char *const fq777_opts[];
extern const char *const inav_opts[];
extern const char *const q303_opts[];
extern const char *const ppm_opts[];
extern const char *const testrf_opts[];
