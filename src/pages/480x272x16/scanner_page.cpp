// The 2.4 GHz band scanner: takes the CYRF6936 from the protocol, measures
// the received signal strength on each of 80 channels in turn and shows the
// noise level per channel as bars.
#include <cstring>

#include "config/language.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "protocol/spi/cyrf6936.h"
#include "target.h"

namespace {
constexpr int NUM_CHANNELS_SCANNED = 80;
constexpr u8 RX_CFG_ATTENUATED = 0x0A;
constexpr u8 RX_CFG_NORMAL = 0x4A;
constexpr u8 RX_GO = 0x80;
constexpr u8 RSSI_MASK = 0x1F;
constexpr int SAMPLES = 4;

struct scanner_page *const sp = &pagemem.u.scanner_page;
struct scanner_obj *const objs = &gui_objs.u.scanner;

// Sample counter of the measuring callback; 0 = tune (if needed) first.
u8 scanState;

// The measuring callback runs as the protocol callback in tick context: it
// touches nothing but the chip and the noise table.
u16 scan_cb() {
    if (scanState == 0) {
        if (sp->time_to_scan == 0) {
            CYRF_ConfigRFChannel(sp->channel);
            CYRF_WriteRegister(CYRF_06_RX_CFG, sp->attenuator ? RX_CFG_ATTENUATED : RX_CFG_NORMAL);
            sp->time_to_scan = 1;
        }
        scanState = 1;
        return 300;
    }
    if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & RX_GO)) {
        CYRF_WriteRegister(CYRF_05_RX_CTRL, RX_GO);
        Delay(10);
        CYRF_ReadRegister(CYRF_13_RSSI);
        Delay(15);
    }
    u8 rssi = CYRF_ReadRegister(CYRF_13_RSSI) & RSSI_MASK;
    u8 *level = &sp->channelnoise[sp->channel];
    if (sp->scan_mode)
        *level = (u8)((rssi + *level) / 2);
    else if (rssi > *level)
        *level = rssi;
    if (++scanState > SAMPLES) {
        scanState = 0;
        return 50;
    }
    return 300;
}

void start_scanning() {
    PROTOCOL_DeInit();
    DEVO_Cmds(PROTOCMD_INIT);
    PROTOCOL_SetBindState(0);
    CLOCK_StopTimer();
    CYRF_SetTxRxMode(RX_EN);
    scanState = 0;
    CLOCK_StartTimer(1250, scan_cb);
}

void stop_scanning() {
    CLOCK_StopTimer();
    PROTOCOL_Init(0);
}

const char *enable_str(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return sp->enable ? _tr("Turn Off") : _tr("Turn On");
}
const char *mode_str(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return sp->scan_mode ? _tr("Average") : _tr("Peak");
}
const char *attenuator_str(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return sp->attenuator ? _tr("Att.: -20dB") : _tr("Att.: 0dB");
}

void press_enable(guiObject_t *obj, const void *data) {
    (void)data;
    sp->enable ^= 1;
    if (sp->enable)
        start_scanning();
    else
        stop_scanning();
    _GUI_Redraw(obj);
}
void press_mode(guiObject_t *obj, const void *data) {
    (void)data;
    sp->scan_mode ^= 1;
    _GUI_Redraw(obj);
}
void press_attenuator(guiObject_t *obj, const void *data) {
    (void)data;
    sp->attenuator ^= 1;
    _GUI_Redraw(obj);
}

s32 noise_cb(void *data) {
    return sp->channelnoise[(intptr_t)data];
}
}  // namespace

void PAGE_ScannerInit(int page) {
    (void)page;
    PAGE_SetModal(0);
    memset(sp, 0, sizeof(*sp));
    PAGE_ShowHeader(PAGE_GetName(PAGEID_SCANNER));
    GUI_CreateButton(&objs->enable, 88, 40, BUTTON_96, enable_str, 0, press_enable, nullptr);
    GUI_CreateButton(&objs->scan_mode, 192, 40, BUTTON_96, mode_str, 0, press_mode, nullptr);
    GUI_CreateButton(&objs->attenuator, 296, 40, BUTTON_96, attenuator_str, 0, press_attenuator, nullptr);
    for (int i = 0; i < NUM_CHANNELS_SCANNED; i++)
        GUI_CreateBarGraph(&objs->bar[i], (u16)(6 * i), 70, 6, 194, 2, 31, BAR_VERTICAL, noise_cb,
                           (void *)(intptr_t)i);
}

void PAGE_ScannerEvent() {
    if (!sp->enable) return;
    _GUI_Redraw(&objs->bar[sp->channel].header);
    // The callback may be between samples of this channel; it starts the next
    // one with a fresh tuning because time_to_scan is cleared last.
    u8 next = (u8)((sp->channel + 1) % NUM_CHANNELS_SCANNED);
    sp->channelnoise[next] = 0;
    sp->channel = next;
    sp->time_to_scan = 0;
}

void PAGE_ScannerExit() {
    if (sp->enable) stop_scanning();
    sp->enable = 0;
}
