// Pictures of the monitor, test, trim, toggle, reorder and utility pages on
// the shipped data directory, compared with goldens pixel for pixel
// (TARVIX_UPDATE_GOLDEN=1 rewrites them; review them as pictures).
#include <cstdio>

#include "page_fixture.h"

using namespace pagetest;

namespace {

// Each test puts a page into a fixed state and then calls shoot, which refreshes the screen first
// so that the compared pixels show that state.
class PagePictures : public PageTest {
   protected:
    void shoot(const char *name) {
        GUI_RefreshScreen();
        EXPECT_TRUE(golden::matches(name));
    }
};

// The text lives in one static buffer, so the next call overwrites it and a caller must use it
// before asking again. Entry 4 gives "Ch4" and 255 gives "New".
const char *entry_name(u8 entry) {
    static char s[16];
    if (entry == 255)
        snprintf(s, sizeof(s), "New");
    else
        snprintf(s, sizeof(s), "Ch%d", entry);
    return s;
}

TEST_F(PagePictures, Splash) {
    ASSERT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    shoot("pages_splash");
}

TEST_F(PagePictures, Monitors) {
    gui.aileron = 8;
    gui.rudder = 2;
    show(PAGEID_CHANMON);
    events(2);
    shoot("pages_chanmon");
    show(PAGEID_INPUTMON);
    events(2);
    shoot("pages_inputmon");
    show(PAGEID_BTNMON);
    gui.buttons = CHAN_ButtonMask(BUT_TRIM_LV_POS) | CHAN_ButtonMask(BUT_ENTER);
    events(1);
    gui.buttons = 0;
    shoot("pages_btnmon");
}

TEST_F(PagePictures, ScannerAndRangeTest) {
    show(PAGEID_SCANNER);
    for (int i = 0; i < 80; i++) {
        // The values run from 2 to 30: bar 4 gets 2 + 28 = 30 and bar 5 gets 2 + 6 = 8. They are
        // written straight into the page's memory, so each bar has to be marked for redraw by
        // hand.
        pagemem.u.scanner_page.channelnoise[i] = (u8)(2 + (i * 7) % 29);
        _GUI_Redraw(&gui_objs.u.scanner.bar[i].header);
    }
    shoot("pages_scanner");
    Model.tx_power = TXPOWER_100mW;
    show(PAGEID_RANGE);
    touch(&gui_objs.u.range.button.header);
    shoot("pages_range");
}

TEST_F(PagePictures, TrimsTogglesAndReorder) {
    show(PAGEID_TRIM);
    shoot("pages_trims");
    show(PAGEID_TRIMEDIT, 0);
    shoot("pages_trimedit");
    int toggle = -1;
    for (int i = 0; i < NUM_ELEMS && toggle < 0; i++)
        if (((Model.pagecfg2.elem[i].blob[2] >> 2) & 0x0F) == 2) toggle = i;
    // Ends the test when no element matched, because -1 must not reach the edit page as an element
    // number.
    ASSERT_GE(toggle, 0);
    show(PAGEID_TGLEDIT, toggle);
    shoot("pages_toggle");
    static u8 list[10];
    PAGE_ShowReorderList(list, 6, 2, 10, entry_name, nullptr);
    GUI_RefreshScreen();
    shoot("pages_reorder");
}

TEST_F(PagePictures, UtilityPages) {
    DEBUGLOG_Reset();
    tfp_printf("First line\nSecond line\n");
    show(PAGEID_DEBUGLOG);
    shoot("pages_debuglog");
    show(PAGEID_LANGUAGE);
    shoot("pages_language");
    show(PAGEID_DATALOG);
    shoot("pages_datalog");
    show(PAGEID_USB);
    shoot("pages_usb");
}

}  // namespace
