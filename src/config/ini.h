// The one reader of every configuration file: splits INI text into section
// headers and name/value pairs and hands each pair to a caller's handler.
#pragma once

#include <cstdio>

// Handler result: 1 accepted, -1 stop after this line (counts as an error),
// anything else: not understood (counts as an error), reading goes on.
typedef int (*ini_handler_t)(void *user, const char *section, const char *name, const char *value);

enum { INI_MAX_LINE = 200, INI_MAX_SECTION = 50 };

char *rstrip(char *s);
char *lskip(const char *s);
char *find_char_or_comment(const char *s, char c);

// Returns the number of the first line in error, 0 when every line was accepted.
int ini_parse_file(FILE *file, ini_handler_t handler, void *user);
// As ini_parse_file, or -1 (no handler call) when the file cannot be opened.
int ini_parse(const char *filename, ini_handler_t handler, void *user);
// ini_parse with text translation off, so handlers compare against English names.
int CONFIG_IniParse(const char *filename, ini_handler_t handler, void *user);
