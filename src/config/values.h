// Value syntax shared by the configuration readers and writers: numbers,
// number lists, names compared the way files are matched, sources, buttons,
// safe file names and the replace-on-success file writer.
#pragma once

#include <cstdio>

#include "common.h"

// Equal when each character pair is equal, differs only in letter case, or is
// a blank against an underscore. 0 when equal (strcmp convention).
int mapstrcasecmp(const char *s1, const char *s2);

// Leading blanks, optional sign, digits; stops at the first other character;
// no digits gives 0. Wraps like the field it is stored into.
s32 CONFIG_ParseInt(const char *value);
// Hexadecimal with an optional "0x"; stops at the first other character.
u32 CONFIG_ParseHex(const char *value);
// Comma-separated integers without blanks; a '-' anywhere makes the number
// negative; reading stops at the first other character (the number being read
// there is dropped) or after max values. *end (if given) points where it stopped.
int CONFIG_ParseList(const char *value, s32 *out, int max, const char **end);

// Index of the name in a list (compared without regard to case), or -1.
int CONFIG_FindName(const char *const *list, int count, const char *value);
// As above with the map comparison.
int CONFIG_MapFindName(const char *const *list, int count, const char *value);

// Source names for reading files. Names are taken from the input module once
// per read (translation is off then) and cached.
void CONFIG_SourceCacheInvalidate();
// Source byte for a name ("!" prefix inverts); 0 with a console line when unknown.
u8 CONFIG_GetSource(const char *section, const char *value);
// The same without the console line; -1 when unknown.
int CONFIG_FindSource(const char *value);
// First source (0 to 61) whose name without switch position is the value, or -1.
int CONFIG_FindSwitch(const char *value);
// Button number 0 to 18; 0 with a console line when unknown.
u8 CONFIG_GetButton(const char *section, const char *value);

// A name read from a file that becomes part of a path must stay inside the
// data directory: refuses "..", a leading '/' and a leading '\\' with a console line.
int CONFIG_IsSafeFileName(const char *name);

// What the result of reading a file (CONFIG_IniParse, errno right after it)
// says about the file: 0 read cleanly or not there at all, the number of its
// first bad line, or -1 when it is there but could not be read (not a regular
// file, too large, not readable).
int CONFIG_FileDamage(int parse_result);

// Writing a settings file replaces it only when every byte reached the disk:
// the text goes to a temporary file beside it, which is renamed over the old
// file at the end. SaveBegin returns 0 when the temporary file cannot be made.
FILE *CONFIG_SaveBegin(const char *path);
// After the caller's own line about a SaveBegin that failed: the failure is
// recorded (and its reason printed) like one of SaveEnd.
void CONFIG_SaveBeginFailed(const char *path);
// Closes and renames; on any failure the old file stays, the temporary one is
// removed, one console line is printed and 0 is returned. With keep_old the
// bytes of the file replaced are kept first as "<path>.bad" (one copy, the
// previous one replaced): the way a file that did not load cleanly is
// written over without losing what the pilot may still want from it.
int CONFIG_SaveEnd(FILE *fh, const char *path, int keep_old);
// Writes the body of a file begun with SaveBegin and ends the save as
// SaveEnd does. Text translation is off meanwhile, so that the file holds the
// untranslated names its readers look for, whatever language is loaded.
int CONFIG_SaveWith(FILE *fh, const char *path, void (*write)(FILE *fh), int keep_old);

// Files whose last save failed and has not been made good by a later save of
// the same file. A failure prints "Couldn't save PATH: REASON" (the system's
// text of the errno value) and stays listed until that file is saved, or the
// pilot lets it go (Forget).
enum { SAVE_FAILURES_MAX = 4, SAVE_PATH_LEN = 32 };
int CONFIG_SaveFailures();
// Path of failure i (0 the oldest) and its reason; nullptr past the last.
const char *CONFIG_SaveFailure(int i, const char **reason);
void CONFIG_SaveFailureForget(const char *path);
void CONFIG_SaveFailuresReset();  // tests
