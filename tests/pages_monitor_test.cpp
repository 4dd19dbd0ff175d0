// The channel, input and button monitors, the band scanner and the range
// test, on the shipped data directory.
#include <vector>

#include "page_fixture.h"
#include "protocol/protocol.h"

using namespace pagetest;

namespace {

// Tests here open a page, feed it through emulated sticks, buttons, touches or clock, and then
// read the outcome from the page's own widgets and from globals such as Model, Channels and
// proto_state. The channel, input and button monitors fill the same object behind mon, so its
// bars, names and values are those of whichever of them was opened last. An input set in gui has
// to be followed by events() before its effect is checked. The scanner tests also record the SPI
// frames sent to the radio chip and count register accesses in them.
struct chantest_obj &mon = gui_objs.u.chantest;

struct Box {
    int x, y, w, h;
    // Lets EXPECT_EQ compare all four numbers at once. Box literals in the checks need their own
    // parentheses, or the macro would split them at the commas.
    bool operator==(const Box &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
Box box_of(guiObject_t *o) {
    return {o->box.x, o->box.y, o->box.width, o->box.height};
}

class Monitors : public PageTest {};

// Bars stand 32 apart and are centred in 502 pixels: eight give (502 - 256) / 2 = 123. The second
// half lays out twenty bars on the same page, where the height drops from 187 to 86 to make room
// for two lines.
TEST_F(Monitors, ChannelBarsFollowTheTemplatesInOneOrTwoLines) {
    // Eight channels: one line of 187-high bars starting at x = 123.
    memset(Model.templates, 0, sizeof(Model.templates));
    for (int i = 0; i < 8; i++) Model.templates[i] = MIXERTEMPLATE_SIMPLE;
    show(PAGEID_CHANMON);
    EXPECT_EQ(box_of(&mon.bar[0].header), (Box{123, 52, 10, 187}));
    EXPECT_EQ(box_of(&mon.bar[7].header), (Box{123 + 7 * 32, 52, 10, 187}));
    EXPECT_FALSE(OBJ_IS_USED(&mon.bar[8].header));
    EXPECT_EQ(label_text(&mon.chan[0]), "\n1");
    // A name's box spans the neighbouring cells (their names are on the other
    // line), centred on its bar.
    EXPECT_EQ(box_of(&mon.chan[0].header), (Box{123 + 5 - 30, 32, 60, 19}));
    // The value box is 32 wide, a full cell, so it starts 11 left of the 10-wide bar (123 - 11).
    // The bar ends at 52 + 187 = 239 and the value begins right below it.
    EXPECT_EQ(box_of(&mon.value[0].header), (Box{112, 240, 32, 10}));

    // All 12 outputs and 8 virtual channels: 20 bars in two lines of ten.
    for (int i = 0; i < 20; i++) Model.templates[i] = MIXERTEMPLATE_SIMPLE;
    // Virtual channels follow the 12 outputs, so virtname[1] belongs to bar 13 and bar 12 keeps
    // its default name.
    strcpy(Model.virtname[1], "Flaps");
    // Enters the page again, so that the bars are laid out for the new templates.
    PAGE_ChangeByID(PAGEID_CHANMON, 0);
    // Ten bars to a line: (502 - 320) / 2 = 91.
    const int x0 = (502 - 10 * 32) / 2;
    EXPECT_EQ(box_of(&mon.bar[0].header), (Box{x0, 52, 10, 86}));
    // The lower line's values end above the bottom edge of the screen.
    EXPECT_EQ(box_of(&mon.bar[10].header), (Box{x0, 259 - 86, 10, 86}));
    EXPECT_EQ(box_of(&mon.chan[10].header), (Box{x0 + 5 - 30, 239 - 86, 60, 19}));
    EXPECT_EQ(box_of(&mon.value[10].header), (Box{x0 - 11, 259, 32, 10}));
    EXPECT_EQ(box_of(&mon.value[0].header), (Box{x0 - 11, 86 + 53, 32, 10}));
    EXPECT_EQ(label_text(&mon.chan[12]), "Virt1") << "an unnamed virtual channel";
    EXPECT_EQ(label_text(&mon.chan[13]), "Flaps");
}

TEST_F(Monitors, ChannelMonitorShowsMovingChannels) {
    show(PAGEID_CHANMON);
    events(2);
    // The trainer's Ch2 is the aileron.
    EXPECT_EQ(label_text(&mon.value[1]), "0");
    // Taken before the stick moves, since the later check can only tell that this pixel has
    // changed. It lies in the middle of the 10-wide bar, 40 below its top.
    const u16 mid_bar = screen::at(mon.bar[1].header.box.x + 5, 52 + 40);
    gui.aileron = 10;  // full right
    events(2);
    // Channels holds hundredths of the number shown. Taking the expected text from it avoids
    // fixing the model's exact output in the test.
    const int ch2 = Channels[1] / 100;
    EXPECT_GT(ch2, 50);
    EXPECT_EQ(label_text(&mon.value[1]), std::to_string(ch2));
    EXPECT_NE(screen::at(mon.bar[1].header.box.x + 5, 52 + 40), mid_bar) << "the bar was redrawn";
    gui.aileron = 0;
    events(2);
    EXPECT_EQ(label_text(&mon.value[1]), std::to_string(Channels[1] / 100));
    // Stick value 0 is the far end of the travel, not the centre, hence a negative channel.
    EXPECT_LT(Channels[1], 0);
}

TEST_F(Monitors, InputMonitorNamesAlternateLinesAndFollowTheSticks) {
    // Twenty inputs left after ignoring eleven switch positions: two lines of ten.
    Transmitter.ignore_src = 0;
    // Eleven bits, 21 to 31, leave 20 of the 31 inputs. The unsigned 1u matters for bit 31.
    for (int src = 21; src <= 31; src++) Transmitter.ignore_src |= 1u << src;
    show(PAGEID_INPUTMON);
    EXPECT_TRUE(OBJ_IS_USED(&mon.bar[19].header));
    EXPECT_FALSE(OBJ_IS_USED(&mon.bar[20].header));
    EXPECT_EQ(mon.bar[0].header.box.height, 86);
    EXPECT_EQ(label_text(&mon.chan[0]), "AIL");
    EXPECT_EQ(label_text(&mon.chan[1]), "\nELE");
    events(1);
    EXPECT_EQ(label_text(&mon.value[0]), "0");
    gui.aileron = 10;
    events(1);
    EXPECT_EQ(label_text(&mon.value[0]), "100");
    // Transmitter outlives the test body, so the mask is cleared again. The checks above are all
    // EXPECT, so a failed one does not skip this line.
    Transmitter.ignore_src = 0;
}

// Four PPM inputs and 31 others make 35 bars, in rows of 14, 14 and 7. Two rows fit on the screen,
// so widgets 0 to 27 are in use at first. The widgets are reused when scrolling: after one step
// bar[0] shows the 15th input and 35 - 14 = 21 remain.
TEST_F(Monitors, ThirtyFiveInputsScrollByRowsOfFourteen) {
    Model.num_ppmin = 0xC0 | 4;  // four PPM inputs come first
    show(PAGEID_INPUTMON);
    EXPECT_EQ(mon.scrollable.item_count, 3);
    EXPECT_TRUE(OBJ_IS_USED(&mon.bar[27].header));
    EXPECT_FALSE(OBJ_IS_USED(&mon.bar[28].header));
    EXPECT_EQ(label_text(&mon.chan[0]), "PPM1");
    // Fourteen columns plus one column's width kept free: (502 - 480) / 2 = 11.
    EXPECT_EQ(mon.bar[0].header.box.x, (502 - 15 * 32) / 2) << "room for the scroll bar";
    tap(BUT_DOWN);
    GUI_RefreshScreen();
    EXPECT_EQ(mon.scrollable.cur_row, 1);
    EXPECT_TRUE(OBJ_IS_USED(&mon.bar[20].header));
    EXPECT_FALSE(OBJ_IS_USED(&mon.bar[21].header)) << "21 bars from the 15th";
    EXPECT_EQ(label_text(&mon.chan[0]), "RUD DR0") << "bar 15: input 11 after the 4 PPM inputs";
    EXPECT_EQ(mon.bar[0].header.box.height, 86);
}

TEST_F(Monitors, AOneScreenMonitorLeavesLeftAndRightToTheQuickPages) {
    // Only the first and last slots are filled, so Right must pass over the two empty ones to get
    // from one page to the other.
    const u8 ring[4] = {PAGEID_CHANMON, 0, 0, PAGEID_BTNMON};
    memcpy(Model.pagecfg2.quickpage, ring, sizeof(ring));
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    tap(BUT_RIGHT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_CHANMON);
    EXPECT_EQ(GUI_GetSelected(), nullptr) << "seven bars need no scrolling";
    tap(BUT_RIGHT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_BTNMON);
    tap(BUT_LEFT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_CHANMON);
    // Thirty-five bars do scroll: the list keeps the selection for Up and Down.
    Model.num_ppmin = 0xC0 | 4;
    PAGE_ChangeByID(PAGEID_INPUTMON, 0);
    EXPECT_EQ(GUI_GetSelected(), &mon.scrollable.header);
}

TEST_F(Monitors, ButtonIndicatorsAndTheLock) {
    show(PAGEID_BTNMON);
    EXPECT_EQ(label_text(&mon.lock), "Touch to Lock");
    // Enter and Exit share the columns of Right/Left and Up/Down (px 185 and
    // -95); an indicator sits a pixel inside its 16 x 16 cell.
    EXPECT_EQ(box_of(&mon.value[16].header), (Box{316, 197, 14, 14}));
    // The name ends at 265 + 48 = 313, just left of the indicator's cell at 315.
    EXPECT_EQ(box_of(&mon.chan[16].header), (Box{265, 196, 48, 16}));
    EXPECT_EQ(mon.chan[16].desc.style, LABEL_RIGHT);
    EXPECT_EQ(box_of(&mon.value[17].header), (Box{156, 197, 14, 14}));
    for (int i : {12, 13})  // Left and Right under Enter
        EXPECT_EQ(mon.value[i].header.box.x, mon.value[16].header.box.x) << i;
    for (int i : {14, 15})  // Down and Up under Exit
        EXPECT_EQ(mon.value[i].header.box.x, mon.value[17].header.box.x) << i;
    // The trim names share one face.
    for (int i = 1; i < 12; i++) EXPECT_EQ(mon.chan[i].desc.font, mon.chan[0].desc.font) << i;
    EXPECT_EQ(label_text(&mon.chan[17]), "Exit");

    gui.buttons = CHAN_ButtonMask(BUT_TRIM_L_POS);
    events(1);
    // The indicator's state shows only in its style, so the whole descriptor is compared with the
    // font table entry. Indicator 8 is checked as well, to prove that just the pressed button
    // lights.
    EXPECT_EQ(memcmp(&mon.value[9].desc, &Display.font[SMALLBOXNEG_FONT], sizeof(LabelDesc)), 0);
    EXPECT_EQ(memcmp(&mon.value[8].desc, &Display.font[SMALLBOX_FONT], sizeof(LabelDesc)), 0);
    gui.buttons = 0;
    events(1);
    EXPECT_EQ(memcmp(&mon.value[9].desc, &Display.font[SMALLBOX_FONT], sizeof(LabelDesc)), 0);

    // One touch locks: Exit no longer leaves the page.
    gui.mouse = 1;
    // The touch is held over two rounds of events but may toggle the lock only once. A second
    // toggle would bring back "Touch to Lock".
    events(2);
    gui.mouse = 0;
    events(1);
    EXPECT_EQ(label_text(&mon.lock), "Touch to Unlock");
    tap(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_BTNMON);
    // Set directly rather than with tap(), because the indicator must be read while the button is
    // still down.
    gui.buttons = CHAN_ButtonMask(BUT_EXIT);
    events(1);
    EXPECT_EQ(memcmp(&mon.value[17].desc, &Display.font[SMALLBOXNEG_FONT], sizeof(LabelDesc)), 0)
        << "locked buttons still show";
    gui.buttons = 0;
    // The next touch unlocks.
    gui.mouse = 1;
    events(1);
    gui.mouse = 0;
    events(1);
    EXPECT_EQ(label_text(&mon.lock), "Touch to Lock");
    tap(BUT_EXIT);
    EXPECT_NE(PAGE_GetID(), PAGEID_BTNMON);
}

TEST_F(Monitors, LeavingALockedButtonMonitorFreesTheButtons) {
    show(PAGEID_BTNMON);
    gui.mouse = 1;
    events(1);
    gui.mouse = 0;
    events(1);
    // Exit is blocked while locked, so the page is changed by a direct call.
    PAGE_ChangeByID(PAGEID_CHANMON, 0);
    tap(BUT_EXIT);
    EXPECT_NE(PAGE_GetID(), PAGEID_CHANMON) << "Exit works again";
}

// ---------------------------------------------------------------- scanner
class Scanner : public PageTest {
   protected:
    std::vector<EmuSpiFrame> frames = std::vector<EmuSpiFrame>(4000);
    struct scanner_page &sp = pagemem.u.scanner_page;
    struct scanner_obj &so = gui_objs.u.scanner;
    // Counts two-byte frames from index from onwards that write value to reg. A write has the top
    // bit set in its first byte: writes(0x06, 0x4A) matches 0x86, 0x4A.
    int writes(u8 reg, u8 value, unsigned from = 0) {
        int n = 0;
        for (unsigned i = from; i < EMU_SpiTraceGet(); i++)
            if (frames[i].len == 2 && frames[i].tx[0] == (0x80 | reg) && frames[i].tx[1] == value) n++;
        return n;
    }
    // A read carries the bare register number, and its second byte is ignored.
    int reads(u8 reg, unsigned from) {
        int n = 0;
        for (unsigned i = from; i < EMU_SpiTraceGet(); i++)
            if (frames[i].len == 2 && frames[i].tx[0] == reg) n++;
        return n;
    }
};

// Follows one scan through both modes. Each part first notes the current trace length, so that
// earlier frames are not counted, then advances the emulated clock just far enough for tuning and
// four samples.
TEST_F(Scanner, TakesTheRadioTunesAndMeasuresPerMode) {
    PROTOCOL_Init(1);
    ASSERT_TRUE(proto_state & PROTOSTATE_STARTED);
    show(PAGEID_SCANNER);
    EXPECT_EQ(button_text(&so.enable), "Turn On");
    EXPECT_EQ(button_text(&so.scan_mode), "Peak");
    EXPECT_EQ(button_text(&so.attenuator), "Att.: 0dB");
    EXPECT_EQ(box_of(&so.bar[79].header), (Box{474, 70, 6, 194}));
    EMU_SpiTraceBegin(frames.data(), (unsigned)frames.size());
    touch(&so.enable.header);
    EXPECT_EQ(button_text(&so.enable), "Turn Off");
    EXPECT_FALSE(proto_state & PROTOSTATE_STARTED) << "the protocol is stopped";
    ASSERT_GT(EMU_SpiTraceGet(), 0u);
    u8 xact = 0;
    // Runs through the whole trace, so the last write to this register wins.
    for (unsigned i = 0; i < EMU_SpiTraceGet(); i++)
        if (frames[i].len == 2 && frames[i].tx[0] == (0x80 | 0x0F)) xact = frames[i].tx[1];
    EXPECT_EQ(xact, 0x2C) << "the chip is left in receive mode";
    const unsigned start = EMU_SpiTraceGet();

    // Peak mode: four samples of a quiet channel keep the level seen before.
    sp.channelnoise[0] = 20;
    EMU_ClockAdvance(1250 + 4 * 300 + 10);
    EXPECT_EQ(writes(0x00, 0, start), 1) << "tuned to channel 0";
    EXPECT_EQ(writes(0x06, 0x4A, start), 1);
    EXPECT_EQ(reads(0x13, start), 8) << "a dummy read and a sample each time the receiver is started";
    EXPECT_EQ(sp.channelnoise[0], 20);

    // Average mode with the attenuator: the next channel is cleared and tuned
    // again; each quiet sample halves the level.
    touch(&so.scan_mode.header);
    touch(&so.attenuator.header);
    EXPECT_EQ(button_text(&so.scan_mode), "Average");
    EXPECT_EQ(button_text(&so.attenuator), "Att.: -20dB");
    sp.channelnoise[1] = 30;
    // Drawing first clears the dirty marks, so those found below come from PAGE_ScannerEvent
    // alone.
    GUI_RefreshScreen();
    PAGE_ScannerEvent();
    EXPECT_TRUE(OBJ_IS_DIRTY(&so.bar[0].header)) << "the measured channel's bar is drawn again";
    EXPECT_FALSE(OBJ_IS_DIRTY(&so.bar[1].header));
    EXPECT_EQ(sp.channel, 1);
    EXPECT_EQ(sp.channelnoise[1], 0) << "a new visit starts from nothing";
    // Seeded only now, because the step to this channel has just set the level to 0.
    sp.channelnoise[1] = 20;
    unsigned mark = EMU_SpiTraceGet();
    EMU_ClockAdvance(50 + 300 + 4 * 300);
    EXPECT_EQ(writes(0x00, 1, mark), 1);
    // With the attenuator on, the value differs from the earlier 0x4A only in bit 0x40.
    EXPECT_EQ(writes(0x06, 0x0A, mark), 1);
    // Integer halving drops the remainder, so 5 becomes 2.
    EXPECT_EQ(sp.channelnoise[1], 1) << "20 -> 10 -> 5 -> 2 -> 1";

    // After channel 79 the scan wraps to 0.
    sp.channel = 79;
    PAGE_ScannerEvent();
    EXPECT_EQ(sp.channel, 0);
    EMU_SpiTraceEnd();

    MIXER_CalcChannels();  // the throttle is seen low, so the protocol may start
    PAGE_Pop();
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED) << "leaving gives the radio back";
}

TEST_F(Scanner, TurningOffRestartsTheProtocol) {
    PROTOCOL_Init(1);
    show(PAGEID_SCANNER);
    touch(&so.enable.header);
    ASSERT_FALSE(proto_state & PROTOSTATE_STARTED);
    MIXER_CalcChannels();
    touch(&so.enable.header);
    EXPECT_TRUE(proto_state & PROTOSTATE_STARTED);
    EXPECT_EQ(button_text(&so.enable), "Turn On");
    // The scan position is compared with itself, as its value at this point does not matter.
    u8 before = sp.channel;
    events(3);
    EXPECT_EQ(sp.channel, before) << "no stepping while off";
}

// ---------------------------------------------------------------- range test
class Range : public PageTest {
   protected:
    struct range_obj &ro = gui_objs.u.range;
};

TEST_F(Range, LowersThePowerWhileTestingAndRestoresIt) {
    Model.tx_power = TXPOWER_100mW;
    show(PAGEID_RANGE);
    EXPECT_EQ(button_text(&ro.button), "Start test");
    EXPECT_EQ(label_text(&ro.info), "");
    touch(&ro.button.header);
    EXPECT_EQ(Model.tx_power, TXPOWER_100uW);
    EXPECT_EQ(button_text(&ro.button), "Stop test");
    EXPECT_EQ(label_text(&ro.info), "Power reduced to 100uW from 100mW.");
    touch(&ro.button.header);
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
    EXPECT_EQ(label_text(&ro.info), "");

    // Leaving the page, or the power-off check, ends a running test.
    touch(&ro.button.header);
    // Ends the test without leaving the page, so the button must return to its first text.
    PAGE_Test();
    EXPECT_EQ(PAGE_GetID(), PAGEID_RANGE);
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
    EXPECT_EQ(button_text(&ro.button), "Start test");
    // Starts another test, so that the pop below has a lowered power to restore.
    touch(&ro.button.header);
    PAGE_Pop();
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
}

// PPM fails for want of an amplifier although its power is high. DEVO fails because 100uW is
// already the level a test would lower it to. In both cases the page creates no button at all.
TEST_F(Range, NoTestWithoutPowerAmplifierOrAtTheLowestPower) {
    struct Case {
        u8 protocol, power;
    } cases[] = {{PROTOCOL_PPM, TXPOWER_100mW}, {PROTOCOL_DEVO, TXPOWER_100uW}};
    for (const Case &c : cases) {
        Model.protocol = c.protocol;
        Model.tx_power = c.power;
        PAGE_ChangeByID(PAGEID_RANGE, 0);
        // The cast makes the protocol print as a number, since a u8 would come out as a character.
        EXPECT_FALSE(OBJ_IS_USED(&ro.button.header)) << (int)c.protocol;
        EXPECT_EQ(label_text(&ro.info), "No range test possible.");
    }
}

}  // namespace
