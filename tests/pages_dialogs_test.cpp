// The system dialogs over the running pages: safety holding the radio until
// the controls are safe, the binding countdown, warnings that never cover
// another dialog, the standard-mixer reset and the permanent-timer reset.
#include <gtest/gtest.h>

#include <string>

#include "config/layout.h"
#include "config/model.h"
#include "inputs.h"
#include "pages_env.h"
#include "support/golden.h"

namespace {

guiDialog_t *const dlg = &gui_objs.dialog;

class Dialogs : public ::testing::Test {
   protected:
    pagesenv::Env env;
    void SetUp() override {
        env.start();
        Model.fixed_id = 4242;  // no bind at start: only what a test asks for
        memset(Model.safety, 0, sizeof(Model.safety));
    }
    void TearDown() override { env.stop(); }

    static std::string text() {
        const char *t =
            dlg->string_cb ? dlg->string_cb(&dlg->header, dlg->cbData) : (const char *)dlg->cbData;
        return t ? t : "";
    }
    static int lines(const std::string &s) { return (int)std::count(s.begin(), s.end(), '\n'); }
    // The protocol manager's 100 ms dialog check, with the mixer run before it.
    static void check_dialogs(int times = 1) {
        for (int i = 0; i < times; i++) {
            EMU_ClockAdvance(100);
            MIXER_CalcChannels();
            PROTOCOL_CheckDialogs();
        }
    }
    static void touch_button(guiButton_t *b) {
        pagesenv::Env::touch(b->header.box.x + 4, b->header.box.y + 4, 50);
    }
    static std::string source_name(int src) {
        char name[32];
        return INPUT_SourceName(name, (unsigned)src);
    }
};

TEST_F(Dialogs, SafetyHoldsTheRadioUntilTheThrottleIsLow) {
    Model.safety[0] = SAFE_MIN;  // the protocol's throttle channel
    gui.elevator = 10;           // mode 2: the left stick's vertical axis drives the throttle
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    check_dialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Safety");
    int k = PROTOCOL_MapChannel(INP_THROTTLE, NUM_TX_INPUTS + 2);
    EXPECT_EQ(text(), source_name(k + 1) + " is 100%, safe value = -100%\n");
    GUI_RefreshScreen();
    EXPECT_TRUE(golden::matches("pages_safety_dialog"));

    // Held: the dialog stays, the radio waits, page changes are refused.
    check_dialogs(20);
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    PAGE_PushByID(PAGEID_MENU, 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);

    // Throttle low: the dialog closes by itself and the radio starts.
    gui.elevator = 0;
    check_dialogs();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    check_dialogs(10);
    EXPECT_FALSE(PAGE_DialogVisible());
}

TEST_F(Dialogs, SafetyListsFiveAtATimeAndOkAcknowledgesThem) {
    for (int src = 1; src <= 7; src++) Model.safety[src] = SAFE_MAX;  // sticks centred: all unsafe
    gui.elevator = 5;
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    check_dialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    std::string first = text();
    EXPECT_EQ(lines(first), 5);
    EXPECT_EQ(first.rfind(source_name(1) + " is ", 0), 0u) << first;
    EXPECT_NE(first.find("safe value = 100%"), std::string::npos);
    EXPECT_EQ(first.find(source_name(6) + " is "), std::string::npos);

    env.tap(BUT_ENTER);  // Ok
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    check_dialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    std::string second = text();
    EXPECT_EQ(lines(second), 2);
    EXPECT_EQ(second.rfind(source_name(6) + " is ", 0), 0u) << second;

    env.tap(BUT_ENTER);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    // Acknowledged entries are enforced again at the next start.
    PROTOCOL_DeInit();
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    check_dialogs();
    EXPECT_EQ(lines(text()), 5);
}

TEST_F(Dialogs, BindingCountsDownAndRedrawsOncePerSecond) {
    Model.fixed_id = 0;  // binds at every start
    PROTOCOL_Init(0);
    ASSERT_GT(PROTOCOL_Binding(), 0u);
    check_dialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Trainer");
    std::string t = text();
    EXPECT_EQ(t.rfind("Binding is in progress...\nMake sure model is on!\n", 0), 0u);
    EXPECT_NE(t.find("\n\nBinding will end in 11 seconds..."), std::string::npos) << t;
    int redraws = 0;
    for (int i = 0; i < 30; i++) {
        GUI_RefreshScreen();
        check_dialogs();
        if (OBJ_IS_DIRTY(&dlg->header)) redraws++;
    }
    EXPECT_EQ(redraws, 3);
    EXPECT_NE(text().find("Binding will end in 8 seconds..."), std::string::npos) << text();

    // Ok only closes it; binding goes on and the dialog stays closed.
    env.tap(BUT_ENTER);
    EXPECT_FALSE(PAGE_DialogVisible());
    check_dialogs(5);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_GT(PROTOCOL_Binding(), 0u);

    // A model without a name: the title says what it is.
    PROTOCOL_DeInit();
    Model.name[0] = 0;
    PROTOCOL_Init(0);
    check_dialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Binding");
    PAGE_CloseBindingDialog();
    EXPECT_FALSE(PAGE_DialogVisible());
}

TEST_F(Dialogs, WarningsNeverCoverAnotherDialog) {
    Model.fixed_id = 0;
    PROTOCOL_Init(0);
    check_dialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    PAGE_ShowLowBattDialog();
    const char *missing[5] = {"CYRF6936", nullptr, nullptr, nullptr, nullptr};
    PAGE_ShowModuleDialog(missing);
    EXPECT_STREQ(dlg->title, "Trainer");
    EXPECT_NE(text().find("Binding"), std::string::npos);
    PAGE_CloseBindingDialog();

    PAGE_ShowLowBattDialog();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Low Battery");
    EXPECT_EQ(
        text(),
        "Critical battery level detected.\nSettings have been saved.\nAny future configuration settings\n"
        "will NOT be saved.\n\nChange batteries now!");
    GUI_RefreshScreen();
    EXPECT_TRUE(golden::matches("pages_lowbatt_dialog"));
    env.tap(BUT_ENTER);
    EXPECT_FALSE(PAGE_DialogVisible());

    const char *two[5] = {"CYRF6936", nullptr, "CC2500", nullptr, nullptr};
    PAGE_ShowModuleDialog(two);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Module Error");
    EXPECT_EQ(text(), "Missing Modules:\nCYRF6936\nCC2500\n");
    GUI_RefreshScreen();
    EXPECT_TRUE(golden::matches("pages_module_dialog"));
    // A second warning waits for the first to be answered.
    PAGE_ShowWarning("Other", "text");
    EXPECT_STREQ(dlg->title, "Module Error");
    env.tap(BUT_EXIT);
    EXPECT_FALSE(PAGE_DialogVisible());
}

TEST_F(Dialogs, SafetyAndBindingLeaveAnOpenWarningAlone) {
    PAGE_ShowLowBattDialog();
    const std::string warning = text();
    // Binding starts and ends while the warning is up.
    Model.fixed_id = 0;
    PROTOCOL_Init(0);
    check_dialogs(5);
    EXPECT_STREQ(dlg->title, "Low Battery");
    EXPECT_EQ(text(), warning);
    PAGE_CloseBindingDialog();
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(text(), warning);
    env.tap(BUT_ENTER);
    PROTOCOL_DeInit();

    // The safety check waits for the warning, and the safe controls do not close it.
    Model.fixed_id = 4242;
    Model.safety[0] = SAFE_MIN;
    gui.elevator = 10;
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    PAGE_ShowWarning("Note", "Read me");
    check_dialogs(3);
    EXPECT_STREQ(dlg->title, "Note");
    gui.elevator = 0;
    check_dialogs(3);
    EXPECT_STREQ(dlg->title, "Note");
    EXPECT_EQ(text(), "Read me");
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    env.tap(BUT_ENTER);
    check_dialogs(2);  // the safety dialog opens and, the throttle being low, closes and starts
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
}

TEST_F(Dialogs, StandardMixerResetAsksFirst) {
    const struct Model before = Model;
    PAGE_ChangeByID(PAGEID_MENU, 0);
    guiObject_t *title = &gui_objs.page.title.header;
    PAGE_ShowInvalidStandardMixerDialog(title);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Standard Mixer");
    EXPECT_EQ(text(), "Model needs to be reset\nin order to switch to the standard mixer");
    touch_button(&dlg->but2);  // Cancel
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    EXPECT_TRUE(OBJ_IS_USED(&gui_objs.page.exitico.header));

    // What Ok must give: no mixers, default limits, the standard heli template.
    memset(Model.mixers, 0, sizeof(Model.mixers));
    for (auto &l : Model.limits) MIXER_SetDefaultLimit(&l);
    ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    const struct Model expected = Model;
    Model = before;

    PAGE_ShowInvalidStandardMixerDialog(nullptr);
    touch_button(&dlg->but1);  // Ok
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(memcmp(Model.mixers, expected.mixers, sizeof(Model.mixers)), 0);
    EXPECT_EQ(memcmp(Model.limits, expected.limits, sizeof(Model.limits)), 0);
    EXPECT_EQ(Model.mixer_mode, expected.mixer_mode);
    EXPECT_FALSE(OBJ_IS_USED(&gui_objs.page.exitico.header));  // the header is gone
}

TEST_F(Dialogs, PermanentTimerResetShowsTheNumberFromOne) {
    Model.timer[1].type = TIMER_PERMANENT;
    Model.timer[1].val = 123456;
    TIMER_Init();
    ASSERT_EQ(TIMER_GetValue(1), 123456);
    PAGE_ShowResetPermTimerDialog(nullptr, 1);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(dlg->title, "Reset Permanent Timer?");
    EXPECT_EQ(text(), "Do you really want\nto reset the\n permanent timer 2?");
    env.tap(BUT_ENTER);  // Cancel is selected
    EXPECT_EQ(Model.timer[1].val, 123456u);
    PAGE_ShowResetPermTimerDialog(nullptr, 1);
    touch_button(&dlg->but1);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.timer[1].val, 0u);
    EXPECT_EQ(TIMER_GetValue(1), 0);
}

}  // namespace
