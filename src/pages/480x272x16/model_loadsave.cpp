// The list page that loads, copies and saves models and loads templates,
// layouts and the model icon. Only the rows in view are read from their
// files, so a full model directory opens as fast as an empty one.
#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"
#include "mixer.h"
#include "pages/480x272x16/model_pages.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

namespace {
constexpr u16 LIST_X = 88;
constexpr u16 LIST_Y = 40;
constexpr u16 LIST_W = 200;
constexpr u16 LIST_H = 216;
constexpr u8 ROW_H = 24;
constexpr int SHOWN_ROWS = LIST_H / ROW_H;  // 9
// Shorter lists are padded to nine rows; row_cb draws the padding empty and without a press
// callback.
constexpr int MIN_ROWS = 9;
constexpr u16 ROW_W = 184;
constexpr u16 PREVIEW_X = 292;
constexpr u16 PREVIEW_Y = 88;
// The row total is handed to GUI_CreateScrollable as a u8, so 255 is the most a list can hold. In
// the layout list the layouts and the models share this limit.
constexpr int MAX_ROWS = 255;
// Eight characters, a dot, three for the extension and the terminator make 13.
constexpr int FILE_NAME_LEN = 13;  // 8.3 names
constexpr int ROW_TEXT_LEN = 40;
constexpr const char *NO_ICON = "media/noicon.bmp";

// Indexed by st.mode, so the order has to match the mode values that PAGE_LoadSaveInit accepts.
constexpr const char *titles[] = {_tr_noop("Load Model"), _tr_noop("Save Model as..."),
                                  _tr_noop("Load Model Template"), _tr_noop("Select Icon"),
                                  _tr_noop("Load Layout")};

// The nine row labels are reused while the list scrolls. Which list entry a label stands for is
// kept in its cb_data, and row_of reads it back from there.
struct LoadSaveObjs {
    guiLabel_t row[SHOWN_ROWS];
    guiScrollable_t scrollable;
    guiImage_t preview;
} objs;

struct LoadSaveState {
    u8 mode;
    u16 count;        // entries of the list
    u8 layout_count;  // LOAD_LAYOUT: layout files, listed before the models
    u16 selected;     // row last selected
    char icon[MODEL_ICON_LEN];
    char row_text[SHOWN_ROWS][ROW_TEXT_LEN];
    char files[MAX_ROWS][FILE_NAME_LEN];  // directory entries of the file modes
    u8 models[MAX_MODEL_NUM];             // model number of each model row (load lists)
} st;

// Decides three things together: whether the preview image exists, whether there is an Ok button,
// and whether a tap selects a row instead of acting on it.
u8 has_preview() {
    return st.mode == LOAD_MODEL || st.mode == SAVE_MODEL || st.mode == LOAD_ICON;
}

// ---------------------------------------------------------------- reading the entries
u8 has_extension(const char *name, const char *ext) {
    // The name must be longer than the extension: a file called just ".ini" has n = 4 and e = 4
    // and is left out.
    size_t n = strlen(name), e = strlen(ext);
    return n > e && strcasecmp(name + n - e, ext) == 0;
}

// Directory entries with the extension, from st.files[first], sorted by name:
// the order a directory returns depends on the file system, the list must not.
int list_dir(const char *dir, const char *ext, int first) {
    // n is the next free index, not a count; the return value takes `first` off again, so callers
    // get the number of entries added. A directory that does not open gives 0.
    int n = first;
    char name[FILE_NAME_LEN];
    if (!FS_OpenDir(dir)) return 0;
    // The space check comes first, so nothing is read once the table is full. Entries beyond that
    // are dropped in directory order, before sorting could favour them.
    while (n < MAX_ROWS && FS_ReadDir(name)) {
        if (!has_extension(name, ext)) continue;
        // Insertion sort: with b.ini and d.ini stored, c.ini moves d.ini up one place and takes
        // its slot. The limit `first` keeps the blank icon entry 0 out of the sorting.
        int at = n;
        while (at > first && strcasecmp(st.files[at - 1], name) > 0) {
            memcpy(st.files[at], st.files[at - 1], FILE_NAME_LEN);
            at--;
        }
        strlcpy(st.files[at], name, FILE_NAME_LEN);
        n++;
    }
    FS_CloseDir();
    return n - first;
}

// Every model file that exists, in number order: a model saved past a free
// slot must be as loadable as the ones before the gap.
int list_models(int limit) {
    char path[32];
    int n = 0;
    for (int m = 1; m <= MAX_MODEL_NUM && n < limit; m++)
        if (fexists(get_model_file(path, m))) st.models[n++] = (u8)m;
    return n;
}

// The model number a row of a model list stands for: the save list offers
// every slot, the load lists the existing files.
int model_of_row(int row) {
    if (st.mode == SAVE_MODEL) return row + 1;
    if (st.mode == LOAD_LAYOUT) row -= st.layout_count;
    return row >= 0 && row < MAX_MODEL_NUM ? st.models[row] : 0;
}

// `out` is the caller's buffer and `len` its size in bytes; key2 may be null when one key is
// enough.
struct KeyWanted {
    const char *key1, *key2;
    char *out;
    int len;
    u8 found;
};

// Takes the first wanted key of the file's global part and stops reading.
int first_key_handler(void *user, const char *section, const char *name, const char *value) {
    KeyWanted *w = (KeyWanted *)user;
    // A non-empty section name means the global part is over. Returning -1 ends the parsing, 1
    // asks for the next line.
    if (section[0]) return -1;
    // The order in the file decides, not the order of the arguments: if key2 stands first, its
    // value is taken and key1 is not looked at.
    if (strcasecmp(name, w->key1) == 0 || (w->key2 && strcasecmp(name, w->key2) == 0)) {
        strlcpy(w->out, value, (size_t)w->len);
        w->found = 1;
        return -1;
    }
    return 1;
}

// 1 when the file exists; *out the first of the keys (empty when neither).
int read_first_key(const char *path, const char *key1, const char *key2, char *out, int len) {
    KeyWanted w = {key1, key2, out, len, 0};
    // Cleared before parsing, so callers can tell a file without the keys (result 1, empty text)
    // from one that has them.
    out[0] = 0;
    return CONFIG_IniParse(path, first_key_handler, &w) != -1 || w.found;
}

struct IconWanted {
    char icon[MODEL_ICON_LEN];
    u8 type;
};

// Reads on to the end of the global part, unlike first_key_handler, because icon and type may come
// in either order.
int icon_handler(void *user, const char *section, const char *name, const char *value) {
    IconWanted *w = (IconWanted *)user;
    if (section[0]) return -1;
    if (strcasecmp(name, "icon") == 0) {
        // A name that is refused or too long for the buffer leaves the icon empty, and row_icon
        // then falls back to the icon of the model type.
        if (CONFIG_IsSafeFileName(value) && strlen(value) + 9 < sizeof(w->icon))
            CONFIG_ParseIconName(w->icon, value);
    } else if (strcasecmp(name, "type") == 0) {
        w->type = (u8)CONFIG_ParseModelType(value);
    }
    return 1;
}

const char *existing_icon(const char *path) {
    return fexists(path) ? path : NO_ICON;
}

// The icon a row stands for (without the missing-file substitution), in st.icon.
void row_icon(int row) {
    st.icon[0] = 0;
    if (st.mode == LOAD_ICON) {
        if (row > 0 && row < st.count) CONFIG_ParseIconName(st.icon, st.files[row]);
        return;
    }
    if (row >= st.count) return;
    const int n = model_of_row(row);
    if (n == CONFIG_GetCurrentModel()) {
        strlcpy(st.icon, CONFIG_GetCurrentIcon(), sizeof(st.icon));
        return;
    }
    char path[32];
    if (!fexists(get_model_file(path, n))) return;  // a free slot: no icon
    IconWanted w = {};
    w.type = MODELTYPE_HELI;
    CONFIG_IniParse(path, icon_handler, &w);
    strlcpy(st.icon, w.icon[0] ? w.icon : CONFIG_GetIcon((enum ModelType)w.type), sizeof(st.icon));
}

// The result may point into st.icon, so it is good until the next call that goes through row_icon.
const char *preview_file(int row) {
    if (st.mode == LOAD_ICON && row == 0) {
        st.icon[0] = 0;  // "Default": the icon of the model type
        return existing_icon(CONFIG_GetIcon((enum ModelType)Model.type));
    }
    row_icon(row);
    return st.icon[0] ? existing_icon(st.icon) : NO_ICON;
}

// n counts from 1. layout_form is for the layout list, where models are marked "(M)" and carry no
// number; `out` must hold ROW_TEXT_LEN bytes.
void model_row_text(char *out, int n, u8 layout_form) {
    char path[32], name[MODEL_NAME_LEN];
    if (n == CONFIG_GetCurrentModel()) {
        if (layout_form)
            tfp_snprintf(out, ROW_TEXT_LEN, "%s(M)", Model.name);
        else
            tfp_snprintf(out, ROW_TEXT_LEN, "%d: %s%s", n, Model.name,
                         CONFIG_IsModelChanged() ? _tr(" (unsaved)") : "");
        return;
    }
    // Free slots can occur in the save list alone, because the other lists stop at count_models.
    // Testing here gives them "empty" rather than "NONE", which is for a file without a name.
    if (st.mode == SAVE_MODEL && !fexists(get_model_file(path, n))) {
        tfp_snprintf(out, ROW_TEXT_LEN, "%d: %s", n, _tr("empty"));
        return;
    }
    int exists = read_first_key(get_model_file(path, n), "name", "template", name, sizeof(name));
    if (layout_form)
        tfp_snprintf(out, ROW_TEXT_LEN, "%s(M)", exists && name[0] ? name : _tr("Unknown"));
    else if (exists && name[0])
        tfp_snprintf(out, ROW_TEXT_LEN, "%d: %s", n, name);
    else
        tfp_snprintf(out, ROW_TEXT_LEN, "%d: NONE", n);
}

void row_text(char *out, int row) {
    out[0] = 0;
    if (row >= st.count) return;
    char path[32], name[MODEL_NAME_LEN];
    switch (st.mode) {
        case LOAD_MODEL:
        case SAVE_MODEL:
            model_row_text(out, model_of_row(row), 0);
            return;
        case LOAD_TEMPLATE:
            tfp_snprintf(path, sizeof(path), "template/%s", st.files[row]);
            if (!read_first_key(path, "template", "name", name, sizeof(name)))
                strlcpy(out, _tr("Unknown"), ROW_TEXT_LEN);
            else
                tfp_snprintf(out, ROW_TEXT_LEN, "%d: %s", row + 1, _tr(name[0] ? name : st.files[row]));
            return;
        case LOAD_ICON:
            if (row == 0) {
                strlcpy(out, _tr("Default"), ROW_TEXT_LEN);
                return;
            }
            tfp_snprintf(path, sizeof(path), "modelico/%s", st.files[row]);
            strlcpy(out, fexists(path) ? st.files[row] : _tr("Unknown"), ROW_TEXT_LEN);
            return;
        case LOAD_LAYOUT:
            if (row >= st.layout_count) {
                model_row_text(out, model_of_row(row), 1);
                return;
            }
            tfp_snprintf(path, sizeof(path), "layout/%s", st.files[row]);
            if (!read_first_key(path, "name", nullptr, name, sizeof(name)))
                strlcpy(out, _tr("Unknown"), ROW_TEXT_LEN);
            else
                strlcpy(out, name[0] ? name : st.files[row], ROW_TEXT_LEN);
            return;
        default:
            return;
    }
}

void fill_list() {
    st.count = 0;
    st.layout_count = 0;
    st.selected = 0;
    switch (st.mode) {
        case LOAD_MODEL:
        case SAVE_MODEL:
            // Saving may also go to any free slot, which is how a new model
            // is made.
            st.count = (u16)(st.mode == SAVE_MODEL ? MAX_MODEL_NUM : list_models(MAX_MODEL_NUM));
            for (int row = 0; row < st.count; row++)
                if (model_of_row(row) == CONFIG_GetCurrentModel()) st.selected = (u16)row;
            break;
        case LOAD_TEMPLATE:
            st.count = (u16)list_dir("template", ".ini", 0);
            break;
        case LOAD_ICON:
            st.files[0][0] = 0;
            st.count = (u16)(1 + list_dir("modelico", ".bmp", 1));
            for (int i = 1; i < st.count && Model.icon[0]; i++) {
                char path[MODEL_ICON_LEN];
                CONFIG_ParseIconName(path, st.files[i]);
                if (strcasecmp(path, Model.icon) == 0) st.selected = (u16)i;
            }
            break;
        case LOAD_LAYOUT:
            st.layout_count = (u8)list_dir("layout", ".ini", 0);
            for (int i = 0; i < st.layout_count; i++)
                if (strcasecmp(st.files[i], "default.ini") == 0) st.selected = (u16)i;
            st.count = (u16)(st.layout_count + list_models(MAX_ROWS - st.layout_count));
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- acting on a row
// Makes model n the current one: radio off, file read, mixer and radio
// started again.
void switch_to_model(int n) {
    PROTOCOL_DeInit();
    CONFIG_ReadModel(n);
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
    CONFIG_AcceptLoadedModel();
}

// Back to the page the list was opened from, and the current model number
// (a transmitter setting) saved: a failure is shown there, since the list
// page's objects, a dialog with them, go now.
void switched() {
    PAGE_Pop();
    PAGE_SaveTxOrAsk();
}

void retry_load(void *data);

// A model whose changes could not be saved stays loaded, with its changes:
// the list stays too, and the dialog says why.
int load_model(int n) {
    if (n == CONFIG_GetCurrentModel()) {
        PAGE_Pop();
        return 1;
    }
    if (!CONFIG_SaveModelIfNeeded()) {
        PAGE_ShowSaveFailedDialog(_tr("stay on this model"), retry_load, nullptr, (void *)(intptr_t)n);
        return 0;
    }
    switch_to_model(n);
    switched();
    return 1;
}

void retry_load(void *data) {
    load_model((int)(intptr_t)data);
}

// Giving up a copy: the file it was meant for is no longer owed a save.
void forget_save_as(void *data) {
    char path[32];
    CONFIG_SaveFailureForget(get_model_file(path, (int)(intptr_t)data));
}

void save_as(void *data) {
    const int n = (int)(intptr_t)data;
    // The model that was loaded keeps the file it was last saved as.
    if (CONFIG_WriteModel(n)) {
        switch_to_model(n);
        switched();
        return;
    }
    PAGE_ShowSaveFailedDialog(_tr("back to the list"), save_as, forget_save_as, data);
}

void load_template(void *data) {
    // st.files must still hold the list the row was chosen from when the dialog answers.
    CONFIG_ReadTemplate(st.files[(int)(intptr_t)data]);
    PAGE_Pop();
}

// Copying onto another model's file, or a template over the loaded model,
// replaces work: each asks first, and Cancel leaves the list as it was.
void confirm_save_as(int n) {
    char path[32], name[MODEL_NAME_LEN], question[96];
    // This test also fills `path` for read_first_key below. For the current model the first half
    // is true and `path` stays unset, but that branch returns without using it.
    if (n == CONFIG_GetCurrentModel() || !fexists(get_model_file(path, n))) {
        save_as((void *)(intptr_t)n);
        return;
    }
    read_first_key(path, "name", "template", name, sizeof(name));
    tfp_snprintf(question, sizeof(question), _tr("Overwrite model %d '%s'?"), n, name);
    PAGE_ShowConfirmDialog(_tr("Copy To..."), question, save_as, (void *)(intptr_t)n);
}

void confirm_template(int row) {
    char path[32], name[MODEL_NAME_LEN], question[120];
    tfp_snprintf(path, sizeof(path), "template/%s", st.files[row]);
    // A template without a title is asked about by its file name.
    if (!read_first_key(path, "template", "name", name, sizeof(name)) || !name[0])
        strlcpy(name, st.files[row], sizeof(name));
    tfp_snprintf(question, sizeof(question), _tr("Load template '%s'\nover model %d '%s'?"), _tr(name),
                 CONFIG_GetCurrentModel(), Model.name);
    PAGE_ShowConfirmDialog(_tr("Template.."), question, load_template, (void *)(intptr_t)row);
}

void act(int row) {
    if (row < 0 || row >= st.count) return;
    const int n = model_of_row(row);
    char path[32];
    switch (st.mode) {
        case LOAD_MODEL:
            load_model(n);  // goes back itself once the model changed
            return;
        case SAVE_MODEL:
            confirm_save_as(n);
            return;
        case LOAD_TEMPLATE:
            confirm_template(row);
            return;
        case LOAD_ICON:
            row_icon(row);
            strlcpy(Model.icon, st.icon, sizeof(Model.icon));
            break;
        case LOAD_LAYOUT:
            if (row < st.layout_count) {
                tfp_snprintf(path, sizeof(path), "layout/%s", st.files[row]);
                CONFIG_ReadLayout(path);
            } else {
                CONFIG_ReadLayout(get_model_file(path, n));
            }
            break;
        default:
            break;
    }
    PAGE_Pop();
}

// Gives -1 for an object that is not a row label, such as the Ok button.
int row_of(guiObject_t *obj) {
    for (int i = 0; i < SHOWN_ROWS; i++)
        if (obj == &objs.row[i].header) return (int)(intptr_t)objs.row[i].cb_data;
    return -1;
}

void show_preview(int row) {
    if (!has_preview()) return;
    GUI_ReplaceImage(&objs.preview, preview_file(row), 0, 0);
}

void select_notify_cb(guiObject_t *obj) {
    int row = row_of(obj);
    // Moving to the Ok button or to a padding row leaves st.selected alone, so Ok still acts on
    // the last real row.
    if (row < 0 || row >= st.count) return;
    st.selected = (u16)row;
    show_preview(row);
}

// The texts were prepared by row_cb, so redrawing a row reads no file.
const char *row_text_cb(guiObject_t *obj, const void *data) {
    (void)data;
    for (int i = 0; i < SHOWN_ROWS; i++)
        if (obj == &objs.row[i].header) return st.row_text[i];
    return "";
}

void row_press_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    if (press_type != -1) return;
    int row = (int)(intptr_t)data;
    // With a preview, a tap only picks the row (the selection shows it);
    // Enter on the row or Ok acts.
    if (has_preview() && GUI_InTouch()) return;
    act(row);
}

// absrow is the place in the list, relrow the label that shows it: with the list scrolled down by
// 20, entry 23 uses label 3.
int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    if (relrow >= SHOWN_ROWS) return 0;
    // A copy, so the list box style does not change the shared font table.
    struct LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = LABEL_LISTBOX;
    // A row shows as much of its text as fits, ended in "..".
    char full[ROW_TEXT_LEN];
    row_text(full, absrow);
    // MODELPAGE_ShortName measures with the current font, so the row's font is set first and the
    // old one put back afterwards.
    u8 old = LCD_SetFont(desc.font);
    MODELPAGE_ShortName(st.row_text[relrow], ROW_TEXT_LEN, full, ROW_W);
    LCD_SetFont(old);
    GUI_CreateLabelBox(&objs.row[relrow], LIST_X, (u16)y, ROW_W, ROW_H, &desc, row_text_cb,
                       absrow < st.count ? row_press_cb : nullptr, (const void *)(intptr_t)absrow);
    return absrow < st.count ? 1 : 0;
}

guiObject_t *getobj_cb(int relrow, int col, void *data) {
    (void)col;
    (void)data;
    if (relrow < 0 || relrow >= SHOWN_ROWS) return nullptr;
    return &objs.row[relrow].header;
}

void ok_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    act(st.selected);
}
}  // namespace

void PAGE_LoadSaveInit(int page) {
    // The unsigned compare also catches negative pages: -1 becomes a huge number, and the page
    // falls back to loading models.
    st.mode = (u8)((unsigned)page <= LOAD_LAYOUT ? page : LOAD_MODEL);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr(titles[st.mode]));
    // Must run before the scrollable is created, as its size and the row callbacks depend on
    // st.count.
    fill_list();
    int rows = st.count > MIN_ROWS ? st.count : MIN_ROWS;
    GUI_CreateScrollable(&objs.scrollable, LIST_X, LIST_Y, LIST_W, LIST_H, ROW_H, (u8)rows, row_cb, getobj_cb,
                         nullptr, nullptr);
    if (has_preview()) {
        PAGE_CreateOkButton(424, 4, ok_cb);
        GUI_CreateImageOffset(&objs.preview, PREVIEW_X, PREVIEW_Y, MODEL_ICO_W, MODEL_ICO_H, 0, 0,
                              preview_file(st.selected), nullptr, nullptr);
    }
    GUI_SelectionNotify(select_notify_cb);
    if (st.count) {
        guiObject_t *obj = GUI_ShowScrollableRowCol(&objs.scrollable, st.selected, 0);
        if (obj) GUI_SetSelected(obj);
    }
}

int LOADSAVE_Count() {
    return st.count;
}
int LOADSAVE_LayoutCount() {
    return st.layout_count;
}
int LOADSAVE_Selected() {
    return st.selected;
}
// Path behind the last preview, without the missing-file substitute; empty for "Default" and for
// rows without an icon.
const char *LOADSAVE_IconPath() {
    return st.icon;
}
