// Register sequences of the four radio chip drivers, read back from the bus
// frames (the desktop bus echoes every byte, so reads return the filler).
#include <string>
#include <vector>

#include "protocol/spi/a7105.h"
#include "protocol/spi/avr.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"
#include "protocol_test_util.h"

using radio_test::RadioTest;
using Frames = std::vector<std::string>;

class ChipTest : public RadioTest {};

TEST_F(ChipTest, EveryAccessIsOneFrameOnItsModule) {
    CYRF_WriteRegister(CYRF_00_CHANNEL, 5);
    A7105_Strobe(A7105_IDLE);
    CC2500_Strobe(0x36);
    NRF24L01_FlushRx();
    ASSERT_EQ(count(), 4u);
    EXPECT_EQ(frame(0).module, CYRF6936);
    EXPECT_EQ(frame(1).module, A7105);
    EXPECT_EQ(frame(2).module, CC2500);
    EXPECT_EQ(frame(3).module, NRF24L01);
    EXPECT_EQ(frame(0).ms, 100000u);
}

TEST_F(ChipTest, CyrfResetSequenceAndIdentityCheck) {
    // The echo bus reads FRAMING_CFG as 0, not the chip's 0xA5: no chip.
    EXPECT_EQ(CYRF_DriverReset(), 0);
    EXPECT_EQ(all_tx(), (Frames{"9D 01", "8C C0", "8D 04", "8F 24", "8E 00", "10 00"}));
}

TEST_F(ChipTest, CyrfModeSwitchPerFrontEnd) {
    struct Case {
        u16 pin;  // high byte: variant behind the switch board
        TXRX_State mode;
        Frames frames;
    } cases[] = {
        {0, TX_EN, {"8F 28", "8E 80"}},      {0, RX_EN, {"8F 2C", "8E 20"}},
        {0, TXRX_OFF, {"8F 24", "8E 00"}},   {0x0200, TX_EN, {"8F 28", "8E 20"}},
        {0x0200, RX_EN, {"8F 2C", "8E 80"}}, {0x0200, TXRX_OFF, {"8F 24", "8E 00"}},
        {0x0100, TX_EN, {"8F 28", "8D 40"}}, {0x0100, RX_EN, {"8F 2C", "8D 00"}},
        {0x0300, TX_EN, {"8F 28", "8E 80"}},  // unknown variant: standard module
    };
    for (const auto &c : cases) {
        Transmitter.module_enable[CYRF6936].port = c.pin ? 0xFFFFFFFFu : 0xBBBBBBBBu;
        Transmitter.module_enable[CYRF6936].pin = c.pin;
        restart_trace();
        CYRF_SetTxRxMode(c.mode);
        EXPECT_EQ(all_tx(), c.frames) << "pin " << c.pin << " mode " << c.mode;
    }
}

TEST_F(ChipTest, CyrfPacketPreambleCrcAndPower) {
    const u8 pkt[3] = {0x11, 0x22, 0x33};
    CYRF_WriteDataPacketLen(pkt, 3);
    CYRF_WritePreamble(0x333304);
    CYRF_ConfigCRCSeed(0xBEEF);
    CYRF_SetPower(TXPOWER_150mW);
    CYRF_StartReceive();
    EXPECT_EQ(all_tx(), (Frames{"81 03", "82 40", "A0 11 22 33", "82 80", "A4 04 33 33", "95 EF", "96 BE",
                                "03 00", "83 07", "85 80"}));
}

TEST_F(ChipTest, CyrfManufacturingId) {
    u8 id[6] = {1, 1, 1, 1, 1, 1};
    CYRF_GetMfgData(id);
    EXPECT_EQ(all_tx(), (Frames{"A5 FF", "25 00 00 00 00 00 00", "A5 00"}));
    EXPECT_EQ(radio_test::hex(id, 6), "00 00 00 00 00 00");

    // With a transmitter id the serial number stands in and the chip is not asked.
    Transmitter.txid = 0x12345678;
    restart_trace();
    u8 serial[6];
    MCU_SerialNumber(serial, 6);
    CYRF_GetMfgData(id);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(radio_test::hex(id, 6), radio_test::hex(serial, 6));
}

TEST_F(ChipTest, CyrfQuietChannelSearch) {
    struct Case {
        u8 count, space, min, max;
        std::string expect;
    } cases[] = {
        {3, 4, 4, 80, "04 08 0C"},   // all equally quiet: lowest wins, each blocks -4..+3
        {3, 4, 2, 80, "04 08 0C"},   // min raised to 4
        {2, 10, 4, 90, "04 0E"},     // max lowered to 80
        {3, 0, 20, 30, "14 14 14"},  // no spacing: the same channel again
    };
    for (const auto &c : cases) {
        restart_trace();
        u8 ch[3] = {0xEE, 0xEE, 0xEE};
        CYRF_FindBestChannels(ch, c.count, c.space, c.min, c.max);
        EXPECT_EQ(radio_test::hex(ch, c.count), c.expect);
        // Every one of the 80 channels is measured, then the receiver is restarted
        // (RX_CTRL reads back with its start bit clear) before the level is read.
        auto tunes = frames_starting(0x80, 2);
        ASSERT_EQ(tunes.size(), 80u);
        EXPECT_EQ(tx(tunes[79]), "80 4F");
        EXPECT_EQ(tx(tunes[0] + 1), "05 00");
        EXPECT_EQ(tx(tunes[0] + 2), "85 80");
        EXPECT_EQ(tx(tunes[0] + 3), "13 00");
        EXPECT_EQ(tx(tunes[0] + 4), "13 00");
        // Seed 0 and receive mode first, transmit mode last.
        Frames all = all_tx();
        Frames head(all.begin(), all.begin() + 4);
        EXPECT_EQ(head, (Frames{"95 00", "96 00", "8F 2C", "8E 20"}));
        EXPECT_EQ(tx(count() - 2), "8F 28");
    }
}

TEST_F(ChipTest, A7105FramesAndPower) {
    const u8 pkt[2] = {0xAB, 0xCD};
    A7105_WriteID(0x5475C52A);
    A7105_WriteData(pkt, 2, 0x40);
    EXPECT_EQ(all_tx(), (Frames{"06 54 75 C5 2A", "E0 05 AB CD", "0F 40", "D0"}));

    const u8 expect[TXPOWER_LAST] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F};
    for (int p = 0; p < TXPOWER_LAST; p++) {
        restart_trace();
        A7105_SetPower(p);
        ASSERT_EQ(count(), 1u);
        EXPECT_EQ(frame(0).tx[0], A7105_28_TX_TEST);
        EXPECT_EQ(frame(0).tx[1], expect[p]) << "level " << p;
    }
}

TEST_F(ChipTest, A7105ModesResetAndReads) {
    A7105_SetTxRxMode(TX_EN);
    A7105_SetTxRxMode(RX_EN);
    A7105_SetTxRxMode(TXRX_OFF);
    EXPECT_EQ(all_tx(), (Frames{"0B 33", "0C 31", "0B 31", "0C 33", "0B 33", "0C 33"}));

    restart_trace();
    // The three-wire read answers 0, not the chip's 0x9E: no chip.
    EXPECT_EQ(A7105_DriverReset(), 0);
    ASSERT_EQ(count(), 5u);
    EXPECT_EQ(tx(0), "00 00");
    EXPECT_EQ(tx(1), "0B 33");
    EXPECT_EQ(tx(2), "0C 33");
    EXPECT_EQ(frame(3).tx[0], 0x50);  // read PLL_II
    EXPECT_EQ(tx(4), "A0");

    restart_trace();
    u8 data[3] = {9, 9, 9};
    A7105_ReadData(data, 3);
    ASSERT_EQ(count(), 4u);
    EXPECT_EQ(tx(0), "F0");
    for (unsigned i = 1; i < 4; i++) EXPECT_EQ(frame(i).tx[0], 0x45);
    EXPECT_EQ(radio_test::hex(data, 3), "00 00 00");
}

TEST_F(ChipTest, CC2500FramesModesAndPower) {
    const u8 pkt[2] = {0x01, 0x02};
    u8 in[2];
    CC2500_WriteData(pkt, 2);
    CC2500_ReadData(in, 2);
    CC2500_ReadReg(CC2500_0E_FREQ1);
    EXPECT_EQ(all_tx(), (Frames{"3B", "7F 01 02", "35", "FF 00 00", "8E 00"}));

    struct Case {
        u8 config;
        TXRX_State mode;
        Frames frames;
    } cases[] = {
        {0, TX_EN, {"00 2F", "02 6F"}},
        {0, RX_EN, {"02 2F", "00 6F"}},
        {0, TXRX_OFF, {"02 2F", "00 2F"}},
        {CC2500_REVERSE_GD02, TX_EN, {"02 2F", "00 6F"}},
        {CC2500_REVERSE_GD02, RX_EN, {"00 2F", "02 6F"}},
    };
    for (const auto &c : cases) {
        Transmitter.module_config[CC2500] = c.config;
        restart_trace();
        CC2500_SetTxRxMode(c.mode);
        EXPECT_EQ(all_tx(), c.frames) << "config " << int(c.config) << " mode " << c.mode;
    }
    Transmitter.module_config[CC2500] = 0;

    const int levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
    const u8 expect[] = {0xC6, 0x97, 0x6E, 0x7F, 0xA9, 0xBB, 0xFE, 0xFF, 0xFF};
    for (size_t i = 0; i < ARRAY_COUNT(levels); i++) {
        restart_trace();
        CC2500_SetPower(levels[i]);
        ASSERT_EQ(count(), 1u);
        EXPECT_EQ(frame(0).tx[0], 0x3E);
        EXPECT_EQ(frame(0).tx[1], expect[i]) << "level " << levels[i];
    }
}

TEST_F(ChipTest, CC2500ResetSequence) {
    EXPECT_EQ(CC2500_DriverReset(), 0);  // FREQ1 reads 0 on the echo bus, not 0xC4
    EXPECT_EQ(all_tx(), (Frames{"30", "02 2F", "00 2F", "8E 00"}));
}

TEST_F(ChipTest, Nrf24RfSetupKeepsRateAndPowerApart) {
    NRF24L01_Initialize();
    struct Step {
        bool rate;
        u8 value;
        const char *frame;
    } steps[] = {
        {false, TXPOWER_100uW, "26 09"}, {true, NRF24L01_BR_2M, "26 09"}, {true, NRF24L01_BR_250K, "26 21"},
        {false, TXPOWER_30mW, "26 25"},  {false, TXPOWER_3mW, "26 23"},   {false, TXPOWER_10mW, "26 23"},
        {false, TXPOWER_150mW, "26 27"}, {true, NRF24L01_BR_1M, "26 07"}, {false, TXPOWER_1mW, "26 01"},
    };
    for (const auto &s : steps) {
        restart_trace();
        if (s.rate)
            NRF24L01_SetBitrate(s.value);
        else
            NRF24L01_SetPower(s.value);
        EXPECT_EQ(all_tx(), Frames{s.frame}) << (s.rate ? "rate " : "power ") << int(s.value);
    }
}

TEST_F(ChipTest, Nrf24ModesAndReset) {
    NRF24L01_SetTxRxMode(TX_EN);
    EXPECT_EQ(all_tx(), (Frames{"27 70", "20 0E"}));
    restart_trace();
    NRF24L01_SetTxRxMode(RX_EN);
    EXPECT_EQ(all_tx(), (Frames{"27 70", "20 0F", "27 70", "20 0F"}));
    restart_trace();
    EXPECT_EQ(NRF24L01_Reset(), 1);
    EXPECT_EQ(all_tx(), (Frames{"E1", "E2", "FF", "07 FF", "20 08"}));

    restart_trace();
    const u8 d[2] = {0x5A, 0xA5};
    u8 in[2] = {0, 0};
    EXPECT_EQ(NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, d, 2), 0x30);  // status: the echoed first byte
    NRF24L01_WritePayload(d, 2);
    NRF24L01_ReadPayload(in, 2);
    NRF24L01_Activate(0x73);
    EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_1D_FEATURE), 0xFF);
    EXPECT_EQ(all_tx(), (Frames{"30 5A A5", "A0 5A A5", "61 FF FF", "50 73", "1D FF"}));
    EXPECT_EQ(radio_test::hex(in, 2), "FF FF");
}

TEST_F(ChipTest, Nrf24CeLineOnSwitchBoard) {
    // With a switch board, CE is a switch output: the mode change reroutes it.
    Transmitter.module_enable[MULTIMOD].port = 0xFFFFFFFFu;
    NRF24L01_SetTxRxMode(TX_EN);
    NRF24L01_SetTxRxMode(TXRX_OFF);
    EXPECT_EQ(all_tx(), (Frames{"27 70", "20 0E", "20 08"}));
}

TEST_F(ChipTest, Bk2421DetectedOnEchoBus) {
    struct Case {
        int set;
        size_t rows;
        const char *reg3;
    } cases[] = {{BK2421_1MBPS, 10, "23 99 00 39 21"}, {BK2421_2MBPS, 17, "23 F9 00 39 21"}};
    for (const auto &c : cases) {
        restart_trace();
        CONSOLE_CaptureBegin();
        EXPECT_EQ(NRF24L01_DetectBK2421(c.set), 1);  // STATUS reads 0xFF: bit 7 set
        EXPECT_STREQ(CONSOLE_Captured(), "Trying to switch banks\nBK2421 detected\n");
        CONSOLE_CaptureEnd();
        Frames f = all_tx();
        ASSERT_EQ(f.size(), c.rows + 3);
        EXPECT_EQ(f.front(), "50 53");
        EXPECT_EQ(f[1], "07 FF");
        EXPECT_EQ(f[5], c.reg3);
        EXPECT_EQ(f.back(), "50 53");
        EXPECT_EQ(f[f.size() - 2].substr(0, 2), "24");  // register 4 rewritten last
    }
    EXPECT_EQ(tx(2 + 14), "2E 41 10 04 82 20 08 08 F2 7D EF FF");
}

TEST_F(ChipTest, Xn297Addresses) {
    NRF24L01_Initialize();
    XN297_Reset();
    const u8 addr[6] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6};
    XN297_SetTXAddr(addr, 2);  // clamped to 3: the preamble shifted down by one
    XN297_SetTXAddr(addr, 6);  // clamped to 5
    EXPECT_EQ(all_tx(), (Frames{"23 01", "30 0F 71 0C 00 00", "23 03", "30 55 0F 71 0C 00"}));

    restart_trace();
    XN297_SetRXAddr(addr, 5);  // scrambled: byte i XOR scramble[4 - i]
    XN297_SetScrambledMode(XN297_UNSCRAMBLED);
    XN297_SetRXAddr(addr, 5);
    EXPECT_EQ(all_tx(), (Frames{"23 03", "2A 44 28 88 75 26", "23 03", "2A C1 C2 C3 C4 C5"}));

    restart_trace();
    XN297_Configure(0x0E);  // CRC requested: done in software, chip CRC bits cleared
    EXPECT_EQ(all_tx(), Frames{"20 02"});
}

TEST_F(ChipTest, Xn297PayloadFrames) {
    // Known answers: address reversed and whitened, payload bit-reversed and
    // whitened, CRC-16 (0x1021 from 0xB5D2) XOR the length's table entry.
    struct Case {
        int scrambled, crc;
        std::vector<u8> addr, msg;
        const char *frame;
    } cases[] = {
        {1, 1, {1, 2, 3, 4, 5}, {0x01, 0x80}, "A0 E6 B5 48 E8 84 3C E4 28 09"},
        {0, 1, {0xC1, 0xC2, 0xC3}, {0x12, 0x34, 0x56}, "A0 55 C3 C2 C1 48 2C 6A 09 7F"},
        {1, 0, {0xC1, 0xC2, 0xC3}, {0x12}, "A0 55 20 73 8A A2"},
    };
    for (const auto &c : cases) {
        NRF24L01_Initialize();
        XN297_Reset();
        XN297_SetScrambledMode(c.scrambled);
        XN297_SetTXAddr(c.addr.data(), (int)c.addr.size());
        XN297_Configure(c.crc ? 0x0E : 0x02);
        restart_trace();
        XN297_WritePayload(c.msg.data(), (int)c.msg.size());
        EXPECT_EQ(all_tx(), Frames{c.frame});
    }

    // Reading descrambles what arrived (the echo bus delivers 0xFF).
    NRF24L01_Initialize();
    XN297_Reset();
    const u8 a5[5] = {1, 2, 3, 4, 5};
    XN297_SetTXAddr(a5, 5);
    u8 in[3];
    XN297_ReadPayload(in, 3);
    EXPECT_EQ(radio_test::hex(in, 3), "C2 58 99");

    // An oversized request never reads past the frame or the whitening table.
    u8 big[40];
    restart_trace();
    XN297_ReadPayload(big, 40);
    EXPECT_EQ(frame(0).len, 33u);
}

TEST_F(ChipTest, AvrProgrammingOnEchoBus) {
    // A real AVR answers the enable instruction with 0x53 in the third byte;
    // the echo bus answers 0x00, so the start gives up after five attempts.
    EXPECT_EQ(AVR_StartProgram(), 0u);
    EXPECT_EQ(all_tx(), Frames(5, "AC 53 00 00"));

    // Reads answer the echoed last byte (0x00): a zero image verifies, anything
    // else fails at the first differing byte and says where.
    restart_trace();
    EXPECT_EQ(AVR_Erase(), 0);
    EXPECT_EQ(tx(0), "AC 80 00 00");
    EXPECT_EQ(tx(1), "20 00 00 00");
    EXPECT_EQ(count(), 2u);  // stops at the first byte that is not erased

    // Reading back gives the echoed address bytes, so a verify must fail and say where.
    const u8 image[3] = {0x00, 0x00, 0x00};
    CONSOLE_CaptureBegin();
    EXPECT_EQ(AVR_Verify(image, 3), 1);
    const u8 wrong[3] = {0x00, 0x00, 0x12};
    EXPECT_EQ(AVR_Verify(wrong, 3), 0);
    EXPECT_STREQ(CONSOLE_Captured(), "@0001.0: 00 != 12\n");
    CONSOLE_CaptureEnd();
    EXPECT_EQ(AVR_VerifyFuses(), 0);
}
