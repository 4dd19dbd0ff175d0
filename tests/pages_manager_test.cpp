// The page manager on the shipped data: the page stack and its limit, Exit
// released and held, refused changes, quick pages in both mixer modes, the
// menus and their remembered positions, the telemetry notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages_env.h"

namespace {

class PageManager : public ::testing::Test {
   protected:
    pagesenv::Env env;
    void SetUp() override { env.start(); }
    void TearDown() override { env.stop(); }

    static std::string button_text(guiButton_t *b) {
        return b->strCallback ? b->strCallback(&b->header, b->cb_data) : "";
    }
    // Every entry of the current menu, by scrolling each into view.
    static std::vector<std::string> menu_entries() {
        std::vector<std::string> names;
        guiScrollable_t *s = &gui_objs.u.menu.scrollable;
        for (int r = 0; r < s->item_count; r++) {
            guiObject_t *obj = GUI_ShowScrollableRowCol(s, r, 0);
            names.push_back(obj ? button_text((guiButton_t *)obj) : "?");
        }
        return names;
    }
};

TEST_F(PageManager, StackPushPopAndItsLimit) {
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    const PageID path[5] = {PAGEID_MENU, PAGEID_TXMENU, PAGEID_CHANMON, PAGEID_MODELMNU, PAGEID_MAINCFG};
    for (int i = 0; i < 5; i++) {
        PAGE_PushByID(path[i], 0);
        EXPECT_EQ(PAGE_GetID(), path[i]);
        EXPECT_EQ(PAGE_GetCurrentID(), path[i]);
        EXPECT_EQ(PAGE_GetStackDepth(), i + 1);
    }
    CONSOLE_CaptureBegin();
    PAGE_PushByID(PAGEID_TIMER, 0);
    std::string console = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_NE(console.find("ERROR: Page stack limit(6) exceeded\n"), std::string::npos) << console;
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    EXPECT_EQ(PAGE_GetStackDepth(), 5);

    // A direct change leaves the stack alone; a pop goes below the stack top.
    PAGE_ChangeByID(PAGEID_TIMER, 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_EQ(PAGE_GetCurrentID(), PAGEID_MAINCFG);
    PAGE_Pop();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    for (int i = 3; i > 0; i--) {
        PAGE_Pop();
        EXPECT_EQ(PAGE_GetID(), path[i - 1]);
    }
    PAGE_Pop();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(PAGE_GetStackDepth(), 0);
    PAGE_Pop();  // from the root stays at the root
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(PAGE_GetStackDepth(), 0);
}

TEST_F(PageManager, ExitReleasedPopsOneHeldEmptiesTheStack) {
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_PushByID(PAGEID_TXMENU, 0);
    PAGE_PushByID(PAGEID_CHANMON, 0);
    env.tap(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXMENU);
    env.hold(BUT_EXIT, 800);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(PAGE_GetStackDepth(), 0);
    // The release of the long press does not act on the main page either.
    PAGE_PushByID(PAGEID_MENU, 0);
    env.tap(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(PageManager, NoChangeWhileADialogOrTheLockIsUp) {
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_ShowWarning("Test", "A message");
    ASSERT_TRUE(PAGE_DialogVisible());
    PAGE_PushByID(PAGEID_TXMENU, 0);
    PAGE_ChangeByID(PAGEID_TIMER, 0);
    PAGE_Pop();
    env.hold(BUT_EXIT, 800);  // the dialog takes Exit and closes
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(PAGE_GetStackDepth(), 1);

    PAGE_SetModal(1);
    PAGE_PushByID(PAGEID_TXMENU, 0);
    PAGE_Pop();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(PAGE_GetStackDepth(), 1);
    EXPECT_EQ(PAGE_SetModal(0), 1);
    PAGE_Pop();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(PageManager, QuickPageRingSkipsEmptyAndUnofferedEntries) {
    struct Case {
        int model;  // the trainer uses the advanced mixer, the heli the standard one
        u8 q[4];
        std::vector<int> right, left;  // pages reached from the main page
    };
    // The pages used select nothing on entry, so Left and Right are free for the ring.
    const Case cases[] = {
        {1, {23, 0, 0, 30}, {23, 30, 0, 23}, {30, 23, 0, 30}},
        // Reverse (11) is offered only by the standard mixer, Mixer (10) only by the advanced one.
        {1, {11, 26, 0, 9}, {26, 9, 0, 26}, {9, 26, 0, 9}},
        {2, {11, 10, 0, 9}, {11, 9, 0, 11}, {9, 11, 0, 9}},
        // The welcome page and pages outside the menus never take part.
        {1, {PAGEID_SPLASH, PAGEID_EDITCURVE, 0, 30}, {30, 0, 30}, {30, 0}},
    };
    for (const Case &c : cases) {
        CONFIG_ReadModel(c.model);
        ASSERT_EQ(Model.mixer_mode, c.model == 1 ? MIXER_ADVANCED : MIXER_STANDARD);
        memcpy(Model.pagecfg2.quickpage, c.q, 4);
        for (int dir : {1, -1}) {
            PAGE_ChangeByID(PAGEID_MAIN, 0);
            for (int want : dir > 0 ? c.right : c.left) {
                env.tap(dir > 0 ? BUT_RIGHT : BUT_LEFT);
                EXPECT_EQ(PAGE_GetID(), want)
                    << "model " << c.model << " first entry " << int(c.q[0]) << " dir " << dir;
            }
        }
        EXPECT_EQ(PAGE_GetStackDepth(), 0);
    }
    EXPECT_FALSE(PAGE_IsValidQuickPage(PAGEID_MAIN));
    EXPECT_FALSE(PAGE_IsValidQuickPage(PAGEID_SPLASH));
    EXPECT_FALSE(PAGE_IsValidQuickPage(PAGEID_LAST));
    EXPECT_FALSE(PAGE_IsValidQuickPage(-1));

    // A quick page with a widget selected keeps Left and Right for it.
    CONFIG_ReadModel(1);
    memcpy(Model.pagecfg2.quickpage, (const u8[4]){22, 0, 0, 30}, 4);
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    env.tap(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_TIMER);
    if (!GUI_GetSelected()) GUI_Select1stSelectableObj();
    ASSERT_NE(GUI_GetSelected(), nullptr);
    env.tap(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);

    // No quick page at all: Right on the main page is the mixer's (trims), not a change.
    memset(Model.pagecfg2.quickpage, 0, 4);
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    env.tap(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(PageManager, MenusListTheirPagesInBothMixerModes) {
    Model.mixer_mode = MIXER_ADVANCED;
    PAGE_PushByID(PAGEID_MENU, 0);
    EXPECT_EQ(menu_entries(),
              (std::vector<std::string>{"Model menu", "Transmitter menu", "USB", "Debuglog"}));
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    EXPECT_EQ(menu_entries(), (std::vector<std::string>{"Model setup", "Mixer", "Timers", "Telemetry config",
                                                        "Trims", "Datalog", "Main page config"}));
    PAGE_Pop();
    PAGE_PushByID(PAGEID_TXMENU, 0);
    EXPECT_EQ(menu_entries(),
              (std::vector<std::string>{"Transmitter config", "Channel monitor", "Telemetry monitor",
                                        "Range Test", "Input monitor", "Button monitor", "Scanner"}));
    PAGE_Pop();
    Model.mixer_mode = MIXER_STANDARD;
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    EXPECT_EQ(menu_entries(),
              (std::vector<std::string>{"Model setup", "Reverse", "D/R & Exp", "Subtrim", "Travel adjust",
                                        "Throttle curves", "Pitch curves", "Throttle hold", "Gyro sense",
                                        "Swash", "Fail-safe", "Switch assignment", "Timers",
                                        "Telemetry config", "Datalog", "Main page config"}));
    // Every page id the menus offer in either mode, plus the pages reached
    // from the main page, opens.
    for (int id = 0; id < PAGEID_LAST; id++) {
        if (!(page_group[id] & 0xF0)) continue;
        while (PAGE_GetStackDepth() > 0) PAGE_Pop();
        PAGE_PushByID(PAGEID_MENU, 0);
        PAGE_PushByID((PageID)id, 0);
        EXPECT_EQ(PAGE_GetID(), id);
        PAGE_Pop();
        EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    }
}

TEST_F(PageManager, MenuRemembersTheEntryLastUsed) {
    Model.mixer_mode = MIXER_STANDARD;
    PAGE_PushByID(PAGEID_MENU, 0);
    env.tap(BUT_ENTER);  // "Model menu"
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    for (int i = 0; i < 8; i++) env.tap(BUT_DOWN);
    env.tap(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_GYROSENSE);  // the ninth entry
    env.tap(BUT_EXIT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    // Scrolled so that the ninth entry shows, and selected.
    guiObject_t *sel = GUI_GetSelected();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(button_text((guiButton_t *)sel), "Gyro sense");
    EXPECT_GT(GUI_ScrollableCurrentRow(&gui_objs.u.menu.scrollable), 0);
    env.tap(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_GYROSENSE);
    // The main menu kept its own entry.
    env.hold(BUT_EXIT, 800);
    PAGE_PushByID(PAGEID_MENU, 0);
    EXPECT_EQ(button_text((guiButton_t *)GUI_GetSelected()), "Model menu");
}

// Before the model is saved at power-off, a running range test must give the
// model its transmit power back; the range test page stays shown.
TEST_F(PageManager, PageTestEndsARunningRangeTest) {
    Model.tx_power = TXPOWER_100mW;
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_PushByID(PAGEID_RANGE, 0);
    RANGE_test(1);
    ASSERT_EQ(Model.tx_power, TXPOWER_100uW);
    PAGE_Test();
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
    EXPECT_EQ(PAGE_GetID(), PAGEID_RANGE);
    EXPECT_EQ(PAGE_GetStackDepth(), 2);
    // Also with a dialog over the page, which a page change would not pass.
    RANGE_test(1);
    PAGE_ShowWarning("Test", "text");
    PAGE_Test();
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
    EXPECT_TRUE(PAGE_DialogVisible());
    // On any other page it does nothing.
    env.tap(BUT_ENTER);
    PAGE_Pop();
    Model.tx_power = TXPOWER_10mW;
    PAGE_Test();
    EXPECT_EQ(Model.tx_power, TXPOWER_10mW);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

TEST_F(PageManager, TelemetryNotice) {
    char str[64];
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_Load(1);
    Model.proto_opts[0] = 1;  // DEVO's telemetry option: off
    ASSERT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_OFF);
    EXPECT_EQ(PAGE_TelemStateCheck(str, sizeof(str)), 0);
    EXPECT_STREQ(str, "Telemetry is turned off");
    Model.proto_opts[0] = 0;
    ASSERT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    str[0] = 0;
    EXPECT_EQ(PAGE_TelemStateCheck(str, sizeof(str)), 1);
    EXPECT_STREQ(str, "");
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    ASSERT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
    EXPECT_EQ(PAGE_TelemStateCheck(str, sizeof(str)), 0);
    EXPECT_STREQ(str, "Telemetry is not supported");
}

}  // namespace
