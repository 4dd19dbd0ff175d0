// Translations: every user-visible English text passes through _tr, which
// looks up the loaded language by a 16-bit hash of the English text.
#pragma once

#include "common.h"

// The translation store: 16384 bytes, so a language written in a two-byte
// script (Cyrillic) holds every text of the firmware; the file format does not
// depend on it.
enum { LANG_STRINGS_SIZE = 16384, LANG_MAX_ENTRIES = 430, LANG_MAX_LINE = 300 };

struct str_map {
    u16 hash;
    u16 pos;
};

const char *_tr(const char *text);
// Marks an English text that sits in a table and goes through _tr only where
// it is shown, so that tools/extract-strings still finds it.
constexpr const char *_tr_noop(const char *text) {
    return text;
}
u16 fnv_16_str(const char *text);
int fix_crlf(char *text);
void CONFIG_ReadLang(u8 number);
void CONFIG_EnableLanguage(int on);

// Switch translation off for the duration of a file read or write and give
// back what must be handed to LANGUAGE_Resume. Nests safely.
u16 LANGUAGE_Suspend();
void LANGUAGE_Resume(u16 saved);
