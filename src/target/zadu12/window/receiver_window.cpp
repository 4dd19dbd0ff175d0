// The "Receiver" window of the window back-end (--radio-bench receiver): a
// bar per servo as the bench receiver decoded it, the link counters, and
// fields for the main sensors of the protocol's telemetry. A value typed
// into a field (Enter) goes to the receiver as the script's `telemetry`
// would send it, so the transmitter's telemetry page follows. Main thread
// only, like the rest of the window.
#define Display XDisplay
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#undef Display

#include <cstdio>
#include <cstring>

#include "target.h"
#include "target/common/emu/rx_model.h"
#include "target/zadu12/window/receiver_window.h"
#include "telemetry.h"

namespace {
constexpr int W = 360, H = 300;
constexpr int SENSOR_FIELDS = 6;
constexpr u32 REFRESH_MS = 100;

EmuRxLink shown_link;

// Twelve horizontal bars, ±10000 around the middle; a channel the protocol
// does not carry is drawn empty with '-'.
class servo_bars : public Fl_Widget {
   public:
    servo_bars(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {
        fl_push_clip(x(), y(), w(), h());
        fl_color(FL_BACKGROUND_COLOR);
        fl_rectf(x(), y(), w(), h());
        const int row = h() / RX_SERVOS, label_w = 34, bar_x = x() + label_w, bar_w = w() - label_w - 50;
        const int mid = bar_x + bar_w / 2;
        fl_font(FL_HELVETICA, 10);
        for (int i = 0; i < RX_SERVOS; i++) {
            const int top = y() + i * row;
            char text[16];
            snprintf(text, sizeof(text), "Ch%d", i + 1);
            fl_color(FL_FOREGROUND_COLOR);
            fl_draw(text, x(), top, label_w, row, FL_ALIGN_LEFT);
            fl_color(FL_DARK2);
            fl_rect(bar_x, top + 2, bar_w, row - 4);
            const bool carried = shown_link.carried & (1u << i);
            if (carried) {
                int v = shown_link.servo[i];
                if (v > 15000) v = 15000;
                if (v < -15000) v = -15000;
                const int len = v * (bar_w / 2) / 15000;
                fl_color(FL_DARK_GREEN);
                fl_rectf(len >= 0 ? mid : mid + len, top + 3, len >= 0 ? len : -len, row - 6);
                snprintf(text, sizeof(text), "%d", shown_link.servo[i]);
            } else {
                snprintf(text, sizeof(text), "-");
            }
            fl_color(FL_FOREGROUND_COLOR);
            fl_line(mid, top + 2, mid, top + row - 3);
            fl_draw(text, bar_x + bar_w + 4, top, 46, row, FL_ALIGN_RIGHT);
        }
        fl_pop_clip();
    }
};

Fl_Window *window;
servo_bars *bars;
Fl_Box *link_box, *status_box;
char link_text[128], status_text[96];
Fl_Input *fields[SENSOR_FIELDS];
char field_labels[SENSOR_FIELDS][24];
int field_ids[SENSOR_FIELDS];
int shown_protocol = -1;
u32 last_refresh;

void sensor_entered(Fl_Widget *w, void *data) {
    EMU_RxSetTelemetryText((int)(intptr_t)data, static_cast<Fl_Input *>(w)->value(), status_text,
                           sizeof(status_text));
    status_box->label(status_text);
    status_box->redraw();
}

// The first sensors of the protocol's telemetry that its receiver carries,
// in the telemetry page's order.
void relabel_fields() {
    const int n = EMU_RxSensorFields(field_ids, SENSOR_FIELDS);
    for (int i = 0; i < SENSOR_FIELDS; i++) {
        if (i < n) {
            TELEMETRY_ShortName(field_labels[i], (unsigned)field_ids[i]);
            fields[i]->label(field_labels[i]);
            fields[i]->callback(sensor_entered, (void *)(intptr_t)field_ids[i]);
            fields[i]->value("");
            fields[i]->show();
        } else {
            fields[i]->hide();
        }
    }
    status_text[0] = 0;
    if (!n) snprintf(status_text, sizeof(status_text), "no telemetry from this protocol's receiver");
    status_box->label(status_text);
    window->redraw();
}
}  // namespace

void RXWINDOW_Open() {
    window = new Fl_Window(W, H, "Receiver");
    bars = new servo_bars(5, 5, W - 10, 12 * 14);
    link_box = new Fl_Box(5, 12 * 14 + 8, W - 10, 16);
    link_box->labelsize(11);
    link_box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    link_box->label(link_text);
    for (int i = 0; i < SENSOR_FIELDS; i++) {
        fields[i] = new Fl_Input(60 + (i % 2) * 175, 12 * 14 + 30 + (i / 2) * 22, 110, 18);
        fields[i]->textsize(11);
        fields[i]->labelsize(11);
        fields[i]->when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
    }
    status_box = new Fl_Box(5, H - 22, W - 10, 18);
    status_box->labelsize(11);
    status_box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    window->end();
    window->show();
    RXWINDOW_Refresh();
}

int RXWINDOW_Refresh() {
    if (!window) return 0;
    u32 now = CLOCK_getms();
    if (shown_protocol >= 0 && now - last_refresh < REFRESH_MS) return 0;
    last_refresh = now;
    if (Model.protocol != shown_protocol) {
        shown_protocol = Model.protocol;
        relabel_fields();
    }
    EmuRxLink l;
    EMU_RxLink(&l);
    bool changed = memcmp(l.servo, shown_link.servo, sizeof(l.servo)) || l.carried != shown_link.carried;
    if (changed) bars->redraw();
    if (l.bound != shown_link.bound || l.received != shown_link.received || l.missed != shown_link.missed ||
        l.bad != shown_link.bad || l.family != shown_link.family) {
        if (l.family)
            snprintf(link_text, sizeof(link_text), "%s: bound %d received %u missed %u bad %u", l.family,
                     l.bound, (unsigned)l.received, (unsigned)l.missed, (unsigned)l.bad);
        else
            snprintf(link_text, sizeof(link_text), "no bench receiver for this protocol");
        link_box->label(link_text);
        link_box->redraw();
        changed = true;
    }
    shown_link = l;
    return changed;
}
