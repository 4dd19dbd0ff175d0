// The language selection page: the built-in English and every "lang*" file
// of the language directory, each named by the first line of its file.
#include <strings.h>

#include <cstring>

#include "config/language.h"
#include "pages/480x272x16/pages.h"
#include "target.h"

namespace {
// Nine rows of 24 pixels fill the 216 pixel height of the list.
constexpr int MIN_ROWS = 9;
// Row counts and language numbers are passed on as u8, so 255 is the limit.
constexpr int MAX_LANGUAGES = 255;

struct lang_obj *const objs = &gui_objs.u.lang;
int num_languages;

// Counting and naming both use this test, so a number means the same file in each as long as the
// directory order holds.
bool is_lang_file(const char *name) {
    return strncasecmp(name, "lang", 4) == 0;
}

int count_languages() {
    // Starts at 1 for the built-in English, which needs no file.
    int n = 1;
    char name[13];
    if (FS_OpenDir("language")) {
        while (n < MAX_LANGUAGES && FS_ReadDir(name))
            if (is_lang_file(name)) n++;
        FS_CloseDir();
    }
    return n;
}

// The first line of the r-th language file, without its line end and a
// leading byte-order mark.
const char *language_name(int r) {
    if (r == 0) return "English";
    char name[13] = "";
    int n = 0;
    bool found = false;
    if (FS_OpenDir("language")) {
        while (FS_ReadDir(name))
            if (is_lang_file(name) && ++n == r) {
                found = true;
                break;
            }
        FS_CloseDir();
    }
    if (!found) return _tr("Unknown");
    char path[32];
    tfp_snprintf(path, sizeof(path), "language/%s", name);
    FILE *fh = FS_OpenRead(path, "r");
    if (!fh) return _tr("Unknown");
    char line[64];
    const char *got = fgets(line, sizeof(line), fh);
    fclose(fh);
    if (!got) return _tr("Unknown");
    size_t len = strlen(line);
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
    const char *text = line;
    if ((u8)text[0] == 0xEF && (u8)text[1] == 0xBB && (u8)text[2] == 0xBF) text += 3;
    if (!*text || *text == ':') return _tr("Unknown");
    tempstring_cpy(text);
    return tempstring;
}

const char *row_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    int r = (int)(intptr_t)data;
    return r < num_languages ? language_name(r) : "";
}

void row_press_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    if (press_type != -1) return;
    // The row number is the language number, with 0 for English.
    CONFIG_ReadLang((u8)(intptr_t)data);
    PAGE_Pop();
}

int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    if (relrow >= (int)ARRAY_COUNT(objs->label)) return 0;
    struct LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = LABEL_LISTBOX;
    // Filler rows below the last language get no press callback, so they cannot select a language
    // that does not exist.
    GUI_CreateLabelBox(&objs->label[relrow], 140, (u16)y, 184, 24, &desc, row_text_cb,
                       absrow < num_languages ? row_press_cb : nullptr, (const void *)(intptr_t)absrow);
    return 1;
}

guiObject_t *getobj_cb(int relrow, int col, void *data) {
    (void)col;
    (void)data;
    return &objs->label[relrow].header;
}
}  // namespace

void PAGE_LanguageInit(int page) {
    (void)page;
    PAGE_ShowHeader(PAGE_GetName(PAGEID_LANGUAGE));
    // Counted before the list is created, because the row callbacks compare against it.
    num_languages = count_languages();
    int rows = num_languages > MIN_ROWS ? num_languages : MIN_ROWS;
    GUI_CreateScrollable(&objs->scrollable, 140, 40, 200, 216, 24, (u8)rows, row_cb, getobj_cb, nullptr,
                         nullptr);
    // The stored number can outlive its file: with 4 languages a stored 6 falls back to 0,
    // English.
    int current = Transmitter.language < num_languages ? Transmitter.language : 0;
    guiObject_t *obj = GUI_ShowScrollableRowCol(&objs->scrollable, current, 0);
    if (obj) GUI_SetSelected(obj);
}
