// The flight screen: header icons, model name, clock, battery and power, and
// the model's own layout of boxes, toggles, bars and trims. Every 100 ms each
// element compares what it shows with the current value and is redrawn only
// when that changed.
#include <cstring>

#include "buttons.h"
#include "config/layout.h"
#include "config/model.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "rtc_text.h"
#include "screen/480x272x16/lcd.h"
#include "target.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// mp->elem[i] holds the value that element i last showed, and mo->elem[i] the object that shows
// it. Both use the same index as the model's element list.
struct main_page *const mp = &pagemem.u.main_page;
struct mainpage_obj *const mo = &gui_objs.u.mainpage;

constexpr u32 NAV_BUTTONS = CHAN_ButtonMask(BUT_LEFT) | CHAN_ButtonMask(BUT_RIGHT) |
                            CHAN_ButtonMask(BUT_DOWN) | CHAN_ButtonMask(BUT_UP) | CHAN_ButtonMask(BUT_ENTER) |
                            CHAN_ButtonMask(BUT_EXIT);

// Box sources: 0 none, 1 clock, 2 date, 3..6 timers, 7..64 telemetry values,
// 65.. output channels.
enum { BOX_TIME = 1, BOX_DATE = 2, BOX_TIMER = 3, BOX_TELEM = 7, BOX_CHAN = 65 };
enum BoxKind { KIND_NONE, KIND_TIME, KIND_DATE, KIND_TIMER, KIND_TELEM, KIND_CHAN };

// The tests run upwards, and each relies on the smaller sources having been sorted out before it.
// Zero, negative numbers and anything past the last channel have no kind, and show_box creates no
// box for them.
BoxKind box_kind(int src) {
    if (src <= 0) return KIND_NONE;
    if (src == BOX_TIME) return KIND_TIME;
    if (src == BOX_DATE) return KIND_DATE;
    if (src < BOX_TELEM) return KIND_TIMER;
    if (src < BOX_CHAN) return KIND_TELEM;
    if (src - BOX_CHAN < NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS) return KIND_CHAN;
    return KIND_NONE;
}

// Channel values reach 10000 at 100%, so dividing by 100 gives percent: 2550 becomes 25. The
// scalar is applied here, while bar_cb leaves it out.
s32 chan_percent(int src) {
    return MIXER_GetChannel((unsigned)(src - BOX_CHAN), (enum LimitMask)(APPLY_SAFETY | APPLY_SCALAR)) / 100;
}

// The number used to decide whether a box needs a redraw. Its unit differs between kinds, so it
// can be compared just with an earlier value of the same source.
s32 box_value(int src) {
    switch (box_kind(src)) {
        case KIND_TIME:
            return (s32)RTC_GetTimeValue(RTC_GetValue());
        case KIND_DATE:
            return (s32)RTC_GetDateValue(RTC_GetValue());
        case KIND_TIMER:
            return TIMER_GetValue((u8)(src - BOX_TIMER));
        case KIND_TELEM:
            // Telemetry values are counted from 1, so source 7 is value 1.
            return TELEMETRY_GetValue(src - BOX_TELEM + 1);
        case KIND_CHAN:
            return chan_percent(src);
        default:
            return 0;
    }
}

// Reads the source again at drawing time instead of using mp->elem, so the text is current
// whenever the box is drawn. Clock and date have a separate format for big boxes.
const char *box_text(int src, int big) {
    switch (box_kind(src)) {
        case KIND_TIME:
            return big ? RTC_GetTimeFormattedBigbox(tempstring, RTC_GetValue())
                       : RTC_GetTimeFormatted(tempstring, RTC_GetValue());
        case KIND_DATE:
            return big ? RTC_GetDateFormattedBigbox(tempstring, RTC_GetValue())
                       : RTC_GetDateFormatted(tempstring, RTC_GetValue());
        case KIND_TIMER:
            return TIMER_SetString(tempstring, TIMER_GetValue((u8)(src - BOX_TIMER)));
        case KIND_TELEM:
            return TELEMETRY_GetValueStr(tempstring, (unsigned)(src - BOX_TELEM + 1));
        case KIND_CHAN:
            tfp_snprintf(tempstring, sizeof(tempstring), "%3d%%", (int)chan_percent(src));
            return tempstring;
        default:
            return "";
    }
}

// The label data carries the source alone, so the size of the box is expressed by having two
// callbacks.
const char *smallbox_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return box_text((int)(intptr_t)data, 0);
}
const char *bigbox_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return box_text((int)(intptr_t)data, 1);
}

const char *voltage_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // At 1000 mV or less the reading is not shown as a voltage but as dashes.
    if (mp->battery <= 1000) return "-.--V";
    // The last digit is cut, not rounded: 11878 mV reads 11.87V.
    tfp_snprintf(tempstring, sizeof(tempstring), "%2d.%02dV", mp->battery / 1000, (mp->battery % 1000) / 10);
    return tempstring;
}

const char *txpower_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // A power setting outside the table falls back to its first entry.
    return RADIO_TX_POWER_VAL[Model.tx_power < TXPOWER_LAST ? Model.tx_power : 0];
}

const char *modelname_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return Model.name;
}

const char *time_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // The hour is padded to two places; the pad would push the digits of a
    // one-digit hour against the screen edge, so the label shows them unpadded.
    const char *str = RTC_GetTimeStringShort(tempstring, RTC_GetValue());
    while (*str == ' ') str++;
    return str;
}

// The data is the channel counted from 0, one less than the source stored in the element.
s32 bar_cb(void *data) {
    return MIXER_GetChannel((unsigned)(intptr_t)data, APPLY_SAFETY);
}

// Scales trim steps to the -10000 to 10000 range of the bar graph, so a trim of 25 becomes 2500
// and 100 fills one side.
s32 trim_value(int trim) {
    return *MIXER_GetTrim((unsigned)trim) * 100;
}
s32 trim_cb(void *data) {
    return trim_value((int)(intptr_t)data);
}

s32 input_value(int src) {
    // The low seven bits are the input number. Out of range numbers, and zero for no source, read
    // as 0 and so count as not active.
    src &= 0x7F;
    if (src <= 0 || src > NUM_SOURCES) return 0;
    return MIXER_GetInputs()[src];
}

// The icon a toggle shows for the present switch state, 0 for none.
u8 toggle_icon(const struct elem *e) {
    int src = e->src & 0x7F;
    // Each position of a switch is an input of its own, following one another from src. The first
    // active position that has an icon decides; if there is none, nothing is shown.
    if (src >= INP_RUD_DR0 && src <= NUM_TX_INPUTS) {
        for (int j = 0; j < 3; j++)
            if (e->extra[j] && input_value(src + j) > 0) return e->extra[j];
        return 0;
    }
    // Other sources have two states: extra[1] is the icon while the value is above zero, extra[0]
    // the one for zero and below.
    return input_value(src) > 0 ? e->extra[1] : e->extra[0];
}

// Icon 0 hides the image but keeps the object, so that a later switch position can show it again.
void show_toggle(int i, u8 icon) {
    guiImage_t *img = &mo->elem[i].img;
    if (!icon) {
        GUI_SetHidden(&img->header, 1);
        return;
    }
    struct ImageMap map = TGLICO_GetImage(icon);
    GUI_ChangeImage(img, map.file, map.x_off, map.y_off);
    GUI_SetHidden(&img->header, 0);
}

// Used by both the header icon and the model icon in the layout, so they lead to the same page:
// the model menu for the standard mixer and the mixer page otherwise.
void push_model_page() {
    PAGE_PushByID(Model.mixer_mode == MIXER_STANDARD ? PAGEID_MODELMNU : PAGEID_MIXER, 0);
}

void modelico_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    push_model_page();
}

void modelico_img_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    (void)data;
    // Acts on the release, so a touch opens the page once.
    if (press_type == -1) push_model_page();
}

void options_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    PAGE_PushByID(PAGEID_MENU, 0);
}

void modelname_press_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    (void)data;
    if (press_type == -1) PAGE_PushByID(PAGEID_LOADSAVE, 0);
}

// A short touch on a timer box starts or stops it, a long one resets it;
// touching a telemetry box opens the telemetry monitor.
void press_box_cb(guiObject_t *obj, s8 press_type, const void *data) {
    (void)obj;
    int src = (int)(intptr_t)data;
    BoxKind kind = box_kind(src);
    if (kind == KIND_TIMER) {
        u8 t = (u8)(src - BOX_TIMER);
        if (press_type == -1) {
            // The release after a long press still arrives here. ignore_release makes that one
            // pass without starting or stopping the timer that was just reset, and is then cleared
            // for the next touch.
            if (!mp->ignore_release) TIMER_StartStop(t);
            mp->ignore_release = 0;
        } else if (press_type == 1) {
            TIMER_Reset(t);
            mp->ignore_release = 1;
        }
    } else if (kind == KIND_TELEM && press_type == -1) {
        PAGE_PushByID(PAGEID_TELEMMON, 0);
    }
}

// The neg look is used for timers below zero and for telemetry that is in alarm or not up to date.
const struct LabelDesc *box_desc(int type, int neg) {
    if (type == ELEM_BIGBOX) return &Display.font[neg ? BIGBOXNEG_FONT : BIGBOX_FONT];
    return &Display.font[neg ? SMALLBOXNEG_FONT : SMALLBOX_FONT];
}

// Looks through the used part of the list. The header shows its own model icon when the layout has
// none.
int has_modelico() {
    for (int i = 0; i < NUM_ELEMS; i++) {
        const struct elem *e = &Model.pagecfg2.elem[i];
        if (!ELEM_USED(e) || ELEM_TYPE(e) >= ELEM_LAST) break;
        if (ELEM_TYPE(e) == ELEM_MODELICO) return 1;
    }
    return 0;
}

void show_box(int i, int type, int src, u16 x, u16 y, u16 w, u16 h) {
    BoxKind kind = box_kind(src);
    // No object is created without a valid source, and PAGE_MainEvent then passes over the slot.
    if (kind == KIND_NONE) return;
    // Storing the value now keeps the first PAGE_MainEvent from redrawing a box that is already
    // right.
    mp->elem[i] = box_value(src);
    int neg = kind == KIND_TIMER && mp->elem[i] < 0;
    GUI_CreateLabelBox(&mo->elem[i].box, x, y, w, h, box_desc(type, neg),
                       type == ELEM_BIGBOX ? bigbox_cb : smallbox_cb, press_box_cb,
                       (const void *)(intptr_t)src);
}

void show_element(int i, const struct elem *e) {
    u16 x = 0, y = 0, w = 0, h = 0;
    GetWidgetLoc((struct elem *)e, &x, &y, &w, &h);
    int type = ELEM_TYPE(e);
    int src = e->src;
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            show_box(i, type, src, x, y, w, h);
            break;
        case ELEM_TOGGLE: {
            // The image is made with the first icon, and the next PAGE_MainEvent picks the one for
            // the actual switch position. It is created even without a first icon, just hidden,
            // because another position may have one.
            struct ImageMap map = TGLICO_GetImage(e->extra[0]);
            GUI_CreateImageOffset(&mo->elem[i].img, x, y, w, h, map.x_off, map.y_off, map.file, nullptr,
                                  nullptr);
            if (!e->extra[0]) GUI_SetHidden(&mo->elem[i].img.header, 1);
            break;
        }
        case ELEM_BAR:
            // Sources count from 1 and 0 means none. Without a valid source no bar is created, so
            // update_element never sees src - 1 go negative.
            if (!src || src > NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS) break;
            mp->elem[i] = bar_cb((void *)(intptr_t)(src - 1));
            GUI_CreateBarGraph(&mo->elem[i].bar, x, y, w, h, -10000, 10000, BAR_VERTICAL, bar_cb,
                               (void *)(intptr_t)(src - 1));
            break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            // The same rule as for bars, with trims in place of channels.
            if (!src || src > NUM_TRIMS) break;
            mp->elem[i] = trim_value(src - 1);
            // A trim step that raises the channel moves the marker up or to
            // the right, the way the stick moves that raises it.
            GUI_CreateBarGraph(&mo->elem[i].bar, x, y, w, h, -10000, 10000,
                               type == ELEM_VTRIM ? TRIM_VERTICAL : TRIM_HORIZONTAL, trim_cb,
                               (void *)(intptr_t)(src - 1));
            break;
        case ELEM_MODELICO:
            GUI_CreateImageOffset(&mo->elem[i].img, x, y, w, h, 0, 0, CONFIG_GetCurrentIcon(),
                                  modelico_img_cb, nullptr);
            break;
        case ELEM_BATTERY:
            GUI_CreateLabelBox(&mo->elem[i].box, x, y, 0, 0, &Display.font[MICRO_FONT], voltage_cb, nullptr,
                               nullptr);
            break;
        case ELEM_TXPOWER:
            GUI_CreateLabelBox(&mo->elem[i].box, x, y, 0, 0, &Display.font[MICRO_FONT], txpower_cb, nullptr,
                               nullptr);
            break;
        default:
            break;
    }
}

void show_elements() {
    for (int i = 0; i < NUM_ELEMS; i++) {
        const struct elem *e = &Model.pagecfg2.elem[i];
        u16 x = 0, y = 0, w = 0, h = 0;
        // The first unused slot ends the list, so elements have to be stored without gaps.
        if (!GetWidgetLoc((struct elem *)e, &x, &y, &w, &h)) break;
        show_element(i, e);
    }
}

const struct LabelDesc *battery_desc() {
    // Depends on mp->battery, which has to hold the new reading before this is called.
    return &Display.font[mp->battery < Transmitter.batt_alarm ? BATTALARM_FONT : BATTERY_FONT];
}

// A rising voltage needs two 10 mV steps to show, a falling one needs one, so
// a reading that hovers on a step boundary does not make the text flicker.
void check_voltage() {
    s32 v = (s32)PWR_ReadVoltage();
    s32 now = v / 10, shown = mp->battery / 10;
    // With 11.87V shown (1187), a reading of 1188 is ignored, while 1189 and 1186 are both taken
    // over.
    if (now == shown || now == shown + 1) return;
    // Stored before the redraws, because the label look and the voltage text are both taken from
    // it.
    mp->battery = (s16)v;
    // The header has either the text label or the battery image. The look can be set for the label
    // alone, so the flag is checked first.
    if (!(Display.flags & SHOW_BAT_ICON)) GUI_SetLabelDesc(&mo->batt.lbl, battery_desc());
    if (OBJ_IS_USED(&mo->batt.ico.header)) _GUI_Redraw(&mo->batt.ico.header);
    // Battery elements in the layout show the same reading and have no check of their own in
    // update_element.
    for (int i = 0; i < NUM_ELEMS; i++) {
        const struct elem *e = &Model.pagecfg2.elem[i];
        if (!ELEM_USED(e) || ELEM_TYPE(e) >= ELEM_LAST) break;
        if (ELEM_TYPE(e) == ELEM_BATTERY && OBJ_IS_USED(&mo->elem[i].box.header))
            _GUI_Redraw(&mo->elem[i].box.header);
    }
}

void update_box(int i, int type, int src) {
    guiLabel_t *box = &mo->elem[i].box;
    s32 v = box_value(src);
    switch (box_kind(src)) {
        case KIND_TIME:
        case KIND_DATE:
        case KIND_CHAN:
            if (v != mp->elem[i]) {
                mp->elem[i] = v;
                _GUI_Redraw(&box->header);
            }
            break;
        case KIND_TIMER:
            // The sign is compared apart from the seconds because -500 and 500 ms both divide to
            // 0. A change of sign also needs the other look.
            if ((v < 0) != (mp->elem[i] < 0)) {
                GUI_SetLabelDesc(box, box_desc(type, v < 0));
                mp->elem[i] = v;
                _GUI_Redraw(&box->header);
            } else if (v / 1000 != mp->elem[i] / 1000) {
                mp->elem[i] = v;
                _GUI_Redraw(&box->header);
            }
            break;
        case KIND_TELEM: {
            int idx = src - BOX_TELEM + 1;
            // While the value is in alarm or out of date the box gets the neg look and the stored
            // number is left alone, so a difference is still noticed once the value is good again.
            if (TELEMETRY_HasAlarm(idx) || !TELEMETRY_IsUpdated(idx)) {
                GUI_SetLabelDesc(box, box_desc(type, 1));
            } else {
                GUI_SetLabelDesc(box, box_desc(type, 0));
                if (v != mp->elem[i]) {
                    mp->elem[i] = v;
                    _GUI_Redraw(&box->header);
                }
            }
            break;
        }
        default:
            break;
    }
}

// Brings one element up to date. It has to be called just for slots with an object, since it does
// not check the source again.
void update_element(int i, const struct elem *e) {
    int type = ELEM_TYPE(e);
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            update_box(i, type, e->src);
            break;
        case ELEM_TOGGLE:
            // No value is stored for toggles; the icon is worked out from the switch inputs on
            // each call.
            show_toggle(i, toggle_icon(e));
            break;
        case ELEM_BAR: {
            s32 v = bar_cb((void *)(intptr_t)(e->src - 1));
            if (v != mp->elem[i]) {
                mp->elem[i] = v;
                _GUI_Redraw(&mo->elem[i].bar.header);
            }
            break;
        }
        case ELEM_VTRIM:
        case ELEM_HTRIM: {
            s32 v = trim_value(e->src - 1);
            if (v != mp->elem[i]) {
                mp->elem[i] = v;
                _GUI_Redraw(&mo->elem[i].bar.header);
            }
            break;
        }
        default:
            break;
    }
}

unsigned action_cb(u32 button, unsigned flags, void *data) {
    // With an object selected the buttons belong to the GUI. Returning 0 passes them on.
    if (GUI_GetSelected()) return 0;
    if (!(flags & BUTTON_RELEASE)) return 1;  // its release comes back here
    if (button & CHAN_ButtonMask(BUT_ENTER)) {
        // A long ENTER is taken but does nothing; the menu opens on a short one.
        if (!(flags & BUTTON_HAD_LONGPRESS)) PAGE_PushByID(PAGEID_MENU, 0);
        return 1;
    }
    // Holding EXIT resets all timers. A short EXIT goes on to the quick page and trim handling
    // below.
    if ((button & CHAN_ButtonMask(BUT_EXIT)) && (flags & BUTTON_HAD_LONGPRESS)) {
        for (u8 t = 0; t < NUM_TIMERS; t++) TIMER_Reset(t);
        return 1;
    }
    // Quick pages come first, and a button that opens none of them moves a trim.
    if (!PAGE_QuickPage(button, (u8)flags, data)) MIXER_UpdateTrim(button, flags, data);
    return 1;
}
}  // namespace

// ---------------------------------------------------------------- element geometry
void GetElementSize(unsigned type, u16 *w, u16 *h) {
    // Indexed by element type, so the rows have to stay in the order of the ELEM values.
    static constexpr u16 size[ELEM_LAST][2] = {
        {BOX_W, SMALLBOX_H},        {BOX_W, BIGBOX_H},      {TOGGLE_W, TOGGLE_H},
        {GRAPH_W, GRAPH_H},         {VTRIM_W, VTRIM_H},     {HTRIM_W, HTRIM_H},
        {MODEL_ICO_W, MODEL_ICO_H}, {BATTERY_W, BATTERY_H}, {TXPOWER_W, TXPOWER_H},
    };
    // An unknown type gets a size of zero, so the outputs are set in every case.
    if (type >= ELEM_LAST) {
        *w = *h = 0;
        return;
    }
    *w = size[type][0];
    *h = size[type][1];
    // The model icon takes the real size of its image. The table entry stays in force when the
    // image cannot be measured or reports an empty size.
    if (type == ELEM_MODELICO) {
        u16 iw = 0, ih = 0;
        if (LCD_ImageDimensions(CONFIG_GetCurrentIcon(), &iw, &ih) && iw && ih) {
            *w = iw;
            *h = ih;
        }
    }
}

// Returns 0 for an unused slot or unknown type and leaves the outputs untouched, so callers have
// to check the result or set the values beforehand.
u8 GetWidgetLoc(struct elem *elem, u16 *x, u16 *y, u16 *w, u16 *h) {
    if (!ELEM_USED(elem)) return 0;
    int type = ELEM_TYPE(elem);
    if (type >= ELEM_LAST) return 0;
    *x = (u16)ELEM_X(elem);
    *y = (u16)ELEM_Y(elem);
    GetElementSize((unsigned)type, w, h);
    // On a screen 480 wide, an icon of 96 pixels at x 430 is cut to 50. One that starts past the
    // edge gets width 0.
    if (type == ELEM_MODELICO) {
        // The icon is cut at the screen edges rather than drawn off screen.
        if (*x + *w > LCD_WIDTH) *w = *x < LCD_WIDTH ? (u16)(LCD_WIDTH - *x) : 0;
        if (*y + *h > LCD_HEIGHT) *h = *y < LCD_HEIGHT ? (u16)(LCD_HEIGHT - *y) : 0;
    }
    return 1;
}

// Groups the types in the same way as kind_of in main_layout.cpp. The two have to agree, because
// delete_cb there passes its kind to MAINPAGE_FindNextElem.
static unsigned elem_kind(unsigned type) {
    if (type == ELEM_BIGBOX) return ELEM_SMALLBOX;
    if (type == ELEM_HTRIM) return ELEM_VTRIM;
    return type;
}

// The search includes idx itself, and a negative idx starts at the beginning. It returns -1 when
// the used part of the list holds no further element of the kind.
int MAINPAGE_FindNextElem(unsigned type, int idx) {
    for (int i = idx < 0 ? 0 : idx; i < NUM_ELEMS; i++) {
        const struct elem *e = &Model.pagecfg2.elem[i];
        if (!ELEM_USED(e) || ELEM_TYPE(e) >= ELEM_LAST) break;
        if (elem_kind((unsigned)ELEM_TYPE(e)) == elem_kind(type)) return i;
    }
    return -1;
}

// Counts up to the first unused or unknown entry. The layout editor uses the result both as the
// length of the list and as the place for a new element.
int MAINPAGE_ElemCount() {
    int i = 0;
    while (i < NUM_ELEMS && ELEM_USED(&Model.pagecfg2.elem[i]) &&
           ELEM_TYPE(&Model.pagecfg2.elem[i]) < ELEM_LAST)
        i++;
    return i;
}

// Makes the box looks available outside this file, as box_desc itself is local.
const struct LabelDesc *get_box_font(unsigned type, int neg) {
    return box_desc((int)type, neg);
}

// ---------------------------------------------------------------- the page
void PAGE_MainInit(int page) {
    (void)page;
    // The memory is shared with other pages, so leftovers are cleared before any use. This has to
    // come before the button callback is registered, since its record lies inside mp, and it makes
    // slots without an object read as unused.
    memset(mp, 0, sizeof(*mp));
    memset(mo, 0, sizeof(*mo));
    PAGE_SetModal(0);
    BUTTON_RegisterCallback(&mp->action, NAV_BUTTONS,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, action_cb,
                            nullptr);
    GUI_CreateIcon(&mo->optico, 0, 0, &icons[ICON_OPTIONS], options_cb, nullptr);
    // Touching a box must not select it: action_cb gives the buttons away as soon as any object is
    // selected, and trims and quick pages would stop working.
    GUI_ChangeSelectionOnTouch(0);
    if (!has_modelico()) GUI_CreateIcon(&mo->modelico, 32, 0, &icons[ICON_MODELICO], modelico_cb, nullptr);
    GUI_CreateLabelBox(&mo->name, 176, 8, 128, 24, &Display.font[MODELNAME_FONT], modelname_cb,
                       modelname_press_cb, nullptr);
    show_elements();

    // Distance from the right edge for battery and power. Without the clock the battery text
    // starts at 435 and the power image at 385; with it they move left to 400 and 350.
    int margin = 45;
    if (Display.flags & SHOW_TIME) {
        // Kept in whole minutes, the unit in which PAGE_MainEvent looks for a change.
        mp->time = RTC_GetValue() / 60;
        GUI_CreateLabelBox(&mo->time, 443, 10, 34, 20, &Display.font[BATTERY_FONT], time_cb, nullptr,
                           nullptr);
        margin = 80;
    }
    // Read before the label is created, because battery_desc picks its look from this value.
    mp->battery = (s16)PWR_ReadVoltage();
    if (Display.flags & SHOW_BAT_ICON)
        GUI_CreateImageOffset(&mo->batt.ico, (u16)(475 - margin), 1, 48, 22, 0, 0, "media/bat.bmp", nullptr,
                              nullptr);
    else
        GUI_CreateLabelBox(&mo->batt.lbl, (u16)(480 - margin), 10, 45, 20, battery_desc(), voltage_cb,
                           nullptr, nullptr);
    u8 power = Model.tx_power < TXPOWER_LAST ? Model.tx_power : 0;
    // The image file holds the power levels side by side, each 48 pixels wide, so level 3 starts
    // at offset 144.
    GUI_CreateImageOffset(&mo->pwr, (u16)(430 - margin), 4, 48, 24, (u16)(power * 48), 0, "media/txpower.bmp",
                          nullptr, nullptr);
}

// The regular update. Elements come first, then the voltage and the clock, and each part compares
// with what was stored when it was last drawn.
void PAGE_MainEvent() {
    for (int i = 0; i < NUM_ELEMS; i++) {
        const struct elem *e = &Model.pagecfg2.elem[i];
        if (!ELEM_USED(e) || ELEM_TYPE(e) >= ELEM_LAST) break;
        // The test goes through the box member for images and bars too, so it relies on the
        // variants of an element sharing their storage and their header. Elements skipped for lack
        // of a valid source drop out here.
        if (OBJ_IS_USED(&mo->elem[i].box.header)) update_element(i, e);
    }
    check_voltage();
    if (Display.flags & SHOW_TIME) {
        // The clock has no seconds, so it is redrawn once a minute.
        u32 minute = RTC_GetValue() / 60;
        if (minute != mp->time) {
            mp->time = minute;
            _GUI_Redraw(&mo->time.header);
        }
    }
}

void PAGE_MainExit() {
    // The callback record lies in mp, in the shared page memory, so it has to be taken out of the
    // button list before another page overwrites it.
    BUTTON_UnregisterCallback(&mp->action);
}
