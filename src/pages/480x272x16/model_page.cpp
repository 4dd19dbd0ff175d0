// The model setup page and its three sub-pages (helicopter swash, protocol
// options, trainer / PPM input). Every edit goes straight into Model; only
// the name editor saves, the rest is saved when the model is left.
#include <cstdlib>
#include <cstring>

#include "config/model.h"
#include "inputs.h"
#include "mixer_standard.h"
#include "pages/480x272x16/model_pages.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"

namespace {
constexpr u16 LABEL_X = 88;
constexpr u16 VALUE_X = 216;
constexpr u16 SIDE_X = 316;
constexpr s32 FIXED_ID_MAX = 999999;
// Leaves one byte of the name buffer for the terminator.
constexpr int NAME_EDIT_MAX = MODEL_NAME_LEN - 1;

// The first three values are passed on as the page argument of the load/save page and must agree
// with its modes. FILE_RESET is handled here.
enum FileAction { FILE_LOAD = 0, FILE_COPY = 1, FILE_TEMPLATE = 2, FILE_RESET = 3 };
constexpr const char *file_action_names[] = {_tr_noop("Load..."), _tr_noop("Copy To..."),
                                             _tr_noop("Template.."), _tr_noop("Reset")};
constexpr const char *model_type_names[] = {_tr_noop("Helicopter"), _tr_noop("Airplane"),
                                            _tr_noop("Multirotor")};
// Indexed by ppm_mode(), whose two bits give 0 to 3.
constexpr const char *ppm_mode_names[] = {_tr_noop("None"), _tr_noop("Channel"), _tr_noop("Stick"),
                                          _tr_noop("Extend")};
constexpr const char *swash_names[SWASH_TYPE_LAST] = {_tr_noop("None"), "120", "120X", "140", "90"};

struct ModelPageObjs {
    guiLabel_t filelbl, mixerlbl, namelbl, typelbl, ppmlbl, protolbl, chanlbl, powerlbl, fixedlbl;
    guiTextSelect_t file, mixer, type, ppm, proto, chan, power;
    guiButton_t name, icon, fixedid, bind;
    guiKeyboard_t keyboard;
};

struct SwashObjs {
    guiLabel_t lbl[7];
    guiTextSelect_t value[7];
};

struct ProtoObjs {
    guiLabel_t lbl[NUM_PROTO_OPTS];
    guiTextSelect_t value[NUM_PROTO_OPTS];
};

struct TrainObjs {
    guiLabel_t swlbl, centerlbl, deltalbl;
    guiTextSelect_t sw, center, delta;
    guiLabel_t maplbl[NUM_PPM_INPUTS];
    guiTextSelect_t map[NUM_PPM_INPUTS];
};

// Only one of these pages is shown at a time.
union {
    // The pages share this memory, so creating one page's widgets overwrites another's. That is
    // why the page builders call PAGE_RemoveAllObjects first.
    ModelPageObjs model;
    SwashObjs swash;
    ProtoObjs proto;
    TrainObjs train;
} objs;

struct ModelPageState {
    u8 file_action;
    // The mixer mode the header was last drawn for; PAGE_ModelEvent compares it with the model's.
    u8 last_mixer_mode;
    // The power last in use, remembered while the user steps through protocols that have no power
    // amplifier.
    u8 last_txpower;
    char fixed_id_text[12];  // "None" or up to ten digits
    // Also the keyboard's edit buffer for the ID.
    char name_edit[MODEL_NAME_LEN];
    char name_shown[MODEL_NAME_LEN + 2];
    // Set to 1 before a keyboard opens and read by its callback, where 0 means cancelled.
    s32 kb_result;
} st;

// Static storage, so the label texts outlive the call that creates the labels.
char map_names[NUM_PPM_INPUTS][8];

// Declared early because the reset and keyboard callbacks rebuild the page.
void build_model_page();

const struct LabelDesc *label_style() {
    return &Display.font[DEFAULT_FONT];
}

guiObject_t *label(guiLabel_t *lbl, u16 x, u16 y, const char *text) {
    return GUI_CreateLabelBox(lbl, x, y, 0, 0, label_style(), nullptr, nullptr, text);
}

// Used by the value callbacks below, which serve two purposes: they apply a step to the setting
// and return the text to show. `small` and `fast` are the two step sizes.
s32 step(s32 value, s32 min, s32 max, int dir, u32 small, u32 fast, u8 *changed) {
    return GUI_TextSelectHelper(value, min, max, (s8)dir, small, fast, changed);
}

// ---------------------------------------------------------------- model setup rows
const char *file_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed;
    // Stepping only picks an action; nothing happens to the model until the row is pressed.
    st.file_action = (u8)step(st.file_action, FILE_LOAD, FILE_RESET, dir, 1, 1, &changed);
    return _tr(file_action_names[st.file_action]);
}

void reset_model(void *data) {
    (void)data;
    CONFIG_ResetModel();
    // Every row depends on the model; rebuilding also refreshes which rows can be pressed.
    build_model_page();
    PAGE_SaveModelOrAsk();
}

void file_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    // The chosen action doubles as the list mode: "Copy To..." is 1 and opens the list titled
    // "Save Model as...".
    if (st.file_action != FILE_RESET) {
        PAGE_PushByID(PAGEID_LOADSAVE, st.file_action);
        return;
    }
    // Reset replaces the model and its file at once: ask first.
    char question[80];
    tfp_snprintf(question, sizeof(question), _tr("Reset model %d '%s'?"), CONFIG_GetCurrentModel(),
                 Model.name);
    PAGE_ShowConfirmDialog(_tr("Reset"), question, reset_model, nullptr);
}

// The standard mixer is for helicopters only: for another model the mixer
// selector shows no arrows, so it is plain that there is nothing to choose
// (unless a damaged file left such a model in standard mode).
u8 mixer_choice() {
    // An airplane in advanced mode gives 0 and gets no arrows. One left in another mode gives 1,
    // so the user can still step back to advanced.
    return Model.type == MODELTYPE_HELI || Model.mixer_mode != MIXER_ADVANCED;
}

const char *mixer_cb(guiObject_t *obj, int dir, void *data) {
    (void)data;
    u8 changed = 0;
    // For other types the range shrinks to the single value MIXER_ADVANCED.
    int max = Model.type == MODELTYPE_HELI ? MIXER_STANDARD : MIXER_ADVANCED;
    // A stored value that is neither mode reads as advanced.
    int mode = Model.mixer_mode == MIXER_STANDARD ? MIXER_STANDARD : MIXER_ADVANCED;
    mode = step(mode, MIXER_ADVANCED, max, dir, 1, 1, &changed);
    if (changed) {
        Model.mixer_mode = (u8)mode;
        // Standard mode is set first and taken back if the model does not fit the standard mixer.
        // Only after the check passes are the channel order and the switches adjusted.
        if (mode == MIXER_STANDARD) {
            if (STDMIXER_ValidateTraditionModel()) {
                STDMIXER_SetChannelOrderByProtocol();
                STDMIXER_SaveSwitches();
            } else {
                Model.mixer_mode = MIXER_ADVANCED;
                PAGE_ShowInvalidStandardMixerDialog(obj);
            }
        }
    }
    // Reads the model again instead of `mode`, because a failed check has put the model back to
    // advanced.
    return STDMIXER_ModeName(Model.mixer_mode);
}

const char *name_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // The name is measured in the font used for the button, and the previous font is restored.
    u8 old = LCD_SetFont(Display.font[DEFAULT_FONT].font);
    MODELPAGE_ShortName(st.name_shown, sizeof(st.name_shown), Model.name, GUI_ButtonWidth(BUTTON_96x16));
    LCD_SetFont(old);
    return st.name_shown;
}

// The keyboard's callback: the editor is done (st.kb_result 1) or cancelled (0).
void name_done_cb(guiObject_t *obj, void *data) {
    (void)data;
    GUI_RemoveObj(obj);
    const bool renamed = st.kb_result && strcmp(Model.name, st.name_edit) != 0;
    if (renamed) strlcpy(Model.name, st.name_edit, sizeof(Model.name));
    build_model_page();
    if (renamed) PAGE_SaveModelOrAsk();
}

void name_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // Editing works on a copy, so cancelling leaves Model.name as it was.
    strlcpy(st.name_edit, Model.name, sizeof(st.name_edit));
    st.kb_result = 1;
    PAGE_RemoveAllObjects();
    GUI_CreateKeyboard(&objs.model.keyboard, KEYBOARD_ALPHA, st.name_edit, NAME_EDIT_MAX, name_done_cb,
                       &st.kb_result);
}

const char *icon_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr("Icon");
}

void icon_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_ICON);
}

const char *type_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    // A type outside the three known ones reads as helicopter, which keeps the index into
    // model_type_names in range.
    Model.type =
        (u8)step(Model.type < 3 ? Model.type : 0, MODELTYPE_HELI, MODELTYPE_MULTI, dir, 1, 1, &changed);
    if (changed) {
        // The standard mixer cannot stay on when the type is no longer helicopter. The mixer row
        // is redrawn and its arrows updated to match, and the type row can be pressed only while
        // there is a swash page to open.
        if (Model.type != MODELTYPE_HELI && Model.mixer_mode != MIXER_ADVANCED)
            Model.mixer_mode = MIXER_ADVANCED;
        OBJ_SET_DIRTY(&objs.model.mixer.header, 1);
        GUI_TextSelectEnable(&objs.model.mixer, mixer_choice());
        GUI_TextSelectEnablePress(&objs.model.type, Model.type == MODELTYPE_HELI);
    }
    return _tr(model_type_names[Model.type]);
}

void type_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    if (Model.type == MODELTYPE_HELI) PAGE_PushByID(PAGEID_TYPECFG, 0);
}

int ppm_mode() {
    // num_ppmin packs two values: the top two bits are the mode, the low six the channel count.
    // 0xC6 is mode 3 with 6 channels.
    return Model.num_ppmin >> 6;
}

// Changes the mode and keeps the count: 0x06 set to mode 1 becomes 0x46. Entering either trainer
// mode also replaces the input map with its default.
void set_ppm_mode(int mode) {
    int old = ppm_mode();
    Model.num_ppmin = (u8)((Model.num_ppmin & 0x3F) | (mode << 6));
    // The input is started only when coming from off, so switching between two active modes does
    // not start it again.
    if (mode == PPM_IN_OFF) {
        PPMin_Stop();
    } else if (old == PPM_IN_OFF) {
        PPMin_Start();
    }
    if (mode == PPM_IN_TRAIN1) {
        // In channel mode an entry is a channel counted from 0, and -1 means none: a model with 6
        // channels gets 0 to 5, then -1.
        for (int i = 0; i < NUM_PPM_INPUTS; i++) Model.ppm_map[i] = (s8)(i < Model.num_channels ? i : -1);
    } else if (mode == PPM_IN_TRAIN2) {
        // In stick mode an entry is a source number. These start at 1, since map_cb treats 0 as no
        // source, so the first stick is 1.
        for (int i = 0; i < NUM_PPM_INPUTS; i++) Model.ppm_map[i] = (s8)(i < NUM_STICKS ? i + 1 : -1);
    }
}

const char *ppm_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    int mode = step(ppm_mode(), PPM_IN_OFF, PPM_IN_SOURCE, dir, 1, 1, &changed);
    if (changed) {
        set_ppm_mode(mode);
        // The trainer page can be opened only while the input is on; ppm_press_cb checks the same
        // condition.
        GUI_TextSelectEnablePress(&objs.model.ppm, mode != PPM_IN_OFF);
    }
    return _tr(ppm_mode_names[ppm_mode()]);
}

void ppm_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    if (ppm_mode() != PPM_IN_OFF) PAGE_PushByID(PAGEID_TRAINCFG, 0);
}

u8 protocol_has_options() {
    const char *const *opts = PROTOCOL_GetOptions();
    // The table may be missing, or present with no entry; both mean that there is no options page.
    return opts && opts[0];
}

u8 has_power_amp() {
    return PROTOCOL_HasPowerAmp(Model.protocol) ? 1 : 0;
}

void options_into_ranges();

void change_protocol(int protocol) {
    const u8 *oldmap = Model.protocol < PROTOCOL_COUNT ? ProtocolChannelMap[Model.protocol] : nullptr;
    PROTOCOL_DeInit();
    Model.protocol = (u8)protocol;
    PROTOCOL_Load(1);
    Model.num_channels = PROTOCOL_DefaultNumChannels();
    Model.tx_power = has_power_amp() ? st.last_txpower : (u8)TXPOWER_150mW;
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    options_into_ranges();
    GUI_TextSelectEnable(&objs.model.power, has_power_amp());
    OBJ_SET_DIRTY(&objs.model.chan.header, 1);
    OBJ_SET_DIRTY(&objs.model.power.header, 1);
    if (Model.mixer_mode == MIXER_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    else
        RemapChannelsForProtocol(oldmap);
    GUI_TextSelectEnablePress(&objs.model.proto, protocol_has_options());
    OBJ_SET_DIRTY(&objs.model.bind.header, 1);
}

const char *proto_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed = 0;
    int proto = Model.protocol < PROTOCOL_COUNT ? Model.protocol : (int)PROTOCOL_NONE;
    proto = step(proto, PROTOCOL_NONE, PROTOCOL_COUNT - 1, dir, 1, 1, &changed);
    if (changed) change_protocol(proto);
    if (Model.protocol == PROTOCOL_NONE) return _tr("None");
    if (PROTOCOL_HasModule(Model.protocol)) return ProtocolNames[Model.protocol];
    // The star marks a protocol whose module is not there. tempstring is shared by the callbacks,
    // so the text lasts only until another one writes to it.
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "*%s", ProtocolNames[Model.protocol]);
    return tempstring;
}

void proto_press_cb(guiObject_t *obj, void *data) {
    (void)obj;
    (void)data;
    if (protocol_has_options()) PAGE_PushByID(PAGEID_PROTOCFG, 0);
}

const char *chan_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed;
    int max = PROTOCOL_NumChannels();
    // Keeps the range 1 to max valid when the protocol reports no channels.
    if (max < 1) max = 1;
    Model.num_channels = (u8)step(Model.num_channels, 1, max, dir, 1, 1, &changed);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", Model.num_channels);
    return tempstring;
}

const char *power_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // Returns before the power is touched, so drawing this row without an amplifier changes
    // neither the model nor the remembered power.
    if (!has_power_amp()) return _tr("Default");
    u8 changed;
    // A stored value outside the table reads as 150 mW, which keeps the index into
    // RADIO_TX_POWER_VAL in range.
    int power = Model.tx_power < TXPOWER_LAST ? Model.tx_power : (int)TXPOWER_150mW;
    Model.tx_power = (u8)step(power, TXPOWER_100uW, TXPOWER_LAST - 1, dir, 1, 1, &changed);
    st.last_txpower = Model.tx_power;
    return RADIO_TX_POWER_VAL[Model.tx_power];
}

const char *fixedid_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    if (Model.fixed_id == 0)
        strlcpy(st.fixed_id_text, _tr("None"), sizeof(st.fixed_id_text));
    else
        tfp_snprintf(st.fixed_id_text, sizeof(st.fixed_id_text), "%u", (unsigned)Model.fixed_id);
    return st.fixed_id_text;
}

void fixedid_done_cb(guiObject_t *obj, void *data) {
    (void)data;
    GUI_RemoveObj(obj);
    // An empty entry converts to 0, which means no fixed ID. The text has to be read before the
    // page is rebuilt, because fixedid_text_cb writes to the same buffer.
    if (st.kb_result) Model.fixed_id = (u32)strtoul(st.fixed_id_text, nullptr, 10);
    build_model_page();
}

void fixedid_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // With no fixed ID set, the keyboard starts from the ID the protocol uses now; if that is 0
    // too, the field starts empty.
    u32 id = Model.fixed_id ? Model.fixed_id : PROTOCOL_CurrentID();
    if (id)
        tfp_snprintf(st.fixed_id_text, sizeof(st.fixed_id_text), "%u", (unsigned)id);
    else
        st.fixed_id_text[0] = 0;
    st.kb_result = 1;
    // With the page gone, fixedid_text_cb cannot overwrite the text while it is being edited.
    PAGE_RemoveAllObjects();
    GUI_CreateKeyboard(&objs.model.keyboard, KEYBOARD_NUM, st.fixed_id_text, FIXED_ID_MAX, fixedid_done_cb,
                       &st.kb_result);
}

const char *bind_text_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return PROTOCOL_AutoBindEnabled() ? _tr("Re-Init") : _tr("Bind");
}

void bind_press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // A protocol that binds whenever it starts only has to be started again; the others get an
    // explicit bind.
    if (PROTOCOL_AutoBindEnabled())
        PROTOCOL_Init(0);
    else
        PROTOCOL_Bind();
}

// Builds the whole page from Model. It runs on entry, after a keyboard closes and after a reset,
// so it leaves the chosen file action and the remembered power alone.
void build_model_page() {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_MODEL));
    // The header was just drawn for this mode, so PAGE_ModelEvent has nothing to redraw until the
    // mode changes.
    st.last_mixer_mode = Model.mixer_mode;
    ModelPageObjs *mp = &objs.model;

    label(&mp->filelbl, LABEL_X, 60, _tr("File"));
    GUI_CreateTextSelect(&mp->file, VALUE_X, 60, TEXTSELECT_96, file_press_cb, file_cb, nullptr);

    label(&mp->mixerlbl, LABEL_X, 80, _tr("Mixer GUI"));
    GUI_CreateTextSelect(&mp->mixer, VALUE_X, 80, TEXTSELECT_96, nullptr, mixer_cb, nullptr);
    GUI_TextSelectEnable(&mp->mixer, mixer_choice());

    label(&mp->namelbl, LABEL_X, 100, _tr("Model name"));
    GUI_CreateButton(&mp->name, VALUE_X, 100, BUTTON_96x16, name_text_cb, 0, name_press_cb, nullptr);
    GUI_CreateButton(&mp->icon, SIDE_X, 100, BUTTON_64x16, icon_text_cb, 0, icon_press_cb, nullptr);

    label(&mp->typelbl, LABEL_X, 120, _tr("Model type"));
    GUI_CreateTextSelect(&mp->type, VALUE_X, 120, TEXTSELECT_96, type_press_cb, type_cb, nullptr);
    GUI_TextSelectEnablePress(&mp->type, Model.type == MODELTYPE_HELI);

    label(&mp->ppmlbl, LABEL_X, 144, _tr("PPM In"));
    GUI_CreateTextSelect(&mp->ppm, VALUE_X, 144, TEXTSELECT_96, ppm_press_cb, ppm_cb, nullptr);
    GUI_TextSelectEnablePress(&mp->ppm, ppm_mode() != PPM_IN_OFF);

    label(&mp->protolbl, LABEL_X, 164, _tr("Protocol"));
    GUI_CreateTextSelect(&mp->proto, VALUE_X, 164, TEXTSELECT_96, proto_press_cb, proto_cb, nullptr);
    GUI_TextSelectEnablePress(&mp->proto, protocol_has_options());

    label(&mp->chanlbl, LABEL_X, 184, _tr("# Channels"));
    GUI_CreateTextSelect(&mp->chan, VALUE_X, 184, TEXTSELECT_96, nullptr, chan_cb, nullptr);

    label(&mp->powerlbl, LABEL_X, 208, _tr("Tx power"));
    GUI_CreateTextSelect(&mp->power, VALUE_X, 208, TEXTSELECT_96, nullptr, power_cb, nullptr);
    GUI_TextSelectEnable(&mp->power, has_power_amp());

    label(&mp->fixedlbl, LABEL_X, 228, _tr("Fixed ID"));
    GUI_CreateButton(&mp->fixedid, VALUE_X, 228, BUTTON_96x16, fixedid_text_cb, 0, fixedid_press_cb, nullptr);
    GUI_CreateButton(&mp->bind, SIDE_X, 228, BUTTON_64x16, bind_text_cb, 0, bind_press_cb, nullptr);
}

// ---------------------------------------------------------------- helicopter swash
enum SwashRow { SW_TYPE = 0, SW_ELE_INV, SW_AIL_INV, SW_COL_INV, SW_ELE_MIX, SW_AIL_MIX, SW_COL_MIX };
struct SwashRowDef {
    u16 y;
    const char *label;
    u8 arg;  // inversion bit, or swashmix index
};
constexpr SwashRowDef swash_rows[] = {
    {56, _tr_noop("Swash type"), 0}, {84, _tr_noop("ELE Inv"), 1},  {106, _tr_noop("AIL Inv"), 2},
    {128, _tr_noop("COL Inv"), 4},   {156, _tr_noop("ELE Mix"), 1}, {178, _tr_noop("AIL Mix"), 0},
    {200, _tr_noop("COL Mix"), 2},
};

const char *swash_type_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed;
    // A stored type outside the table reads as none, so the index into swash_names is valid.
    int type = Model.swash_type < SWASH_TYPE_LAST ? Model.swash_type : (int)SWASH_TYPE_NONE;
    Model.swash_type = (u8)step(type, SWASH_TYPE_NONE, SWASH_TYPE_LAST - 1, dir, 1, 1, &changed);
    return _tr(swash_names[Model.swash_type]);
}

const char *swash_inv_text(u8 bit) {
    return (Model.swash_invert & bit) ? _tr("Inverted") : _tr("Normal");
}

const char *swash_inv_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    u8 bit = (u8)(intptr_t)data;
    // With two states both arrows do the same: they flip the bit. A call with dir 0 only returns
    // the text.
    if (dir) Model.swash_invert ^= bit;
    return swash_inv_text(bit);
}

void swash_inv_press_cb(guiObject_t *obj, void *data) {
    Model.swash_invert ^= (u8)(intptr_t)data;
    // Pressing flips the bit outside the value callback, so the row has to be marked for redrawing
    // to show it.
    OBJ_SET_DIRTY(obj, 1);
}

const char *swash_mix_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int idx = (int)(intptr_t)data;
    u8 changed;
    // Values above 100 read as 100; the arrows move by 1, or by 5 when fast.
    Model.swashmix[idx] =
        (u8)step(Model.swashmix[idx] <= 100 ? Model.swashmix[idx] : 100, 0, 100, dir, 1, 5, &changed);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", Model.swashmix[idx]);
    return tempstring;
}

// ---------------------------------------------------------------- protocol options
// The option table entry `k`: its name and value texts (`*count` of them).
const char *const *option_at(const char *const *opts, int k, int *count) {
    // The table is flat: each option is its name, its values and a null, and a further null ends
    // the table. `count` is written only when entry k exists, so callers set it to 0 first.
    if (!opts) return nullptr;
    for (int i = 0; *opts; i++) {
        int n = 0;
        while (opts[1 + n]) n++;
        if (i == k) {
            *count = n;
            return opts;
        }
        // Skips the name, n values and the closing null: an option with two values takes four
        // places, so the next name is at index 4.
        opts += n + 2;
    }
    return nullptr;
}

// For a numeric option min and max are the values themselves, otherwise the first and last index
// into the list of choices.
struct OptionRange {
    u8 numeric;
    s32 min, max;
    u32 small, fast;
};

// An option is a number range when its first two values are whole numbers,
// not both 0, with at most a third (non-zero) value giving the steps;
// otherwise its values are a list of choices.
OptionRange option_range(const char *const *opt, int count) {
    // The list form is the default: four values give the range 0 to 3, and no values give 0 to 0.
    OptionRange r = {0, 0, count > 0 ? count - 1 : 0, 1, 1};
    int a = count > 0 ? exact_atoi(opt[1]) : 0;
    int b = count > 1 ? exact_atoi(opt[2]) : 0;
    int s = count == 3 ? exact_atoi(opt[3]) : 0;
    // "-100", "100" is a range. "10", "20", "30", "40" has too many values for one and stays a
    // list, so the model stores an index from 0 to 3.
    if (!(a || b) || !(count == 2 || (count == 3 && s != 0))) return r;
    r = {1, a, b, 1, 1};
    if (s) {
        // The third value packs both steps, the small one in the low 16 bits and the fast one
        // above. 655361 is 10 * 65536 + 1, giving 1 and 10; a plain 5 gives 5 for both.
        u32 us = (u32)s;
        r.small = (us & 0xFFFF) ? (us & 0xFFFF) : 1;
        r.fast = (us >> 16) ? (us >> 16) : r.small;
    }
    return r;
}

// Cleared options start inside their table's ranges, so that a model saved
// now never holds a value the next start has to repair: the module's own
// repairs first (it makes them when asked for its table), then a number still
// outside its range goes to the nearest end, as the option page shows it.
void options_into_ranges() {
    const char *const *opts = PROTOCOL_GetOptions();
    for (int k = 0; k < NUM_PROTO_OPTS; k++) {
        int count = 0;
        const char *const *opt = option_at(opts, k, &count);
        if (!opt) break;
        const OptionRange r = option_range(opt, count);
        s16 &v = Model.proto_opts[k];
        if (v < r.min) v = (s16)r.min;
        if (v > r.max) v = (s16)r.max;
    }
}

const char *proto_opt_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int k = (int)(intptr_t)data, count = 0;
    const char *const *opt = option_at(PROTOCOL_GetOptions(), k, &count);
    if (!opt) return "";
    OptionRange r = option_range(opt, count);
    u8 changed = 0;
    s32 value = Model.proto_opts[k];
    // A stored value outside the range moves to the nearer end. After a protocol change the
    // options are 0, so an option running from 10 to 100 starts at 10.
    if (value < r.min) value = r.min;
    if (value > r.max) value = r.max;
    value = step(value, r.min, r.max, dir, r.small, r.fast, &changed);
    // Compares with the stored value rather than using `changed`, so a value corrected above is
    // also stored and passed to the protocol.
    if (value != Model.proto_opts[k]) {
        Model.proto_opts[k] = (s16)value;
        PROTOCOL_SetOptions();
    }
    if (r.numeric) {
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", (int)value);
        return tempstring;
    }
    // opt[0] is the option's name, so choice 0 is at opt[1].
    return count ? _tr(opt[1 + value]) : "";
}

// ---------------------------------------------------------------- trainer / PPM input
const char *ppm_count_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed;
    int n = Model.num_ppmin & 0x3F;
    n = step(n < 1 ? 1 : n, 1, NUM_PPM_INPUTS, dir, 1, 1, &changed);
    // Puts the new count in the low six bits and keeps the mode in the top two.
    Model.num_ppmin = (u8)((Model.num_ppmin & 0xC0) | n);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", n);
    return tempstring;
}

const char *train_sw_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    u8 changed;
    Model.train_sw = (u8)INPUT_SelectSource(Model.train_sw, dir, &changed);
    return INPUT_SourceName(tempstring, Model.train_sw);
}

void train_sw_press_cb(guiObject_t *obj, void *data) {
    (void)data;
    // With no source chosen there is nothing to invert.
    if (MIXER_SRC(Model.train_sw)) {
        MIXER_SET_SRC_INV(Model.train_sw, !MIXER_SRC_IS_INV(Model.train_sw));
        OBJ_SET_DIRTY(obj, 1);
    }
}

const char *train_sw_input_cb(guiObject_t *obj, int src, int value, void *data) {
    (void)obj;
    (void)value;
    (void)data;
    // Takes the new source from the low seven bits of src and carries over the inversion already
    // set.
    Model.train_sw = (u8)(MIXER_SRC_IS_INV(Model.train_sw) | (src & 0x7F));
    return INPUT_SourceName(tempstring, Model.train_sw);
}

const char *pulse_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    // One callback serves both pulse rows: a null `data` means the centre width, 1000 to 1800, and
    // anything else the delta, 100 to 700.
    u16 *pw = data ? &Model.ppmin_deltapw : &Model.ppmin_centerpw;
    s32 min = data ? 100 : 1000, max = data ? 700 : 1800;
    // Brought into range before stepping; a centre of 0 is treated as 1000.
    s32 value = *pw < min ? min : *pw > max ? max : *pw;
    u8 changed;
    *pw = (u16)step(value, min, max, dir, 10, 50, &changed);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", *pw);
    return tempstring;
}

const char *map_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    int n = (int)(intptr_t)data;
    s8 *entry = &Model.ppm_map[n];
    // The two trainer modes read the same entry differently: here it is a source number from 1 up,
    // further down a channel counted from 0.
    if (ppm_mode() == PPM_IN_TRAIN2) {
        unsigned src = *entry > 0 ? (unsigned)*entry : 0;
        if (dir) src = INPUT_SelectAbbrevSource(src, dir);
        // Entries are s8, so a source above 127 would not fit and counts as none.
        if (src > 0x7F) src = 0;
        *entry = src ? (s8)src : (s8)-1;
        return INPUT_SourceNameAbbrevSwitch(tempstring, src);
    }
    // Channel mode: a channel the model does not have reads as none.
    if (*entry >= Model.num_channels || *entry < -1) *entry = -1;
    u8 changed;
    *entry = (s8)step(*entry, -1, Model.num_channels - 1, dir, 1, 1, &changed);
    if (*entry < 0) return _tr("None");
    // Channels are shown from 1: entry 2 reads "Ch3".
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", _tr("Ch"), *entry + 1);
    return tempstring;
}

const char *train_title_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    switch (ppm_mode()) {
        case PPM_IN_TRAIN1:
            return _tr("Trainer Cfg (Channel)");
        case PPM_IN_TRAIN2:
            return _tr("Trainer Cfg (Stick)");
        default:
            return _tr("PPMIn Cfg (Extend)");
    }
}
}  // namespace

void MODELPAGE_ChangeProtocol(int protocol) {
    if (protocol >= PROTOCOL_NONE && protocol < PROTOCOL_COUNT) change_protocol(protocol);
}

// Shortens `name` to fit `width` pixels in the current font, which the caller must have set. `buf`
// must not be `name` itself, because each round copies from the full text again.
const char *MODELPAGE_ShortName(char *buf, int len, const char *name, u16 width) {
    if (!buf || len <= 0) return "";
    strlcpy(buf, name ? name : "", (size_t)len);
    // Two pixels of the width are held back.
    const int limit = width - 2;
    u16 w = 0, h = 0;
    LCD_GetStringDimensions((const u8 *)buf, &w, &h);
    // A null name leaves `buf` empty, so keep is 0 and the loop below, which reads `name`, does
    // not run.
    int keep = (int)strlen(buf);
    // Cut one character more each round; the kept part is followed by "..".
    while (w > limit && keep > 0) {
        keep--;
        // Never cut inside a multi-byte character.
        while (keep > 0 && ((u8)name[keep] & 0xC0) == 0x80) keep--;
        // The kept bytes, ".." and the terminator must fit in `len`: with len 10 at most 7 bytes
        // stay. Until then the width is unchanged, so the loop goes on cutting.
        if (keep + 3 > len) continue;
        memcpy(buf, name, (size_t)keep);
        strlcpy(buf + keep, "..", (size_t)(len - keep));
        LCD_GetStringDimensions((const u8 *)buf, &w, &h);
    }
    return buf;
}

void PAGE_ModelInit(int page) {
    (void)page;
    st.file_action = FILE_LOAD;
    // Starts from the model's own power, so trying out protocols can return to it.
    st.last_txpower = Model.tx_power < TXPOWER_LAST ? Model.tx_power : (u8)TXPOWER_150mW;
    build_model_page();
}

void PAGE_ModelEvent() {
    // While a dialog is up the remembered mode is left as it is, so the change is still noticed on
    // a later call.
    if (st.last_mixer_mode == Model.mixer_mode || GUI_IsModal()) return;
    // The mode decides which menus exist; the header shows the change (and
    // comes back after the standard-mixer dialog has taken it away).
    st.last_mixer_mode = Model.mixer_mode;
    PAGE_RemoveHeader();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_MODEL));
    OBJ_SET_DIRTY(&objs.model.mixer.header, 1);
}

void PAGE_ModelConfigInit(int page) {
    (void)page;
    PAGE_RemoveAllObjects();
    // The settings below exist for helicopters only; another type gets the header and nothing
    // else.
    if (Model.type != MODELTYPE_HELI) {
        PAGE_ShowHeader(_tr("Airplane"));
        return;
    }
    PAGE_ShowHeader(_tr("Helicopter"));
    SwashObjs *sp = &objs.swash;
    for (int i = 0; i < (int)ARRAY_COUNT(swash_rows); i++) {
        const SwashRowDef &row = swash_rows[i];
        label(&sp->lbl[i], LABEL_X, row.y, _tr(row.label));
        void *arg = (void *)(intptr_t)row.arg;
        // The enum order sorts the rows into three kinds: the type, the inversions up to
        // SW_COL_INV, which can also be pressed, and the mix values after it.
        if (i == SW_TYPE)
            GUI_CreateTextSelect(&sp->value[i], VALUE_X, row.y, TEXTSELECT_96, nullptr, swash_type_cb,
                                 nullptr);
        else if (i <= SW_COL_INV)
            GUI_CreateTextSelect(&sp->value[i], VALUE_X, row.y, TEXTSELECT_96, swash_inv_press_cb,
                                 swash_inv_cb, arg);
        else
            GUI_CreateTextSelect(&sp->value[i], VALUE_X, row.y, TEXTSELECT_96, nullptr, swash_mix_cb, arg);
    }
}

void PAGE_ModelProtoInit(int page) {
    (void)page;
    PAGE_RemoveAllObjects();
    // Protocol 0 and numbers outside the table get "None" as the title.
    PAGE_ShowHeader(Model.protocol < PROTOCOL_COUNT && Model.protocol ? ProtocolNames[Model.protocol]
                                                                      : _tr("None"));
    const char *const *opts = PROTOCOL_GetOptions();
    ProtoObjs *pp = &objs.proto;
    for (int k = 0; k < NUM_PROTO_OPTS; k++) {
        int count = 0;
        const char *const *opt = option_at(opts, k, &count);
        // The options have no gaps, so the first missing one ends the page; NUM_PROTO_OPTS caps
        // the rows at the size of the widget arrays.
        if (!opt) break;
        u16 y = (u16)(56 + 24 * k);
        label(&pp->lbl[k], LABEL_X, y, _tr(opt[0]));
        GUI_CreateTextSelect(&pp->value[k], VALUE_X, y, TEXTSELECT_96, nullptr, proto_opt_cb,
                             (void *)(intptr_t)k);
    }
}

void PAGE_TrainConfigInit(int page) {
    (void)page;
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(nullptr);
    PAGE_ShowHeader_SetLabel(train_title_cb, nullptr);
    TrainObjs *tp = &objs.train;
    const int mode = ppm_mode();
    // The first row depends on the mode: extended input sets how many channels are read, the
    // trainer modes choose the trainer switch. Both use the same pair of widgets.
    if (mode == PPM_IN_SOURCE) {
        label(&tp->swlbl, LABEL_X, 56, _tr("Num Channels"));
        GUI_CreateTextSelect(&tp->sw, VALUE_X, 56, TEXTSELECT_96, nullptr, ppm_count_cb, nullptr);
    } else {
        label(&tp->swlbl, LABEL_X, 56, _tr("Trainer Sw"));
        GUI_CreateTextSource(&tp->sw, VALUE_X, 56, TEXTSELECT_96, train_sw_press_cb, train_sw_cb,
                             train_sw_input_cb, nullptr);
    }
    label(&tp->centerlbl, LABEL_X, 76, _tr("Center PW"));
    GUI_CreateTextSelect(&tp->center, VALUE_X, 76, TEXTSELECT_96, nullptr, pulse_cb, nullptr);
    label(&tp->deltalbl, LABEL_X, 96, _tr("Delta PW"));
    // The non-null argument makes pulse_cb edit the delta instead of the centre.
    GUI_CreateTextSelect(&tp->delta, VALUE_X, 96, TEXTSELECT_96, nullptr, pulse_cb, (void *)1);
    // The input map belongs to the two trainer modes, so the page ends here for the others.
    if (mode != PPM_IN_TRAIN1 && mode != PPM_IN_TRAIN2) return;
    for (int n = 0; n < NUM_PPM_INPUTS; n++) {
        // Four inputs to a column: n = 5 is column 1, row 1, so "PPM6" stands at y = 156 in the
        // right half.
        const int col = n / 4, row = n % 4;
        const u16 y = (u16)(136 + 20 * row);
        tfp_snprintf(map_names[n], sizeof(map_names[n]), "PPM%d", n + 1);
        label(&tp->maplbl[n], col ? 244 : LABEL_X, y, map_names[n]);
        GUI_CreateTextSelect(&tp->map[n], col ? 296 : 140, y, TEXTSELECT_96, nullptr, map_cb,
                             (void *)(intptr_t)n);
    }
}
