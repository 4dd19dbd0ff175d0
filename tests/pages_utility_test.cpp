// The splash, USB, debug log, language and datalog pages, on the shipped
// data directory.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "page_fixture.h"
#include "support/bmp_builder.h"
#include "target/zadu12/backend.h"
#include "telemetry.h"

using namespace pagetest;

namespace {

// ---------------------------------------------------------------- splash
class SplashPage : public PageTest {};

// The delay counts tenths of a second and one event stands for one tenth. With a delay of 30 the
// first event starts the count, 29 more leave the splash up, and the next one completes the 3 s.
TEST_F(SplashPage, GivesWayAfterTheDelayOrAtATouchOrButton) {
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH) << "the shipped delay is 2.5 s";
    Transmitter.splash_delay = 0;
    PAGE_Init();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "no delay: the main page at once";

    Transmitter.splash_delay = 30;
    PAGE_Init();
    events(1);  // the first event starts the 3 s
    events(29);
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    events(1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);

    PAGE_Init();
    events(2);
    gui.mouse = 1;
    events(1);
    // Released before the next PAGE_Init, or the touch would still be there to end the splashes of
    // the button cases below.
    gui.mouse = 0;
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "a touch ends it early";

    for (int button : {BUT_RIGHT, BUT_ENTER, BUT_EXIT}) {
        PAGE_Init();
        events(1);
        tap(button);
        EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "so does a navigation button, and only that: " << button;
        // Depth 0 shows that the main page replaces the splash and is not stacked on top of it, so
        // there is no way back to the splash.
        EXPECT_EQ(PAGE_GetStackDepth(), 0);
    }
}

TEST_F(SplashPage, PictureCentredWhenItFitsAndTheVersionBelow) {
    struct splash_obj &so = gui_objs.u.splash;
    u16 w = 0, h = 0;
    ASSERT_TRUE(LCD_ImageDimensions("media/splash.bmp", &w, &h));
    ASSERT_LT(w, 470);
    EXPECT_TRUE(OBJ_IS_USED(&so.splash_image.header));
    EXPECT_EQ(so.splash_image.header.box.x, (480 - w) / 2);
    EXPECT_EQ(so.splash_image.header.box.y, (272 - h) / 2);
    // The screen's middle is at 136, so the picture ends at 136 + h / 2 and the label starts 5
    // pixels lower. A picture 100 high covers 86 to 186 and puts the label at 191.
    EXPECT_EQ(so.version.header.box.y, h / 2 + 141);
    EXPECT_EQ(label_text(&so.version), TARVIX_VERSION);

    // A picture as wide as the screen is left out; the label is still placed from its size.
    bmp::Layout pic;
    pic.w = 480;
    pic.h = 100;
    std::vector<u8> b = bmp::build(pic, [](int, int) { return (uint16_t)0x1234; });
    // The temporary stream closes at the end of this statement, so the whole picture is on disk
    // before PAGE_Init looks for it.
    std::ofstream("media/splash.bmp", std::ios::binary)
        .write((const char *)b.data(), (std::streamsize)b.size());
    PAGE_Init();
    EXPECT_FALSE(OBJ_IS_USED(&so.splash_image.header));
    EXPECT_EQ(so.version.header.box.x, 0);
    EXPECT_EQ(so.version.header.box.y, 50 + 141);
}

// A model file or tx.ini that did not load cleanly is named at the foot of
// the start screen, even without a splash delay; a clean start says nothing.
TEST_F(SplashPage, NamesADamagedFileAndItsBadLine) {
    struct splash_obj &so = gui_objs.u.splash;
    EXPECT_FALSE(OBJ_IS_USED(&so.notice[0].header));
    EXPECT_FALSE(OBJ_IS_USED(&so.notice[1].header));

    std::ofstream("models/model1.ini", std::ios::app) << "not a pair\n";
    std::ofstream("tx.ini") << "\n[touch]\nxscale\n";
    CONFIG_LoadTx();
    CONFIG_ReadModel(1);
    Transmitter.splash_delay = 0;
    PAGE_Init();
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH) << "the notice is shown for a while";
    ASSERT_TRUE(OBJ_IS_USED(&so.notice[0].header));
    const int lines =
        (int)std::count(std::istreambuf_iterator<char>(std::ifstream("models/model1.ini").rdbuf()),
                        std::istreambuf_iterator<char>(), '\n');
    EXPECT_EQ(label_text(&so.notice[0]), "models/model1.ini is damaged at line " + std::to_string(lines));
    EXPECT_EQ(label_text(&so.notice[1]), "tx.ini is damaged at line 3");
    EXPECT_EQ(so.notice[1].header.box.y + 12, 272) << "the last line at the foot";
    EXPECT_LT(so.notice[0].header.box.y, so.notice[1].header.box.y);
    // The version line stays clear of both (it once overlapped the first).
    EXPECT_LE(so.version.header.box.y + 12, so.notice[0].header.box.y);
    EXPECT_EQ(label_text(&so.version), TARVIX_VERSION);
    events(36);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);

    std::ofstream("tx.ini") << "splash_delay=0\n";
    CONFIG_LoadTx();
    CONFIG_ReadModel(2);
    PAGE_Init();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "clean files: no splash without a delay";
}

// ---------------------------------------------------------------- USB
// A back-end whose polls play the pilot's part while the page waits:
// press Enter after a few polls, release it after a few more.
int polls;
// Filled by the fifth poll, because the "On" text is there only while the page waits and the test
// gets control back after that.
std::string msg_while_on;
// Runs inside the page's own wait loop, which does not return to the test until Enter has been
// pressed and released. The script therefore hangs on the poll count: poll 5 edits the file and
// presses, poll 10 releases. Without both steps the wait would not end.
void usb_poll() {
    polls++;
    EMU_ClockAdvance(1);
    // Compared with ==, so the edit and the press happen once per reset of the counter, however
    // many polls follow.
    if (polls == 5) {
        msg_while_on = label_text(&gui_objs.u.usb.msg);
        // The host computer edits the model file meanwhile.
        std::string text;
        {
            std::ifstream in("models/model1.ini");
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        size_t at = text.find("name=");
        size_t end = text.find('\n', at);
        // Replaces from "name=" up to, but not including, the line end, so the rest of the model
        // file stays as the page saved it.
        text.replace(at, end - at, "name=FromHost");
        // The file is closed when this statement ends, before Enter goes down, so the page cannot
        // read a half-written model.
        std::ofstream("models/model1.ini", std::ios::trunc) << text;
        gui.buttons |= CHAN_ButtonMask(BUT_ENTER);
    }
    if (polls == 10) gui.buttons &= ~CHAN_ButtonMask(BUT_ENTER);
}
void nothing() {}
int no_sound() {
    return 2;
}
// Only the third entry, the poll, does any work; the others are stubs that fill the table.
const Backend usb_host = {nothing, nothing,  usb_poll, nothing, nothing,
                          nothing, no_sound, no_sound, nothing, nothing};

class UsbPage : public PageTest {
   protected:
    const Backend *saved = nullptr;
    // The base set-up runs first, still on the earlier back-end. The counter and the message are
    // globals shared by the tests, so they are cleared here for each one.
    void SetUp() override {
        PageTest::SetUp();
        saved = emu_backend;
        BACKEND_Use(&usb_host);
        polls = 0;
        msg_while_on.clear();
    }
    // The earlier back-end goes back in before the base class tears down, the reverse of the order
    // in SetUp.
    void TearDown() override {
        BACKEND_Use(saved);
        PageTest::TearDown();
    }
};

TEST_F(UsbPage, EnterHandsTheFilesToTheHostUntilEnterAgain) {
    show(PAGEID_USB);
    struct usb_obj &uo = gui_objs.u.usb;
    const std::string off_text = label_text(&uo.msg);
    EXPECT_NE(off_text.find("currently ... Off\nPress 'Ent' to turn USB Filesystem On"), std::string::npos)
        << off_text;
    EXPECT_NE(off_text.find(TARVIX_VERSION), std::string::npos);

    // Changed in memory only. If the page did not read the file again after the wait, this name
    // would still be there instead of "FromHost".
    strcpy(Model.name, "Unsaved");
    press(BUT_ENTER);
    EXPECT_EQ(polls, 0) << "a press alone does nothing";
    release(BUT_ENTER);
    EXPECT_GE(polls, 10) << "held until Enter was pressed and released again";
    EXPECT_NE(msg_while_on.find("currently ... On\nPress 'Ent' to turn USB Filesystem Off"),
              std::string::npos)
        << msg_while_on;
    EXPECT_STREQ(Model.name, "FromHost") << "the model is read again after the host had the files";
    EXPECT_EQ(label_text(&uo.msg), off_text);
    EXPECT_GT(DATALOG_Remaining(), 0) << "the data logger has its file again";

    // Left, the page no longer takes Enter.
    PAGE_Pop();
    // With the counter at zero, a single poll after the tap would show that the page left behind
    // still reacts to Enter.
    polls = 0;
    tap(BUT_ENTER);
    EXPECT_EQ(polls, 0);
}

// The headline names the directory the host computer is given, its end kept
// when the name is too long for the box.
TEST_F(UsbPage, HeadlineNamesTheSharedDataDirectory) {
    const char *saved = emu_options.data_dir;
    const struct {
        const char *dir;
        const char *shown;
    } cases[] = {
        {nullptr, "filesystem/zadu12"},
        {"data", "data"},
        {"/home/pilot/.local/share/tarvix/zadu12", ".../tarvix/zadu12"},
    };
    for (const auto &c : cases) {
        emu_options.data_dir = c.dir;
        // The directory is set before the page is shown, and the page is popped after each case,
        // so every headline is built from its own directory. The long path is cut at a slash,
        // which leaves whole directory names after the dots.
        show(PAGEID_USB);
        EXPECT_EQ(label_text(&gui_objs.u.usb.headline), c.shown);
        PAGE_Pop();
    }
    emu_options.data_dir = saved;
}

TEST_F(UsbPage, SavesTheChangedModelBeforeTheHostSeesIt) {
    show(PAGEID_USB);
    strcpy(Model.name, "Changed");
    // A host that only presses and releases Enter while the page waits.
    struct Local {
        // Holds Enter for two polls and releases it for two, over and over: polls 4 and 5 press, 6
        // and 7 release. The page finds its press and release wherever the count stands, and the
        // model file is left alone.
        static void poll() {
            static int n;
            n++;
            gui.buttons = (n % 4 < 2) ? CHAN_ButtonMask(BUT_ENTER) : 0;
        }
    };
    const Backend host = {nothing, nothing,  Local::poll, nothing, nothing,
                          nothing, no_sound, no_sound,    nothing, nothing};
    BACKEND_Use(&host);
    tap(BUT_ENTER);
    std::ifstream in("models/model1.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("name=Changed"), std::string::npos);
    // The host changed nothing, so reading the model again must bring back the name that was saved
    // just before.
    EXPECT_STREQ(Model.name, "Changed");
}

TEST_F(UsbPage, TimeLabelFollowsTheClock) {
    show(PAGEID_USB);
    const std::string t0 = label_text(&gui_objs.u.usb.time);
    const std::string d0 = label_text(&gui_objs.u.usb.date);
    // Eleven events are 1.1 s, enough for the time shown to move on by a second.
    events(11);
    EXPECT_NE(label_text(&gui_objs.u.usb.time), t0);
    EXPECT_EQ(label_text(&gui_objs.u.usb.date), d0);
}

// ---------------------------------------------------------------- debug log
class DebuglogPage : public PageTest {
   protected:
    struct debuglog_obj &dl = gui_objs.u.debuglog;
    std::string line(int n) {
        char buf[256];
        const char *s = DEBUGLOG_Line(n, buf, sizeof(buf));
        return s ? s : "<none>";
    }
};

// Each line takes 49 letters and a line end. Three lines use 150 of the 199 bytes and leave 49,
// one byte short of a fourth, and that line is then dropped whole instead of being shown cut.
TEST_F(DebuglogPage, RingKeepsTheNewestLinesThatFit) {
    DEBUGLOG_Reset();
    for (char c = 'a'; c <= 'e'; c++) tfp_printf("%s\n", std::string(49, c).c_str());
    EXPECT_EQ(line(0), std::string(49, 'e'));
    EXPECT_EQ(line(1), std::string(49, 'd'));
    EXPECT_EQ(line(2), std::string(49, 'c'));
    EXPECT_EQ(line(3), "<none>") << "a full ring holds 199 bytes: three lines of 50";

    show(PAGEID_DEBUGLOG);
    EXPECT_EQ(label_text(&dl.line[0]), "0:" + std::string(49, 'e'));
    EXPECT_EQ(label_text(&dl.line[2]), "2:" + std::string(49, 'c'));
    EXPECT_EQ(label_text(&dl.line[3]), "");

    // A new line moves the others down at the next event.
    DEBUGLOG_AddStr("fresh");
    // Called directly so that the dirty mark can be checked before GUI_RefreshScreen clears it.
    // After that refresh, a mark could come only from the second PAGE_Event.
    PAGE_Event();
    EXPECT_TRUE(OBJ_IS_DIRTY(&dl.line[0].header));
    EXPECT_EQ(label_text(&dl.line[0]), "0:fresh");
    EXPECT_EQ(label_text(&dl.line[1]), "1:" + std::string(49, 'e'));
    GUI_RefreshScreen();
    PAGE_Event();
    EXPECT_FALSE(OBJ_IS_DIRTY(&dl.line[0].header)) << "nothing new, nothing redrawn: " << line(0);
}

TEST_F(DebuglogPage, EmptyAndOverlongLines) {
    DEBUGLOG_Reset();
    show(PAGEID_DEBUGLOG);
    for (int r = 0; r < 12; r++) EXPECT_EQ(label_text(&dl.line[r]), "") << r;
    EXPECT_EQ(line(0), "<none>");

    // A line longer than the ring keeps its newest characters; the ring goes on working.
    std::string big;
    // 450 characters are more than twice what the ring holds, so writing wraps around more than
    // once.
    for (int i = 0; i < 450; i++) big += (char)('A' + i % 26);
    for (char c : big) DEBUGLOG_Putc(c);
    EXPECT_EQ(line(0), big.substr(big.size() - 199));
    DEBUGLOG_Putc('\n');
    tfp_printf("next\n");
    EXPECT_EQ(line(0), "next");
    EXPECT_EQ(line(1), "<none>") << "the long line was the oldest and made room";
}

// ---------------------------------------------------------------- language
class LanguagePage : public PageTest {
   protected:
    struct lang_obj &lo = gui_objs.u.lang;
    // Collects the labels in use from top to bottom. Blank filler rows are in use too and appear
    // as empty strings.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (auto &l : lo.label)
            if (OBJ_IS_USED(&l.header)) out.push_back(label_text(&l));
        return out;
    }
    // Looks only at the nine labels on screen and gives -1 when the name is not among them, so
    // check the result before using it as an index.
    int row_of(const std::string &name) {
        for (int i = 0; i < 9; i++)
            if (OBJ_IS_USED(&lo.label[i].header) && label_text(&lo.label[i]) == name) return i;
        return -1;
    }
};

TEST_F(LanguagePage, ChoosingALanguageChangesTheTexts) {
    // Shown first so that the language page has a page to return to after a choice.
    show(PAGEID_TXMENU);
    show(PAGEID_LANGUAGE);
    EXPECT_EQ(label_text(&gui_objs.page.title), "Select Language");
    EXPECT_EQ(lo.scrollable.item_count, 9) << "at least nine rows";
    // The shipped files, in the order of their file names.
    EXPECT_EQ(rows(), (std::vector<std::string>{"English", "Deutsch", "Español", "Français", "Русский", "",
                                                "", "", ""}));
    EXPECT_EQ(GUI_GetSelected(), &lo.label[0].header) << "the current language";
    EXPECT_EQ(lo.label[5].pressCallback, nullptr) << "empty rows are inert";

    touch(&lo.label[1].header);
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXMENU) << "back one page";
    EXPECT_STREQ(_tr("Main page"), "Hauptseite");
    EXPECT_STREQ(_tr("Touch to Lock"), "Berühren zum Sperren");
    EXPECT_STREQ(_tr("USB Filesystem is currently "), "USB-Dateisystem ist zurzeit ");
    EXPECT_STREQ(PAGE_GetName(PAGEID_CHANMON), _tr("Channel monitor"));
    // The check above would also pass if neither text were translated; this one proves that the
    // page name really changed.
    EXPECT_STRNE(PAGE_GetName(PAGEID_CHANMON), "Channel monitor");

    show(PAGEID_LANGUAGE);
    EXPECT_EQ(GUI_GetSelected(), &lo.label[1].header);
    // Goes back to English, which also shows that the built-in texts return when no language file
    // is in use.
    touch(&lo.label[0].header);
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_STREQ(_tr("Main page"), "Main page");
}

TEST_F(LanguagePage, NamesComeFromTheFirstLineOfEachFile) {
    // The file starts with a byte order mark and its first line ends in CR LF. Neither may show up
    // in the name, which is expected as plain "Espanol".
    std::ofstream("language/lang.es") << "\xEF\xBB\xBF"
                                         "Espanol\r\n:Main page\nPagina\n";
    // The first line is already a text entry, marked by its colon, so the file has no name and is
    // listed as "Unknown". The empty file below ends up the same way.
    std::ofstream("language/LANG.xx") << ":Main page\nX\n";
    std::ofstream("language/lang.zz");
    std::ofstream("language/notalang") << "Nope\n";
    show(PAGEID_LANGUAGE);
    // Listed in the order of the file names, whatever order the host's
    // directory keeps them in, so a language keeps its number.
    std::vector<std::string> got = rows();
    got.resize(8);
    // Capitals sort before small letters, so LANG.xx comes ahead of lang.de and takes number 1.
    // The file notalang lacks the "lang." start and is not listed.
    EXPECT_EQ(got, (std::vector<std::string>{"English", "Unknown", "Deutsch", "Espanol", "Français",
                                             "Русский", "Unknown", ""}));

    // Each row loads the file it names.
    int es = row_of("Espanol");
    ASSERT_GE(es, 0);
    touch(&lo.label[es].header);
    EXPECT_STREQ(_tr("Main page"), "Pagina");
}

// ---------------------------------------------------------------- datalog
class DatalogPage : public PageTest {
   protected:
    struct datalog_obj &dlo = gui_objs.u.datalog;
};

TEST_F(DatalogPage, ListHasTheTelemetryItemsOfTheFamilyOnly) {
    struct Case {
        int family, rows;
    } cases[] = {{TELEM_DEVO, 9 + 35}, {TELEM_FRSKY, 23 + 35}};
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.family);
        // The page is entered again after each change of family, because the number of rows
        // depends on the telemetry type.
        PAGE_ChangeByID(PAGEID_DATALOG, 0);
        EXPECT_EQ(dlo.scrollable.item_count, c.rows);
        int n = TELEMETRY_GetNumTelemSrc();
        // Row n + 4 is the first input; its second column is the channel of that row.
        GUI_ShowScrollableRowOffset(&dlo.scrollable, (n + 4) << 8);
        char name[64];
        EXPECT_EQ(label_text(&dlo.source[0][0]), DATALOG_Source(name, DLOG_INPUTS)) << c.family;
        EXPECT_EQ(label_text(&dlo.source[1][0]), DATALOG_Source(name, DLOG_CHANNELS + n + 4));
        EXPECT_EQ((intptr_t)dlo.checkbox[0][0].cb_data, DLOG_INPUTS);
        // The last row: only the last input is left in the first column.
        GUI_ShowScrollableRowOffset(&dlo.scrollable, (c.rows - 1) << 8);
        // Scrolled to the end, the list has its last row at the bottom of the screen, so the label
        // index is the number of visible rows less one.
        int last = GUI_ScrollableVisibleRows(&dlo.scrollable) - 1;
        EXPECT_EQ((intptr_t)dlo.checkbox[0][last].cb_data, DLOG_CHANNELS - 1);
    }
    TELEMETRY_SetType(TELEM_DEVO);
}

TEST_F(DatalogPage, ChoosingItemsIsLockedWhileLogging) {
    show(PAGEID_DATALOG);
    GUI_ShowScrollableRowOffset(&dlo.scrollable, 0);  // the page remembers where it was left
    memset(Model.datalog.source, 0, sizeof(Model.datalog.source));
    touch(&dlo.checkbox[0][1].header);  // Timer2
    // Each source has one bit, eight to a byte. Timer2 is source 1, so it sets bit 1 of byte 0,
    // which is 0x02.
    EXPECT_EQ(Model.datalog.source[0], 0x02);
    EXPECT_EQ(memcmp(&dlo.checkbox[0][1].desc, &Display.font[SMALLBOXNEG_FONT], sizeof(LabelDesc)), 0);
    touch(&dlo.checkbox[1][0].header);  // Ch1
    EXPECT_TRUE((Model.datalog.source[DLOG_CHANNELS / 8] >> (DLOG_CHANNELS % 8)) & 1);
    touch(&dlo.checkbox[0][1].header);
    EXPECT_EQ(Model.datalog.source[0], 0x00);
    EXPECT_EQ(memcmp(&dlo.checkbox[0][1].desc, &Display.font[SMALLBOX_FONT], sizeof(LabelDesc)), 0);

    touch(&dlo.all.header);
    for (u8 b : Model.datalog.source) EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(memcmp(&dlo.checkbox[1][3].desc, &Display.font[SMALLBOXNEG_FONT], sizeof(LabelDesc)), 0);
    touch(&dlo.none.header);
    for (u8 b : Model.datalog.source) EXPECT_EQ(b, 0x00);

    // GEAR0 is on with the gear switch in its first position: logging is active.
    Model.datalog.enable = INP_GEAR0;
    // The switch counts as on only after the mixer has worked out its inputs. The assertion below
    // makes sure that logging is active, or the lock would not be tested at all.
    MIXER_CalcChannels();
    ASSERT_TRUE(MIXER_SourceAsBoolean(Model.datalog.enable));
    touch(&dlo.all.header);
    touch(&dlo.checkbox[0][0].header);
    for (u8 b : Model.datalog.source) EXPECT_EQ(b, 0x00) << "nothing changes while logging";
}

TEST_F(DatalogPage, SettingsSelectorsAndFreeSpace) {
    show(PAGEID_DATALOG);
    EXPECT_EQ(select_text(&dlo.enable), "None");
    step(&dlo.enable, 1);
    EXPECT_EQ(Model.datalog.enable, 1);
    EXPECT_EQ(select_text(&dlo.enable), "AIL");
    // Moving an input while the selector is selected takes that input.
    GUI_SetSelected(&dlo.enable.header);
    GUI_HandleInput(INP_GEAR0, 10000);
    EXPECT_EQ(Model.datalog.enable, INP_GEAR0);

    EXPECT_EQ(select_text(&dlo.rate), DATALOG_RateString(DLOG_RATE_1SEC));
    for (int i = 0; i < 6; i++) step(&dlo.rate, 1);
    EXPECT_EQ(Model.datalog.rate, DLOG_RATE_1MIN);
    EXPECT_EQ(select_text(&dlo.rate), DATALOG_RateString(DLOG_RATE_1MIN));

    const int full = DATALOG_Remaining();
    ASSERT_GT(full, 0);
    EXPECT_EQ(label_text(&dlo.remaining), std::to_string(full) + " bytes left");
    // Log a few records: the free space shown follows within five seconds.
    Model.datalog.rate = DLOG_RATE_1SEC;
    Model.datalog.source[0] = 0x01;
    // The order matters: the mixer must see the switch before DATALOG_UpdateState decides whether
    // logging is on. The enable source is still GEAR0 from the step above.
    MIXER_CalcChannels();
    DATALOG_UpdateState();
    // 80 events are 8 s, which at one record a second is enough to use up some space.
    for (int t = 0; t < 80; t++) {
        events(1);
        DATALOG_Update();
    }
    // Logging stops first, so the free space no longer changes while the label catches up. The 51
    // events then make 5.1 s, just past the five-second check.
    Model.datalog.enable = 0;
    events(51);
    const int left = DATALOG_Remaining();
    ASSERT_LT(left, full);
    EXPECT_EQ(label_text(&dlo.remaining), std::to_string(left) + " bytes left")
        << "checked again five seconds after each change";
    touch(&dlo.reset.header);
    EXPECT_EQ(DATALOG_Remaining(), full);
    // Read straight after the touch, so a reset has to update the label at once and not at the
    // next five-second check.
    EXPECT_EQ(label_text(&dlo.remaining), std::to_string(full) + " bytes left");
}

}  // namespace
