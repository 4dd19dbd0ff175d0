#include "config/language.h"

#include <cstring>

#include "target.h"

namespace {
char strings[LANG_STRINGS_SIZE];
struct str_map lookupmap[LANG_MAX_ENTRIES] = {{0, 0xFFFF}};
// First position saved by CONFIG_EnableLanguage while translation is off; 0xFFFF means nothing is
// saved.
u16 disable = 0xFFFF;

bool starts_with_lang(const char *name) {
    // Setting bit 0x20 folds case. A short name ends the chain at its NUL, which becomes 0x20 and
    // matches no letter.
    return (name[0] | 0x20) == 'l' && (name[1] | 0x20) == 'a' && (name[2] | 0x20) == 'n' &&
           (name[3] | 0x20) == 'g';
}

// The n-th (from 1) directory entry of "language" whose name begins with "lang".
bool find_language_file(u8 number, char *path, size_t size) {
    char name[13];
    if (!FS_OpenDir("language")) return false;
    u8 count = 0;
    bool found = false;
    while (FS_ReadDir(name)) {
        if (!starts_with_lang(name)) continue;
        if (++count == number) {
            tfp_snprintf(path, (int)size, "language/%s", name);
            found = true;
            break;
        }
    }
    FS_CloseDir();
    return found;
}

// Reads one line; the rest of a line longer than the buffer is dropped, so a
// long line cannot turn into a key line of its own.
bool read_line(FILE *fh, char *line, int size) {
    if (!fgets(line, size, fh)) return false;
    size_t len = strlen(line);
    if (len && line[len - 1] != '\n') {
        int c;
        while ((c = fgetc(fh)) != EOF && c != '\n') {
        }
    }
    return true;
}

void load_file(FILE *fh) {
    char line[LANG_MAX_LINE];
    int entry = 0;
    unsigned used = 0;
    bool first = true;
    while (read_line(fh, line, sizeof(line))) {
        bool is_key = line[0] == ':';
        if (first) {
            first = false;
            if (!is_key) continue;  // the language's display name
        }
        if (!is_key) continue;
        CLOCK_ResetWatchdog();
        // Escapes are decoded before hashing because _tr hashes the text as the program holds it,
        // with real newlines and tabs.
        fix_crlf(line + 1);
        // The last slot is kept for the end mark.
        if (entry >= LANG_MAX_ENTRIES - 1) {
            tfp_printf("Only %d strings are supported aborting @ %s\n", LANG_MAX_ENTRIES, line);
            break;
        }
        u16 hash = fnv_16_str(line + 1);
        if (!read_line(fh, line, sizeof(line))) break;
        int len = fix_crlf(line);
        // The extra 1 is the NUL: with 16380 bytes used, a text of 3 fits exactly and one of 4
        // stops the load.
        if (used + len + 1 > sizeof(strings)) {
            tfp_printf("Out of space processing %s\n", line);
            break;
        }
        memcpy(strings + used, line, len + 1);
        lookupmap[entry].hash = hash;
        lookupmap[entry].pos = (u16)used;
        entry++;
        used += len + 1;
    }
    lookupmap[entry].pos = 0xFFFF;
}
}  // namespace

u16 fnv_16_str(const char *text) {
    u32 hval = 0x811C9DC5u;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        hval *= 16777619u;
        hval ^= *p;
    }
    return (u16)((hval & 0xFFFF) ^ (hval >> 16));
}

// Works in place: the output cannot overtake the input, because an escape shrinks from two
// characters to one. Returns the new length without the NUL.
int fix_crlf(char *text) {
    char *out = text;
    for (const char *in = text; *in && *in != '\r' && *in != '\n'; in++) {
        if (in[0] == '\\' && (in[1] == 'n' || in[1] == 't')) {
            *out++ = in[1] == 'n' ? '\n' : '\t';
            in++;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return (int)(out - text);
}

const char *_tr(const char *text) {
    if (lookupmap[0].pos == 0xFFFF) return text;
    u16 hash = fnv_16_str(text);
    for (const struct str_map *m = lookupmap; m->pos != 0xFFFF; m++) {
        // The result points into strings, which the next CONFIG_ReadLang overwrites.
        if (m->hash == hash) return strings + m->pos;
    }
    return text;
}

void CONFIG_ReadLang(u8 number) {
    lookupmap[0].pos = 0xFFFF;
    disable = 0xFFFF;
    Transmitter.language = 0;
    if (number == 0) return;
    char path[32];
    if (!find_language_file(number, path, sizeof(path))) return;
    FILE *fh = FS_OpenRead(path, "r");
    if (!fh) {
        tfp_printf("Couldn't open language file: %s\n", path);
        return;
    }
    load_file(fh);
    fclose(fh);
    Transmitter.language = number;
}

// Switching off twice in a row must not lose the table: only the first call
// saves the entry.
void CONFIG_EnableLanguage(int on) {
    if (on) {
        if (disable != 0xFFFF) lookupmap[0].pos = disable;
        disable = 0xFFFF;
    } else if (lookupmap[0].pos != 0xFFFF) {
        disable = lookupmap[0].pos;
        lookupmap[0].pos = 0xFFFF;
    }
}

u16 LANGUAGE_Suspend() {
    u16 saved = lookupmap[0].pos;
    lookupmap[0].pos = 0xFFFF;
    return saved;
}

void LANGUAGE_Resume(u16 saved) {
    lookupmap[0].pos = saved;
}
