// The model setup pages, driven in-process through real touches and button
// scans on a scratch copy of the shipped data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "buttons.h"
#include "config/display.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"
#include "gui/gui.h"
#include "pages/480x272x16/model_pages.h"
#include "pages/480x272x16/pages.h"
#include "inputs.h"
#include "mixer.h"
#include "protocol/protocol.h"
#include "screen/480x272x16/lcd.h"
#include "support/scratch_dir.h"
#include "support/widget_text.h"
#include "target.h"

namespace fs = std::filesystem;

namespace {
class ModelPages : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-modelpages", true));
        CONSOLE_CaptureBegin();
        CONFIG_SaveFailuresReset();
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        BUTTON_Reset();
        gui.buttons = 0;
        CONFIG_LoadTx();
        SPI_ProtoInit();
        CONFIG_ReadDisplay();
        CONFIG_ReadModel(CONFIG_GetCurrentModel());
        GUI_HandleButtons(1);
        PAGE_Init();
        PAGE_PushByID(PAGEID_MODEL, 0);
    }
    void TearDown() override {
        EMU_FsFailWrites(0);
        CONFIG_SaveFailuresReset();
        GUI_TouchRelease();
        PAGE_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        PROTOCOL_DeInit();
        CONSOLE_CaptureEnd();
        scratch_.leave();
    }

    static std::string Read(const std::string &path) { return scratch::slurp(path); }
    static void Write(const std::string &path, const std::string &text) { scratch::write(path, text); }

    // The topmost object whose box starts at (x, y).
    static guiObject_t *At(int x, int y) {
        guiObject_t *found = nullptr;
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next) {
            if (o->box.x == x && o->box.y == y && o->Type != Scrollable) found = o;
            if (o->Type != Scrollable) continue;
            for (guiObject_t *r = ((guiScrollable_t *)o)->head; r; r = r->next)
                if (r->box.x == x && r->box.y == y) found = r;
        }
        return found;
    }
    // The text a widget shows.
    static std::string Text(guiObject_t *o) {
        if (!o) return "<none>";
        switch (o->Type) {
            case TextSelect:
                return widget_text::select_text((guiTextSelect_t *)o);
            case Button:
                return widget_text::button_text((guiButton_t *)o);
            case Label:
                return widget_text::label_text((guiLabel_t *)o);
            default:
                return "<?>";
        }
    }
    static std::string TextAt(int x, int y) { return Text(At(x, y)); }
    // Row r of the list page (the labels at x 88 below the header).
    static std::string Row(int r) { return TextAt(88, 40 + 24 * r); }
    static void Tap(int x, int y) {
        struct touch t = {(u16)x, (u16)y, 0, 0};
        GUI_CheckTouch(&t, 0);
        GUI_TouchRelease();
    }
    static void LongTouch(int x, int y) {
        struct touch t = {(u16)x, (u16)y, 0, 0};
        GUI_CheckTouch(&t, 0);
        GUI_CheckTouch(&t, 1);
        GUI_TouchRelease();
    }
    // The arrows and the middle of a 96-wide selector at (216, y).
    static void Right(int y, int times = 1, int x = 216) {
        for (int i = 0; i < times; i++) Tap(x + 88, y + 8);
    }
    static void Left(int y, int times = 1, int x = 216) {
        for (int i = 0; i < times; i++) Tap(x + 4, y + 8);
    }
    static void Middle(int y, int x = 216) { Tap(x + 48, y + 8); }
    static void Key(int button) {
        gui.buttons |= CHAN_ButtonMask(button);
        BUTTON_Handler();
        EMU_ClockAdvance(20);
        gui.buttons &= ~CHAN_ButtonMask(button);
        BUTTON_Handler();
    }
    // Tap a letter key of the alphabetic keyboard.
    static void Letter(char c) {
        static const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        static const int first_x[] = {80, 96, 128};
        for (int r = 0; r < 3; r++) {
            const char *p = strchr(rows[r], toupper((unsigned char)c));
            if (p) {
                Tap(first_x[r] + 32 * (int)(p - rows[r]) + 16, 46 + 52 * r + 26);
                return;
            }
        }
        ADD_FAILURE() << "no key " << c;
    }
    static void Digit(char c) {
        static const char *rows[] = {"123", "456", "789", "0"};
        for (int r = 0; r < 4; r++) {
            const char *p = strchr(rows[r], c);
            if (p) {
                Tap(192 + 32 * (int)(p - rows[r]) + 16, 46 + 52 * r + 26);
                return;
            }
        }
    }
    static void Done() { Tap(450, 228); }
    // The open confirmation: its question, and an answer by touch.
    static std::string Question() {
        guiDialog_t *d = &gui_objs.dialog;
        return PAGE_DialogVisible() && d->string_cb ? d->string_cb(&d->header, d->cbData) : "<no dialog>";
    }
    static void Answer(bool ok) {
        const struct guiBox &b = (ok ? gui_objs.dialog.but1 : gui_objs.dialog.but2).header.box;
        Tap(b.x + b.width / 2, b.y + b.height / 2);
    }

    scratch::Cwd scratch_;
};

// ---------------------------------------------------------------- model setup page
TEST_F(ModelPages, SetupPageShowsTheLoadedModel) {
    ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(TextAt(88, 60), "File");
    EXPECT_EQ(TextAt(216, 60), "Load...");
    EXPECT_EQ(TextAt(216, 80), "Advanced");
    EXPECT_EQ(TextAt(216, 100), "Trainer");
    EXPECT_EQ(TextAt(316, 100), "Icon");
    EXPECT_EQ(TextAt(216, 120), "Airplane");
    EXPECT_EQ(TextAt(216, 144), "None");
    EXPECT_EQ(TextAt(216, 164), "DEVO");
    EXPECT_EQ(TextAt(216, 184), "7");
    EXPECT_EQ(TextAt(216, 208), "30mW");
    // The shipped trainer has a fixed ID, so it binds only when asked to.
    EXPECT_EQ(TextAt(216, 228), "210001");
    EXPECT_EQ(TextAt(316, 228), "Bind");
}

TEST_F(ModelPages, AnAirplaneOffersOnlyTheAdvancedMixerAndNoSwashPage) {
    // The mixer selector of an airplane shows no arrows: nothing to choose.
    guiObject_t *mixer = At(216, 80);
    ASSERT_TRUE(mixer && mixer->Type == TextSelect);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(mixer));
    Right(80);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_EQ(TextAt(216, 80), "Advanced");
    Middle(120);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    // As a helicopter the standard mixer is offered and the swash page opens.
    Left(120);
    EXPECT_EQ(Model.type, MODELTYPE_HELI);
    EXPECT_TRUE(GUI_IsTextSelectEnabled(mixer));
    Middle(120);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TYPECFG);
}

TEST_F(ModelPages, LeavingHelicopterDropsTheStandardMixer) {
    Left(120);  // helicopter
    Model.mixer_mode = MIXER_STANDARD;
    Right(120);  // airplane
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_EQ(TextAt(216, 80), "Advanced");
}

TEST_F(ModelPages, LongNamesAreCutToTheButton) {
    u8 old = LCD_SetFont(Display.font[DEFAULT_FONT].font);
    const u16 width = GUI_ButtonWidth(BUTTON_96x16);
    const char *cases[] = {"Trainer", "A very long model name", "WWWWWWWWWWWWWWWWWWWWWWW",
                           "Dots......................",
                           "\xc3\x9c"
                           "ber-l\xc3\xa4"
                           "nge Mod\xc3\xa9"
                           "ll long name"};
    for (const char *name : cases) {
        char buf[32];
        MODELPAGE_ShortName(buf, sizeof(buf), name, width);
        u16 w = 0, h = 0;
        LCD_GetStringDimensions((const u8 *)name, &w, &h);
        if (w <= width - 2) {
            EXPECT_STREQ(buf, name);
            continue;
        }
        std::string s = buf;
        ASSERT_GE(s.size(), 2u) << name;
        EXPECT_EQ(s.substr(s.size() - 2), "..") << name;
        EXPECT_EQ(std::string(name).rfind(s.substr(0, s.size() - 2), 0), 0u) << name << " -> " << s;
        // Never half a character.
        EXPECT_NE((u8)name[s.size() - 2] & 0xC0, 0x80) << s;
        LCD_GetStringDimensions((const u8 *)buf, &w, &h);
        EXPECT_LE(w, width - 2) << s;
        // The longest cut that fits: one more character would not.
        std::string longer = std::string(name).substr(0, s.size() - 1) + "..";
        LCD_GetStringDimensions((const u8 *)longer.c_str(), &w, &h);
        EXPECT_GT(w, width - 2) << longer;
    }
    LCD_SetFont(old);
    strlcpy(Model.name, "A very long model name", sizeof(Model.name));
    std::string shown = TextAt(216, 100);
    EXPECT_EQ(shown.substr(shown.size() - 2), "..");
}

TEST_F(ModelPages, RenameWithTheKeyboardSavesTheModel) {
    Tap(216 + 48, 108);   // the name button
    LongTouch(450, 170);  // long press on DEL clears the text
    Tap(20, 176);         // caps on
    Letter('g');
    Tap(20, 176);  // caps off
    for (char c : std::string("lider")) Letter(c);
    Done();
    EXPECT_STREQ(Model.name, "Glider");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(TextAt(216, 100), "Glider");
    EXPECT_EQ(Read("models/model1.ini").rfind("name=Glider\n", 0), 0u);
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

TEST_F(ModelPages, CancelledRenameKeepsTheName) {
    Tap(216 + 48, 108);
    Letter('x');
    Key(BUT_EXIT);
    EXPECT_STREQ(Model.name, "Trainer");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(TextAt(216, 100), "Trainer");
}

TEST_F(ModelPages, FixedIdIsTypedOnTheNumberPad) {
    Model.fixed_id = 0;
    Tap(216 + 48, 236);
    // The edit starts from the protocol's ID (none while stopped): type a new one.
    LongTouch(450, 170);
    for (char c : std::string("1234567")) Digit(c);  // the seventh digit is beyond the limit
    Done();
    EXPECT_EQ(Model.fixed_id, 123456u);
    EXPECT_EQ(TextAt(216, 228), "123456");
}

TEST_F(ModelPages, ProtocolChangeReordersChannelsAndClearsOptions) {
    Model.proto_opts[0] = 1;
    // Channel 1 carries the elevator under DEVO's order.
    ASSERT_EQ(Model.mixers[0].dest, 0);
    const u8 elevator = Model.mixers[0].src;
    Right(164, 4);  // DEVO, WK2801, WK2601, WK2401, DSM2
    ASSERT_EQ(Model.protocol, PROTOCOL_DSM2);
    EXPECT_EQ(TextAt(216, 164), "DSM2");
    int moved = 0;
    for (const struct Mixer &m : Model.mixers) {
        if (!m.src || m.src != elevator) continue;
        EXPECT_EQ(m.dest, 2);
        moved++;
    }
    EXPECT_EQ(moved, 3);
    for (s16 o : Model.proto_opts) EXPECT_EQ(o, 0);
    EXPECT_EQ(Model.num_channels, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(TextAt(216, 184), std::to_string(Model.num_channels));
    // A module that is not fitted is marked.
    Right(164, 2);  // DSMX, J6Pro
    EXPECT_EQ(TextAt(216, 164), "J6Pro");
    Transmitter.module_enable[A7105].port = 0;  // the shipped hardware has one
    Right(164);                                 // Flysky needs an A7105
    EXPECT_EQ(TextAt(216, 164), "*Flysky");
    Left(164, 9);
    EXPECT_EQ(TextAt(216, 164), "None");
}

// A standard helicopter keeps its hold switch whichever protocol is chosen,
// also after a save and a load: the hold is the throttle channel's safety
// switch and the last pitch mixer, wherever the protocol puts the throttle.
TEST_F(ModelPages, StandardHeliKeepsItsHoldSwitchOnEveryProtocol) {
    Model.type = MODELTYPE_HELI;
    ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    PAGE_RemoveAllObjects();
    PAGE_PushByID(PAGEID_MODEL, 0);
    const u8 hold_pos0 = (u8)INPUT_GetFirstSwitch(INP_HOLD1);
    auto check = [&](const char *when) {
        const u8 *order = ProtocolChannelMap[Model.protocol] ? ProtocolChannelMap[Model.protocol] : EATRG;
        int thr = 0;
        while (order[thr] != INP_THROTTLE) thr++;
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(Model.limits[c].safetysw, c == thr ? INP_HOLD1 : 0) << when << " channel " << c + 1;
        struct Mixer pitch[8];
        const int n = MIXER_GetMixers(14, pitch, 8);  // virtual channel 3
        ASSERT_EQ(n, 4) << when;
        EXPECT_EQ(pitch[3].sw, 0x80 | hold_pos0) << when;
        EXPECT_EQ(pitch[1].sw, INP_FMOD1) << when;
    };
    for (int p = PROTOCOL_DEVO + 1; p < PROTOCOL_COUNT; p++) {
        Right(164);
        ASSERT_EQ(Model.protocol, p);
        SCOPED_TRACE(ProtocolNames[p]);
        check("chosen");
        ASSERT_EQ(CONFIG_WriteModel(1), 1);
        CONFIG_ReadModel(1);
        check("loaded");
    }
}

// The ranges of the current protocol's options, read from its table: a
// name, its value texts, an empty entry; numbers when the first two values
// are whole numbers, not both 0, with at most a third (non-zero) one.
struct OptionSpan {
    std::string name;
    int lo, hi;
};
std::vector<OptionSpan> OptionSpans() {
    auto whole = [](const char *t, int *v) {
        char *end = nullptr;
        const long n = strtol(t, &end, 10);
        *v = (int)n;
        return *t && *end == '\0';
    };
    std::vector<OptionSpan> spans;
    const char *const *o = PROTOCOL_GetOptions();
    while (o && *o && spans.size() < NUM_PROTO_OPTS) {
        int n = 0;
        while (o[1 + n]) n++;
        int a = 0, b = 0, c = 0;
        const bool numbers = n >= 2 && whole(o[1], &a) && whole(o[2], &b) && (a || b) &&
                             (n == 2 || (n == 3 && whole(o[3], &c) && c));
        spans.push_back(numbers ? OptionSpan{o[0], a, b} : OptionSpan{o[0], 0, n - 1});
        o += n + 2;
    }
    return spans;
}

// Stepping from USBHID to TESTRF and saving gave "RF Channel=0" and
// "Rate(ms)=0", outside the table's 1..85 and 5..50.
TEST_F(ModelPages, ProtocolChangeSavesOptionsInsideTheirRanges) {
    MODELPAGE_ChangeProtocol(PROTOCOL_USBHID);
    Right(164);
    ASSERT_EQ(Model.protocol, PROTOCOL_TESTRF);
    CONFIG_SaveModelIfNeeded();
    const std::string saved = Read("models/model1.ini");
    EXPECT_NE(saved.find("[protocol_opts]\nRadio=CYRF6936\nTx Power=0\nRF Channel=1\nRate(ms)=5\n"),
              std::string::npos)
        << saved;
}

// After a change from any protocol to any other every option is inside its
// range, and the model saved then starts without a single repair.
TEST_F(ModelPages, EveryProtocolChangeLeavesTheOptionsInRange) {
    for (int to = PROTOCOL_NONE; to < PROTOCOL_COUNT; to++) {
        SCOPED_TRACE(ProtocolNames[to]);
        for (int from = PROTOCOL_NONE; from < PROTOCOL_COUNT; from++) {
            if (from == to) continue;
            MODELPAGE_ChangeProtocol(from);
            // The old protocol's options at the top of their ranges.
            const std::vector<OptionSpan> old = OptionSpans();
            for (size_t k = 0; k < old.size(); k++) Model.proto_opts[k] = (s16)old[k].hi;
            MODELPAGE_ChangeProtocol(to);
            ASSERT_EQ(Model.protocol, to);
            const std::vector<OptionSpan> spans = OptionSpans();
            for (size_t k = 0; k < spans.size(); k++) {
                EXPECT_GE(Model.proto_opts[k], spans[k].lo)
                    << "from " << ProtocolNames[from] << ": " << spans[k].name;
                EXPECT_LE(Model.proto_opts[k], spans[k].hi)
                    << "from " << ProtocolNames[from] << ": " << spans[k].name;
            }
            for (size_t k = spans.size(); k < NUM_PROTO_OPTS; k++) EXPECT_EQ(Model.proto_opts[k], 0);
        }
        s16 saved[NUM_PROTO_OPTS];
        memcpy(saved, Model.proto_opts, sizeof(saved));
        ASSERT_EQ(CONFIG_WriteModel(1), 1);
        CONFIG_ReadModel(1);
        ASSERT_EQ(Model.protocol, to);
        PROTOCOL_Init(1);
        PROTOCOL_GetOptions();
        PROTOCOL_DeInit();
        // iNAV draws its link address into two zero options at start (the
        // model keeps it); that fills, it does not repair.
        if (to != PROTOCOL_INAV) {
            EXPECT_EQ(memcmp(saved, Model.proto_opts, sizeof(saved)), 0);
        }
    }
}

TEST_F(ModelPages, PowerIsFixedWithoutAnAmplifierAndComesBackWithOne) {
    Right(208, 1);  // 30mW to 100mW
    ASSERT_EQ(Model.tx_power, TXPOWER_100mW);
    Left(164);  // no protocol: no amplifier
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
    EXPECT_EQ(TextAt(216, 208), "Default");
    Right(208);
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
    Right(164);  // DEVO again: the power chosen before
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
    EXPECT_EQ(TextAt(216, 208), "100mW");
}

TEST_F(ModelPages, BindButtonBindsOrRestartsByProtocol) {
    memset(Model.safety, 0, sizeof(Model.safety));  // no throttle check holding the start
    PROTOCOL_DeInit();
    Model.fixed_id = 0;
    EXPECT_EQ(TextAt(316, 228), "Re-Init");
    Tap(316 + 32, 236);  // Re-Init: DEVO binds by itself without a fixed ID
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    Model.fixed_id = 4321;
    EXPECT_EQ(TextAt(316, 228), "Bind");
    EXPECT_EQ(TextAt(216, 228), "4321");
    Tap(316 + 32, 236);
    EXPECT_TRUE(proto_state & PROTOSTATE_BINDING);
}

TEST_F(ModelPages, StandardMixerNeedsAModelThatQualifies) {
    Left(120);  // the trainer as a helicopter: its mixers are no helicopter set-up
    Right(80);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    // The reset question comes up; Cancel keeps the model as it is.
    EXPECT_TRUE(PAGE_DialogVisible());
    Tap(288, 231);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_STREQ(Model.name, "Trainer");
    // The shipped helicopter, put on the advanced mixer, may go back.
    CONFIG_ReadModel(2);
    Model.mixer_mode = MIXER_ADVANCED;
    PAGE_ChangeByID(PAGEID_MODEL, 0);
    Right(80);
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_EQ(TextAt(216, 80), "Standard");
    // The header follows the mode on the next page event (the reset
    // question of the standard mixer takes it away).
    PAGE_RemoveHeader();
    PAGE_ModelEvent();
    EXPECT_TRUE(OBJ_IS_USED(&gui_objs.page.title.header));
}

TEST_F(ModelPages, AcceptedStandardMixerResetBringsTheHeaderBack) {
    Left(120);
    Right(80);
    ASSERT_TRUE(PAGE_DialogVisible());
    Tap(190, 231);  // Ok: the model is reset to the standard helicopter
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_FALSE(OBJ_IS_USED(&gui_objs.page.title.header));
    PAGE_ModelEvent();
    EXPECT_TRUE(OBJ_IS_USED(&gui_objs.page.title.header));
    EXPECT_EQ(TextAt(216, 80), "Standard");
}

TEST_F(ModelPages, ChannelCountStopsAtTheProtocolMaximum) {
    Right(184, 20);
    EXPECT_EQ(Model.num_channels, PROTOCOL_NumChannels());
    Left(184, 20);
    EXPECT_EQ(Model.num_channels, 1);
}

TEST_F(ModelPages, PpmInputModesSetTheMap) {
    Model.num_channels = 12;
    Right(144);
    EXPECT_EQ(Model.num_ppmin >> 6, PPM_IN_TRAIN1);
    for (int i = 0; i < NUM_PPM_INPUTS; i++) EXPECT_EQ(Model.ppm_map[i], i);
    Right(144);
    EXPECT_EQ(Model.num_ppmin >> 6, PPM_IN_TRAIN2);
    const s8 stick[NUM_PPM_INPUTS] = {1, 2, 3, 4, -1, -1, -1, -1};
    EXPECT_EQ(memcmp(Model.ppm_map, stick, sizeof(stick)), 0);
    Left(144, 2);
    Model.num_channels = 6;
    Right(144);
    const s8 six[NUM_PPM_INPUTS] = {0, 1, 2, 3, 4, 5, -1, -1};
    EXPECT_EQ(memcmp(Model.ppm_map, six, sizeof(six)), 0);
    Middle(144);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRAINCFG);
}

TEST_F(ModelPages, ResetGivesTheDefaultModelUnderTheSameNumber) {
    Right(60, 3);
    EXPECT_EQ(TextAt(216, 60), "Reset");
    const std::string file = Read("models/model1.ini");
    // It asks first; Cancel changes nothing on screen or on disk.
    Middle(60);
    EXPECT_EQ(Question(), "Reset model 1 'Trainer'?");
    Answer(false);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_STREQ(Model.name, "Trainer");
    EXPECT_EQ(TextAt(216, 100), "Trainer");
    EXPECT_EQ(Read("models/model1.ini"), file);
    EXPECT_FALSE(CONFIG_IsModelChanged());
    // Enter while it asks does not reset either.
    Middle(60);
    Key(BUT_ENTER);
    EXPECT_STREQ(Model.name, "Trainer");
    if (PAGE_DialogVisible()) Answer(false);
    Middle(60);
    Answer(true);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_STREQ(Model.name, "Model1");
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    EXPECT_EQ(TextAt(216, 100), "Model1");
    EXPECT_EQ(Read("models/model1.ini").rfind("name=Model1\n", 0), 0u);
}

TEST_F(ModelPages, GermanTextsOnTheSetupPageAndTheLists) {
    CONFIG_ReadLang(1);
    PAGE_ChangeByID(PAGEID_MODEL, 0);
    EXPECT_EQ(TextAt(88, 60), "Datei");
    EXPECT_EQ(TextAt(216, 120), "Flugzeug");
    EXPECT_EQ(TextAt(88, 164), "Protokoll");
    strlcpy(Model.name, "Neu", sizeof(Model.name));
    Middle(60);
    EXPECT_EQ(Text(&gui_objs.page.title.header), "Modell laden");
    EXPECT_EQ(Row(0), "1: Neu (ungespeichert)");
    CONFIG_ReadLang(0);
}

// ---------------------------------------------------------------- list page
TEST_F(ModelPages, ModelListShowsEveryFileAcrossGapsAndSelectsTheCurrentModel) {
    Write("models/model5.ini", "name=Five\n");
    Write("models/model200.ini", "name=Far\ntype=multi\n");
    strlcpy(Model.name, "Edited", sizeof(Model.name));
    Middle(60);  // Load...
    ASSERT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(LOADSAVE_Count(), 5);
    EXPECT_EQ(Row(0), "1: Edited (unsaved)");
    EXPECT_EQ(Row(1), "2: Heli 450");
    EXPECT_EQ(Row(2), "3: Quad 250");
    EXPECT_EQ(Row(3), "5: Five");
    EXPECT_EQ(Row(4), "200: Far");
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(GUI_GetSelected(), At(88, 40));
    EXPECT_STREQ(LOADSAVE_IconPath(), "modelico/plane.bmp");
    // Enter on the current model closes the list without reading it again.
    Key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_STREQ(Model.name, "Edited");

    // The model past the gaps loads, and the list then selects its row.
    Middle(60);
    for (int i = 0; i < 4; i++) Key(BUT_DOWN);
    EXPECT_STREQ(LOADSAVE_IconPath(), "modelico/multi.bmp");
    Key(BUT_ENTER);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 200);
    EXPECT_STREQ(Model.name, "Far");
    Middle(60);
    EXPECT_EQ(LOADSAVE_Selected(), 4);
    EXPECT_EQ(Text(GUI_GetSelected()), "200: Far");
}

TEST_F(ModelPages, ScrolledListActsOnTheRowShown) {
    for (int i = 4; i <= 20; i++)
        Write("models/model" + std::to_string(i) + ".ini",
              "name=M" + std::to_string(i) + "\n" + (i == 16 ? "icon=heli.bmp\n" : "type=multi\n"));
    Middle(60);
    ASSERT_EQ(LOADSAVE_Count(), 20);
    for (int i = 0; i < 15; i++) Key(BUT_DOWN);
    EXPECT_EQ(LOADSAVE_Selected(), 15);
    EXPECT_EQ(Text(GUI_GetSelected()), "16: M16");
    EXPECT_STREQ(LOADSAVE_IconPath(), "modelico/heli.bmp");
    Key(BUT_UP);
    EXPECT_STREQ(LOADSAVE_IconPath(), "modelico/multi.bmp");
    Key(BUT_DOWN);
    Key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 16);
    EXPECT_STREQ(Model.name, "M16");
    // Opening again shows and selects the current model's row.
    Middle(60);
    EXPECT_EQ(Text(GUI_GetSelected()), "16: M16");
}

TEST_F(ModelPages, LoadingAnotherModelSavesTheOldOneAndTheTransmitter) {
    strlcpy(Model.name, "Edited", sizeof(Model.name));
    Middle(60);
    // A tap only selects and previews; Ok acts.
    Tap(100, 40 + 24 * 2 + 12);
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(LOADSAVE_Selected(), 2);
    EXPECT_STREQ(LOADSAVE_IconPath(), "modelico/multi.bmp");
    Tap(440, 15);  // Ok
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 3);
    EXPECT_STREQ(Model.name, "Quad 250");
    EXPECT_EQ(Read("models/model1.ini").rfind("name=Edited\n", 0), 0u);
    EXPECT_EQ(Read("tx.ini").rfind("current_model=3\n", 0), 0u);
    EXPECT_EQ(TextAt(216, 164), "DSMX");
}

// A model whose changes cannot be saved is not left: the list stays, and the
// dialog names the file and why; Ok tries again, Cancel stays.
TEST_F(ModelPages, LoadingAnotherModelWhenTheSaveFailsStaysAndSaysWhy) {
    const std::string model1 = Read("models/model1.ini");
    strlcpy(Model.name, "Edited", sizeof(Model.name));
    EMU_FsFailWrites(ENOSPC);
    Middle(60);
    Key(BUT_DOWN);
    Key(BUT_DOWN);
    Key(BUT_ENTER);  // model 3
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Save failed");
    EXPECT_EQ(
        Question(),
        "Couldn't save models/model1.ini:\nNo space left on device\n\nOk: try again\nCancel: stay on this "
        "model");
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.dialog.but1.header) << "Enter tries again";
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    EXPECT_EQ(Read("models/model1.ini"), model1);

    // Trying again while the disk is still full asks again.
    Key(BUT_ENTER);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(GUI_GetSelected(), &gui_objs.dialog.but1.header);
    Answer(false);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_STREQ(Model.name, "Edited");
    EXPECT_TRUE(CONFIG_IsModelChanged());

    // Space freed: the same choice now saves and loads.
    Tap(440, 15);
    ASSERT_TRUE(PAGE_DialogVisible());
    EMU_FsFailWrites(0);
    Answer(true);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 3);
    EXPECT_EQ(Read("models/model1.ini").rfind("name=Edited\n", 0), 0u);
    EXPECT_EQ(Read("tx.ini").rfind("current_model=3\n", 0), 0u);
    EXPECT_EQ(CONFIG_SaveFailures(), 0);
}

// The power key on a full disk: the run goes on with the dialog; Cancel ends
// it without saving (status 3), Ok with space freed saves and ends it (0).
TEST_F(ModelPages, PowerKeyOnAFullDiskTriesAgainOrEndsWithoutSaving) {
    const std::string model1 = Read("models/model1.ini");
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "Ok" : "Cancel");
        EXPECT_EXIT(
            {
                strlcpy(Model.name, "Edited", sizeof(Model.name));
                EMU_FsFailWrites(ENOSPC);
                gui.powerdown = 1;
                EventLoop();
                if (!PAGE_DialogVisible()) exit(10);
                if (PWR_CheckPowerSwitch()) exit(11);  // the key's request was taken back
                if (Read("models/model1.ini") != model1) exit(12);
                if (retry) EMU_FsFailWrites(0);
                DialogClose(&gui_objs.dialog.header, retry ? 1 : 0);
                exit(13);  // the dialog's answer ends the run either way
            },
            ::testing::ExitedWithCode(retry ? 0 : 3), "");
        EXPECT_EQ(Read("models/model1.ini").rfind("name=Edited\n", 0) == 0, retry);
    }
}

TEST_F(ModelPages, FailedCopyOrSettingsSaveIsShownWhereThePilotIs) {
    // A copy to a free slot on a read-only disk: Cancel goes back to the list
    // and lets that copy go.
    strlcpy(Model.name, "Copy", sizeof(Model.name));
    Right(60);
    Middle(60);  // Copy To...
    for (int i = 0; i < 3; i++) Key(BUT_DOWN);
    EMU_FsFailWrites(EROFS);
    Key(BUT_ENTER);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(
        Question(),
        "Couldn't save models/model4.ini:\nRead-only file system\n\nOk: try again\nCancel: back to the list");
    Answer(false);
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    EXPECT_FALSE(fs::exists("models/model4.ini"));
    EXPECT_EQ(CONFIG_SaveFailures(), 0) << "the copy was given up";
    Key(BUT_EXIT);

    // Loading an unchanged model only has the settings to save: the model
    // changes, and the page it goes back to says that tx.ini was not saved.
    strlcpy(Model.name, "Trainer", sizeof(Model.name));
    ASSERT_FALSE(CONFIG_IsModelChanged());
    Left(60);  // back to Load
    ASSERT_EQ(TextAt(216, 60), "Load...");
    Middle(60);
    ASSERT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    Key(BUT_DOWN);
    Key(BUT_ENTER);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 2);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_EQ(Question(),
              "Couldn't save tx.ini:\nRead-only file system\n\nOk: try again\nCancel: go on without saving");
    Answer(false);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(CONFIG_SaveFailures(), 1) << "still owed: the next save tries again";
    EMU_FsFailWrites(0);
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
    EXPECT_EQ(Read("tx.ini").rfind("current_model=2\n", 0), 0u);
    EXPECT_EQ(CONFIG_SaveFailures(), 0);
}

TEST_F(ModelPages, SaveAsLeavesTheLoadedFileAndMakesTheCopyCurrent) {
    const std::string model1 = Read("models/model1.ini");
    strlcpy(Model.name, "Copy", sizeof(Model.name));
    Right(60);
    Middle(60);  // Copy To...
    ASSERT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    Key(BUT_DOWN);
    EXPECT_EQ(LOADSAVE_Selected(), 1);
    // Model 2 exists: the copy asks first, and Cancel writes nothing.
    const std::string model2 = Read("models/model2.ini");
    Key(BUT_ENTER);
    EXPECT_EQ(Question(), "Overwrite model 2 'Heli 450'?");
    Answer(false);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(Read("models/model2.ini"), model2);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    EXPECT_EQ(Row(1), "2: Heli 450");
    Key(BUT_ENTER);
    Answer(true);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(Read("models/model1.ini"), model1);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 2);
    EXPECT_STREQ(Model.name, "Copy");
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_FALSE(CONFIG_IsModelChanged());
    EXPECT_EQ(Read("models/model2.ini").rfind("name=Copy\n", 0), 0u);
}

// "Copy To..." offers every free slot up to 255: the way to make a new model.
TEST_F(ModelPages, CopyToAFreeSlotMakesANewModelThatLoadsBack) {
    strlcpy(Model.name, "Newcomer", sizeof(Model.name));
    Right(60);
    Middle(60);  // Copy To...
    ASSERT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(LOADSAVE_Count(), 255);
    EXPECT_EQ(Row(2), "3: Quad 250");
    EXPECT_EQ(Row(3), "4: empty");
    for (int i = 0; i < 3; i++) Key(BUT_DOWN);
    EXPECT_EQ(LOADSAVE_Selected(), 3);
    EXPECT_STREQ(LOADSAVE_IconPath(), "") << "a free slot has no picture";
    Key(BUT_ENTER);  // a free slot: nothing to overwrite, nothing asked
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 4);
    EXPECT_EQ(Read("models/model4.ini").rfind("name=Newcomer\n", 0), 0u);
    EXPECT_FALSE(fs::exists("models/model4.ini.tmp"));
    EXPECT_EQ(Read("models/model1.ini").rfind("name=Trainer\n", 0), 0u);
    // The last slot is offered too.
    Right(60);
    Middle(60);
    for (int i = 3; i < 254; i++) Key(BUT_DOWN);  // from the current model, 4
    EXPECT_EQ(Text(GUI_GetSelected()), "255: empty");
    PAGE_Pop();

    // Another model, then the new one from the Load list.
    ASSERT_EQ(TextAt(216, 60), "Load...");
    Middle(60);
    ASSERT_EQ(LOADSAVE_Count(), 4);
    EXPECT_EQ(Row(3), "4: Newcomer");
    Key(BUT_UP);
    Key(BUT_UP);
    Key(BUT_UP);
    Key(BUT_ENTER);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    EXPECT_STREQ(Model.name, "Trainer");
    Middle(60);
    for (int i = 0; i < 3; i++) Key(BUT_DOWN);
    Key(BUT_ENTER);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 4);
    EXPECT_STREQ(Model.name, "Newcomer");
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
}

TEST_F(ModelPages, TemplateRowActsWhenPressed) {
    Right(60, 2);
    Middle(60);  // Template..
    ASSERT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    ASSERT_EQ(LOADSAVE_Count(), 4);
    // Sorted by file name, whatever order the directory gives.
    const char *rows[] = {"1: Delta wing", "2: Heli Standard", "3: Multirotor", "4: Plane"};
    for (int r = 0; r < 4; r++) EXPECT_EQ(Row(r), rows[r]);
    EXPECT_EQ(LOADSAVE_Selected(), 0);
    const int heli = 1;
    // A template replaces the loaded model's mixers: it asks first.
    const struct Model before = Model;
    Tap(100, 40 + 24 * heli + 12);
    EXPECT_EQ(Question(), "Load template 'Heli Standard'\nover model 1 'Trainer'?");
    Answer(false);
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    Tap(100, 40 + 24 * heli + 12);
    Answer(true);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_STREQ(Model.name, "Trainer");  // a template keeps the name
}

TEST_F(ModelPages, IconListPicksAFileOrTheDefault) {
    Tap(316 + 32, 108);  // Icon
    ASSERT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    EXPECT_EQ(LOADSAVE_Count(), 4);
    EXPECT_EQ(Row(0), "Default");
    EXPECT_EQ(LOADSAVE_Selected(), 0);
    EXPECT_EQ(Row(1), "heli.bmp");
    EXPECT_EQ(Row(2), "multi.bmp");
    EXPECT_EQ(Row(3), "plane.bmp");
    const int heli = 1;
    for (int i = 0; i < heli; i++) Key(BUT_DOWN);
    EXPECT_STREQ(LOADSAVE_IconPath(), "modelico/heli.bmp");
    Key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_STREQ(Model.icon, "modelico/heli.bmp");
    // Opening again selects the model's icon; Default clears it.
    Tap(316 + 32, 108);
    EXPECT_EQ(LOADSAVE_Selected(), heli);
    for (int i = 0; i < heli; i++) Key(BUT_UP);
    Tap(440, 15);
    EXPECT_STREQ(Model.icon, "");
}

TEST_F(ModelPages, LayoutListShowsLayoutsThenModels) {
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_LAYOUT);
    ASSERT_EQ(LOADSAVE_LayoutCount(), 3);
    EXPECT_EQ(LOADSAVE_Count(), 6);
    EXPECT_EQ(Row(LOADSAVE_Selected()), "Default");
    EXPECT_EQ(Row(3), "Trainer(M)");
    EXPECT_EQ(Row(4), "Heli 450(M)");
    int bars = -1;
    for (int r = 0; r < 3; r++)
        if (Row(r) == "Channel bars") bars = r;
    ASSERT_GE(bars, 0);
    Tap(100, 40 + 24 * bars + 12);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    int elems = 0;
    for (const struct elem &e : Model.pagecfg2.elem) elems += ELEM_USED(&e) ? 1 : 0;
    EXPECT_GE(elems, 12);

    // A model past a gap lends its layout too.
    Write("models/model7.ini", "name=Seven\n[gui-480x272]\nBattery=400,140\n");
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_LAYOUT);
    ASSERT_EQ(LOADSAVE_Count(), 7);
    EXPECT_EQ(Row(6), "Seven(M)");
    Tap(100, 40 + 24 * 6 + 12);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    elems = 0;
    for (const struct elem &e : Model.pagecfg2.elem) elems += ELEM_USED(&e) ? 1 : 0;
    EXPECT_EQ(elems, 1);
}

TEST_F(ModelPages, MissingDirectoriesAndFilesGiveEmptyOrMarkedRows) {
    fs::remove_all("template");
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_TEMPLATE);
    EXPECT_EQ(LOADSAVE_Count(), 0);
    EXPECT_EQ(Row(0), "");
    Key(BUT_ENTER);
    EXPECT_EQ(PAGE_GetID(), PAGEID_LOADSAVE);
    PAGE_Pop();
    // A model file without a name.
    Write("models/model2.ini", "[radio]\nname=not global\n");
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_MODEL);
    EXPECT_EQ(Row(1), "2: NONE");
    EXPECT_EQ(Row(2), "3: Quad 250");
}

// ---------------------------------------------------------------- sub-pages
TEST_F(ModelPages, SwashPageEditsTypeInversionAndMix) {
    Model.type = MODELTYPE_HELI;
    PAGE_PushByID(PAGEID_TYPECFG, 0);
    EXPECT_EQ(TextAt(216, 56), "None");
    Right(56, 2);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_120X);
    EXPECT_EQ(TextAt(216, 56), "120X");
    Model.swash_invert = 0;
    Middle(106);  // AIL Inv
    EXPECT_EQ(Model.swash_invert, 2);
    EXPECT_EQ(TextAt(216, 106), "Inverted");
    EXPECT_EQ(TextAt(216, 84), "Normal");
    Middle(128);
    EXPECT_EQ(Model.swash_invert, 6);
    Model.swashmix[1] = 98;
    Right(156, 5);
    EXPECT_EQ(Model.swashmix[1], 100);
    Left(178, 1);
    EXPECT_EQ(Model.swashmix[0], 59);
    Model.type = MODELTYPE_PLANE;
    PAGE_ChangeByID(PAGEID_TYPECFG, 0);
    EXPECT_EQ(At(216, 56), nullptr);
}

TEST_F(ModelPages, ProtocolOptionsPageStepsNumbersAndLists) {
    // Rows follow the protocol's option table: lists show their choices.
    PAGE_PushByID(PAGEID_PROTOCFG, 0);
    const char *const *opts = PROTOCOL_GetOptions();
    ASSERT_NE(opts, nullptr);
    EXPECT_EQ(TextAt(88, 56), opts[0]);
    EXPECT_EQ(TextAt(216, 56), opts[1 + Model.proto_opts[0]]);
    Model.proto_opts[0] = 0;
    Right(56);
    EXPECT_EQ(Model.proto_opts[0], 1);
    EXPECT_EQ(TextAt(216, 56), opts[2]);
    // A numeric option: the PPM output's pulse settings.
    PAGE_Pop();
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    PAGE_PushByID(PAGEID_PROTOCFG, 0);
    const char *const *ppm = PROTOCOL_GetOptions();
    ASSERT_NE(ppm, nullptr);
    EXPECT_EQ(TextAt(88, 56), ppm[0]);
    // The module puts its defaults in when it shows its options.
    const int center = Model.proto_opts[0];
    EXPECT_GE(center, atoi(ppm[1]));
    EXPECT_LE(center, atoi(ppm[2]));
    EXPECT_EQ(TextAt(216, 56), std::to_string(center));
    // The third value holds the steps: 10 on a tap, 50 on a long press.
    Right(56);
    EXPECT_EQ(Model.proto_opts[0], center + 10);
    LongTouch(216 + 88, 64);
    EXPECT_EQ(Model.proto_opts[0], center + 60);
    Left(56, 100);
    EXPECT_EQ(Model.proto_opts[0], atoi(ppm[1]));
}

TEST_F(ModelPages, TrainerPageByMode) {
    Model.num_channels = 6;
    Model.num_ppmin = PPM_IN_TRAIN1 << 6;
    const s8 map[NUM_PPM_INPUTS] = {0, 1, 2, 3, 4, 5, 7, -1};
    memcpy(Model.ppm_map, map, sizeof(map));
    PAGE_PushByID(PAGEID_TRAINCFG, 0);
    EXPECT_EQ(Text(&gui_objs.page.title.header), "Trainer Cfg (Channel)");
    EXPECT_EQ(TextAt(88, 56), "Trainer Sw");
    EXPECT_EQ(TextAt(88, 136), "PPM1");
    EXPECT_EQ(TextAt(244, 196), "PPM8");
    EXPECT_EQ(TextAt(140, 136), "Ch1");
    // PPM7 (right column, third row) points beyond the channels: none.
    EXPECT_EQ(TextAt(296, 176), "None");
    EXPECT_EQ(Model.ppm_map[6], -1);
    Right(176, 1, 296);
    EXPECT_EQ(Model.ppm_map[6], 0);
    Model.ppmin_centerpw = 1500;
    Right(76);
    EXPECT_EQ(Model.ppmin_centerpw, 1510);
    Model.ppmin_deltapw = 700;
    Right(96);
    EXPECT_EQ(Model.ppmin_deltapw, 700);
    // The trainer switch: a press inverts it.
    Right(56);
    EXPECT_EQ(Model.train_sw, 1);
    Middle(56);
    EXPECT_EQ(Model.train_sw, 0x81);

    Model.num_ppmin = (PPM_IN_SOURCE << 6) | 3;
    PAGE_ChangeByID(PAGEID_TRAINCFG, 0);
    EXPECT_EQ(Text(&gui_objs.page.title.header), "PPMIn Cfg (Extend)");
    EXPECT_EQ(TextAt(88, 56), "Num Channels");
    EXPECT_EQ(TextAt(216, 56), "3");
    Right(56, 9);
    EXPECT_EQ(Model.num_ppmin, (PPM_IN_SOURCE << 6) | 8);
    EXPECT_EQ(At(140, 136), nullptr);

    Model.num_ppmin = PPM_IN_TRAIN2 << 6;
    const s8 sticks[NUM_PPM_INPUTS] = {1, 2, 3, 4, -1, -1, -1, -1};
    memcpy(Model.ppm_map, sticks, sizeof(sticks));
    PAGE_ChangeByID(PAGEID_TRAINCFG, 0);
    EXPECT_EQ(Text(&gui_objs.page.title.header), "Trainer Cfg (Stick)");
    EXPECT_EQ(TextAt(296, 136), "None");
    Right(136, 1, 296);
    EXPECT_GT(Model.ppm_map[4], 0);
}
}  // namespace
