#include "config/ini.h"

#include <cstring>

#include "config/language.h"
#include "target.h"

namespace {
bool is_space(char c) {
    unsigned char u = (unsigned char)c;
    return u == ' ' || (u >= '\t' && u <= '\r');
}
}  // namespace

char *rstrip(char *s) {
    char *p = s + strlen(s);
    while (p > s && is_space(p[-1])) *--p = '\0';
    return s;
}

char *lskip(const char *s) {
    while (*s && is_space(*s)) s++;
    return (char *)s;
}

// A semicolon counts as a comment only after white space: "a;b" is all text, "a ;b" ends before
// the semicolon. Without a match the result points at the terminator, never null.
char *find_char_or_comment(const char *s, char c) {
    bool was_space = false;
    while (*s && *s != c && !(was_space && *s == ';')) {
        was_space = is_space(*s);
        s++;
    }
    return (char *)s;
}

int ini_parse_file(FILE *file, ini_handler_t handler, void *user) {
    char line[INI_MAX_LINE];
    char section[INI_MAX_SECTION] = "";
    int lineno = 0;
    int error = 0;

    while (fgets(line, sizeof(line), file)) {
        lineno++;
        char *start = line;
        if (lineno == 1 && (unsigned char)start[0] == 0xEF && (unsigned char)start[1] == 0xBB &&
            (unsigned char)start[2] == 0xBF) {
            // Skips a UTF-8 byte order mark, which would otherwise become part of the first name
            // or section.
            start += 3;
        }
        start = lskip(rstrip(start));
        if (*start == ';' || *start == '#') continue;
        bool bad = false;
        int result = 1;
        if (*start == '[') {
            char *end = find_char_or_comment(start + 1, ']');
            if (*end == ']') {
                *end = '\0';
                strncpy(section, start + 1, sizeof(section) - 1);
                section[sizeof(section) - 1] = '\0';
            } else {
                bad = true;
            }
        } else if (*start) {
            char *end = find_char_or_comment(start, '=');
            // The colon is only a fallback, so "a:b=c" has the name "a:b".
            if (*end != '=') end = find_char_or_comment(start, ':');
            if (*end == '=' || *end == ':') {
                *end = '\0';
                char *name = rstrip(start);
                char *value = lskip(end + 1);
                // Searching for the terminator means only a comment can stop the scan early.
                end = find_char_or_comment(value, '\0');
                if (*end == ';') *end = '\0';
                rstrip(value);
                result = handler(user, section, name, value);
                bad = result != 1;
            } else {
                bad = true;
            }
        }
        if (bad && !error) error = lineno;
        // Comes after the error is recorded, so a stop request is counted too.
        if (result == -1) break;
    }
    return error;
}

int ini_parse(const char *filename, ini_handler_t handler, void *user) {
    FILE *file = FS_OpenRead(filename, "r");
    if (!file) return -1;
    int error = ini_parse_file(file, handler, user);
    fclose(file);
    return error;
}

int CONFIG_IniParse(const char *filename, ini_handler_t handler, void *user) {
    u16 saved = LANGUAGE_Suspend();
    int result = ini_parse(filename, handler, user);
    // Reached even when the file could not be opened, so translation is restored either way.
    LANGUAGE_Resume(saved);
    return result;
}
