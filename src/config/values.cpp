#include "config/values.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "config/language.h"
#include "target.h"
#include "inputs.h"

namespace {
constexpr int NUM_SOURCE_NAMES = NUM_SOURCES + 1;
constexpr int NAME_LEN = 16;
char source_names[NUM_SOURCE_NAMES][NAME_LEN];
char switch_names[NUM_SOURCE_NAMES][NAME_LEN];
bool cache_valid = false;

constexpr const char *stick_names[NUM_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};
constexpr int NUM_BUTTON_NAMES = 19;

char tmp_path[256];

int lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Names are cut to 15 characters plus the terminator. buf is emptied in between so that a source
// name can't carry over into the switch table.
void fill_cache() {
    if (cache_valid) return;
    for (int i = 0; i < NUM_SOURCE_NAMES; i++) {
        char buf[32] = "";
        INPUT_SourceNameReal(buf, i);
        strlcpy(source_names[i], buf, NAME_LEN);
        buf[0] = '\0';
        INPUT_SourceNameAbbrevSwitchReal(buf, i);
        strlcpy(switch_names[i], buf, NAME_LEN);
    }
    cache_valid = true;
}
}  // namespace

// Space and underscore count as equal, so "left v" matches LEFT_V. The result is 0 only when both
// strings end together; otherwise it is the difference of the raw characters.
int mapstrcasecmp(const char *s1, const char *s2) {
    for (;; s1++, s2++) {
        int a = (unsigned char)*s1, b = (unsigned char)*s2;
        if (a == b) {
            if (!a) return 0;
            continue;
        }
        // Case is folded the cheap way: any character above 0x60 equals the
        // one 32 codes below it.
        if ((a > 0x60 && a - 32 == b) || (b > 0x60 && b - 32 == a)) continue;
        if ((a == ' ' && b == '_') || (a == '_' && b == ' ')) continue;
        return a - b;
    }
}

// Stops at the first non-digit, and no digits give 0. Summing in u32 makes large input wrap
// instead of overflowing a signed type: 4294967295 gives -1.
s32 CONFIG_ParseInt(const char *value) {
    while (*value == ' ' || *value == '\t') value++;
    bool neg = false;
    if (*value == '-' || *value == '+') neg = *value++ == '-';
    u32 v = 0;
    for (; *value >= '0' && *value <= '9'; value++) v = v * 10u + (u32)(*value - '0');
    return (s32)(neg ? 0u - v : v);
}

// Beyond eight digits the low 32 bits remain: 0x123456789 gives 0x23456789.
u32 CONFIG_ParseHex(const char *value) {
    while (*value == ' ' || *value == '\t') value++;
    if (value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value += 2;
    u32 v = 0;
    for (;; value++) {
        int c = lower((unsigned char)*value);
        if (c >= '0' && c <= '9') {
            v = (v << 4) | (u32)(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            v = (v << 4) | (u32)(c - 'a' + 10);
        } else {
            break;
        }
    }
    return v;
}

// A number is stored once a comma or the end of the string closes it, and an empty place before a
// comma counts as 0: "1,-20,,3" gives 1, -20, 0, 3. *end is left at the terminator, at the
// character that stopped the scan, or just past the comma that filled the last slot.
int CONFIG_ParseList(const char *value, s32 *out, int max, const char **end) {
    int count = 0;
    u32 v = 0;
    bool neg = false, reading = false;
    const char *p = value;
    while (count < max) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            // Further digits are dropped once v has nine figures, so it stays at or below
            // 999999999 and fits s32 with either sign.
            if (v < 100000000u) v = v * 10u + (u32)(c - '0');
            reading = true;
        } else if (c == '-') {
            neg = true;
            reading = true;
        } else if (c == ',' || (c == '\0' && reading)) {
            out[count++] = neg ? -(s32)v : (s32)v;
            v = 0;
            neg = reading = false;
            if (c == '\0') break;
        } else {
            break;
        }
        p++;
    }
    if (end) *end = p;
    return count;
}

int CONFIG_FindName(const char *const *list, int count, const char *value) {
    for (int i = 0; i < count; i++) {
        if (list[i] && strcasecmp(list[i], value) == 0) return i;
    }
    return -1;
}

int CONFIG_MapFindName(const char *const *list, int count, const char *value) {
    for (int i = 0; i < count; i++) {
        if (list[i] && mapstrcasecmp(list[i], value) == 0) return i;
    }
    return -1;
}

void CONFIG_SourceCacheInvalidate() {
    cache_valid = false;
}

// Tries the cached names, then the fixed stick names, then the aliases. A leading ! sets bit 7, so
// !RIGHT_H found as stick 0 returns 1 | 0x80 = 0x81. No match is -1, because 0 is a valid index.
int CONFIG_FindSource(const char *value) {
    fill_cache();
    int inv = 0;
    if (value[0] == '!') {
        inv = 0x80;
        value++;
    }
    for (int i = 0; i < NUM_SOURCE_NAMES; i++) {
        if (mapstrcasecmp(source_names[i], value) == 0) return i | inv;
    }
    for (int i = 0; i < NUM_STICKS; i++) {
        if (mapstrcasecmp(stick_names[i], value) == 0) return (i + 1) | inv;
    }
    unsigned val = 0;
    const char *alias;
    for (unsigned i = 0; (alias = INPUT_MapSourceName(i, &val)) != nullptr; i++) {
        if (mapstrcasecmp(alias, value) == 0) return (int)(val | inv);
    }
    return -1;
}

u8 CONFIG_GetSource(const char *section, const char *value) {
    int src = CONFIG_FindSource(value);
    if (src >= 0) return (u8)src;
    tfp_printf("%s: Could not parse Source %s\n", section, value);
    return 0;
}

// Returns the same numbering as CONFIG_FindSource, but splits off no leading !.
int CONFIG_FindSwitch(const char *value) {
    fill_cache();
    for (int i = 0; i < NUM_SOURCE_NAMES; i++) {
        if (mapstrcasecmp(switch_names[i], value) == 0) return i;
    }
    return -1;
}

u8 CONFIG_GetButton(const char *section, const char *value) {
    for (unsigned i = 0; i < NUM_BUTTON_NAMES; i++) {
        const char *name = INPUT_ButtonName(i);
        if (name && strcasecmp(name, value) == 0) return (u8)i;
    }
    tfp_printf("%s: Could not parse Button %s\n", section, value);
    return 0;
}

// Refuses a leading slash or backslash and two dots in a row anywhere, so "a..b" is refused too.
int CONFIG_IsSafeFileName(const char *name) {
    if (name[0] != '/' && name[0] != '\\' && !strstr(name, "..")) return 1;
    tfp_printf("Refused file name: %s\n", name);
    return 0;
}

int CONFIG_FileDamage(int parse_result) {
    if (parse_result > 0) return parse_result;
    if (parse_result < 0 && errno != ENOENT && errno != ENOTDIR) return -1;
    return 0;
}

namespace {
// Files whose last save failed, oldest first: what the save-failed dialog
// names, and what makes a run that ends now end with the failure status.
struct SaveFailure {
    char path[SAVE_PATH_LEN];
    int err;
};
SaveFailure failures[SAVE_FAILURES_MAX];
int failure_count;
bool failures_lost;  // more failed files than the table holds: never cleared
int begin_err;       // why the last SaveBegin failed

int find_failure(const char *path) {
    for (int i = 0; i < failure_count; i++)
        if (strcmp(failures[i].path, path) == 0) return i;
    return -1;
}

void record_failure(const char *path, int err) {
    if (!err) err = EIO;
    tfp_printf("Couldn't save %s: %s\n", path, strerror(err));
    int i = find_failure(path);
    if (i < 0) {
        if (failure_count == SAVE_FAILURES_MAX) {
            failures_lost = true;
            return;
        }
        i = failure_count++;
        strlcpy(failures[i].path, path, sizeof(failures[i].path));
    }
    failures[i].err = err;
}
}  // namespace

void CONFIG_SaveFailureForget(const char *path) {
    int i = find_failure(path);
    if (i < 0) return;
    for (; i + 1 < failure_count; i++) failures[i] = failures[i + 1];
    failure_count--;
}

int CONFIG_SaveFailures() {
    return failure_count + (failures_lost ? 1 : 0);
}

const char *CONFIG_SaveFailure(int i, const char **reason) {
    if (i < 0 || i >= failure_count) return nullptr;
    if (reason) *reason = strerror(failures[i].err);
    return failures[i].path;
}

void CONFIG_SaveFailuresReset() {
    failure_count = 0;
    failures_lost = false;
}

FILE *CONFIG_SaveBegin(const char *path) {
    tfp_snprintf(tmp_path, sizeof(tmp_path), "%s.tmp", path);
    FILE *fh = FS_CreateTemp(tmp_path);
    if (!fh) begin_err = errno;
    return fh;
}

void CONFIG_SaveBeginFailed(const char *path) {
    record_failure(path, begin_err);
}

int CONFIG_SaveEnd(FILE *fh, const char *path, int keep_old) {
    char keep[SAVE_PATH_LEN + 4];
    if (keep_old) tfp_snprintf(keep, sizeof(keep), "%s.bad", path);
    int err = FS_Commit(fh, tmp_path, path, keep_old ? keep : nullptr);
    if (err) {
        record_failure(path, err);
        return 0;
    }
    CONFIG_SaveFailureForget(path);
    return 1;
}

int CONFIG_SaveWith(FILE *fh, const char *path, void (*write)(FILE *fh), int keep_old) {
    u16 lang = LANGUAGE_Suspend();
    write(fh);
    LANGUAGE_Resume(lang);
    return CONFIG_SaveEnd(fh, path, keep_old);
}
