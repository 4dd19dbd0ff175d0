// The radio bench in process: real microsecond protocol time on the virtual
// clock, and the four chip models driven through the firmware's own chip
// drivers, their answers read as each chip's datasheet describes them.
#include <string>
#include <vector>

#include "protocol/spi/a7105.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"
#include "protocol_test_util.h"

namespace {
std::vector<u64> call_times;
u16 call_result;
u16 record_call() {
    call_times.push_back(EMU_ClockMicros());
    return call_result;
}
std::vector<u32> call_ms;
u16 record_ms() {
    call_ms.push_back(CLOCK_getms());
    return 2400;
}
}  // namespace

class RealTimeTest : public radio_test::RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        EMU_ClockSetRadioReal(1);
        call_times.clear();
        call_ms.clear();
    }
    void TearDown() override {
        EMU_ClockSetRadioReal(0);
        RadioTest::TearDown();
    }
};

TEST_F(RealTimeTest, CallbacksRunAtTheirMicrosecond) {
    struct Case {
        u16 result;
        u64 expected_gap;  // between runs, in microseconds
    } cases[] = {
        {150, 150}, {2400, 2400}, {1000, 1000},
        {1, 1},     {0, 1000},  // zero: again at the next 1 ms tick, as with the millisecond unit
    };
    for (const Case &c : cases) {
        EMU_ClockReset();
        EMU_ClockSetMs(100000);
        call_times.clear();
        call_result = c.result;
        CLOCK_StartTimer(700, record_call);
        EMU_ClockAdvance(20);
        ASSERT_GE(call_times.size(), 2u) << "result " << c.result;
        EXPECT_EQ(call_times[0], 100000u * 1000 + 700) << "result " << c.result;
        if (c.result == 0) {
            EXPECT_EQ(call_times[1], 100001u * 1000);
        }
        for (size_t i = c.result ? 1 : 2; i < call_times.size(); i++)
            ASSERT_EQ(call_times[i] - call_times[i - 1], c.expected_gap)
                << "result " << c.result << " run " << i;
        // Every run due within the 20 ms happened (a delay of 1 us is capped
        // at 1000 runs per millisecond, which is exactly one per microsecond).
        u64 end = 100020u * 1000;
        EXPECT_GT(call_times.back() + c.expected_gap, c.result ? end - 1 : end - 1000)
            << "result " << c.result;
    }
}

TEST_F(RealTimeTest, MillisecondClockAndSlotsKeepTheirSchedule) {
    CLOCK_StartTimer(2400, record_ms);
    EMU_ClockAdvance(12);
    // Runs at 102.400, 104.800, 107.200, 109.600 and 112.000 ms: the firmware
    // clock reads the whole millisecond.
    EXPECT_EQ(call_ms, (std::vector<u32>{100002, 100004, 100007, 100009, 100012}));
    EXPECT_EQ(CLOCK_getms(), 100012u);
    EXPECT_EQ(EMU_ClockMicros(), 100012000u);
}

TEST_F(RealTimeTest, StopAndRestartUseTheNewDueTime) {
    call_result = 500;
    CLOCK_StartTimer(300, record_call);
    EMU_ClockAdvance(1);
    CLOCK_StopTimer();
    EMU_ClockAdvance(5);
    ASSERT_EQ(call_times.size(), 2u);  // 100000.300 and 100000.800
    CLOCK_StartTimer(250, record_call);
    EMU_ClockAdvance(1);
    ASSERT_EQ(call_times.size(), 4u);
    EXPECT_EQ(call_times[2], 100006u * 1000 + 250);
    EXPECT_EQ(call_times[3], 100006u * 1000 + 750);
}

// The bench chips behind the firmware's drivers.
class BenchTest : public radio_test::RadioTest {
   protected:
    void SetUp() override {
        RadioTest::SetUp();
        EMU_RadioBench(RADIO_BENCH_ACK);
    }
    void TearDown() override {
        EMU_RadioBench(RADIO_BENCH_OFF);
        RadioTest::TearDown();
    }
    void queue(int module, std::vector<u8> bytes, int framing = AIR_PLAIN) {
        ASSERT_TRUE(EMU_AirQueue(module, bytes.data(), (unsigned)bytes.size(), framing));
    }
};

TEST_F(BenchTest, ResetsFindTheChipsPresent) {
    EXPECT_EQ(CYRF_Reset(), 1);
    EXPECT_EQ(A7105_Reset(), 1);
    EXPECT_EQ(CC2500_Reset(), 1);
    // The identity registers are read, not assumed: the reset frames carry them.
    bool framing_read = false;
    for (unsigned i = 0; i < count(); i++)
        if (frame(i).module == CYRF6936 && frame(i).len == 2 && frame(i).tx[0] == 0x10)
            framing_read = frame(i).rx[1] == 0xA5;
    EXPECT_TRUE(framing_read);
    // Plain storage spoils nothing: an identity register written over reads
    // back the new value until the next reset.
    CYRF_WriteRegister(CYRF_10_FRAMING_CFG, 0xA4);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_10_FRAMING_CFG), 0xA4);
    EXPECT_EQ(CYRF_Reset(), 1);
}

TEST_F(BenchTest, WrittenRegistersReadBack) {
    struct Case {
        int module;
        u8 reg, value;
    } cases[] = {
        {CYRF6936, CYRF_00_CHANNEL, 0x2A},      {CYRF6936, CYRF_03_TX_CFG, 0x0F},
        {CYRF6936, CYRF_15_CRC_SEED_LSB, 0x5A}, {A7105, A7105_0F_PLL_I, 0x37},
        {A7105, A7105_28_TX_TEST, 0x1F},        {CC2500, CC2500_0A_CHANNR, 0x44},
        {CC2500, CC2500_06_PKTLEN, 0x1E},       {NRF24L01, NRF24L01_05_RF_CH, 0x4C},
        {NRF24L01, NRF24L01_11_RX_PW_P0, 0x10},
    };
    for (const Case &c : cases) {
        u8 got = 0;
        switch (c.module) {
            case CYRF6936:
                CYRF_WriteRegister(c.reg, c.value);
                got = CYRF_ReadRegister(c.reg);
                break;
            case A7105:
                A7105_WriteReg(c.reg, c.value);
                got = A7105_ReadReg(c.reg);
                break;
            case CC2500:
                CC2500_WriteReg(c.reg, c.value);
                got = CC2500_ReadReg(c.reg);
                break;
            default:
                NRF24L01_WriteReg(c.reg, c.value);
                got = NRF24L01_ReadReg(c.reg);
                break;
        }
        EXPECT_EQ(got, c.value) << "module " << c.module << " register " << (int)c.reg;
    }
    // Multi-byte registers keep every byte.
    const u8 addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
    u8 back[5] = {};
    NRF24L01_ReadRegisterMulti(NRF24L01_10_TX_ADDR, back, 5);
    EXPECT_EQ(radio_test::hex(back, 5), "11 22 33 44 55");
}

TEST_F(BenchTest, CyrfTransmissionCompletesAfterItsAirTime) {
    const u8 pkt[16] = {0x8A};
    CYRF_WriteDataPacket(pkt);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80, 0x80);  // still on the air
    EXPECT_EQ(CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02, 0);
    EMU_ClockAdvance(1);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80, 0);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02, 0x02);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02, 0);  // reading clears TXC
}

TEST_F(BenchTest, CyrfReceivesAQueuedPacketWhenItListens) {
    CYRF_SetTxRxMode(RX_EN);
    CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS), 0);  // nothing on the air
    EXPECT_EQ(CYRF_ReadRegister(CYRF_05_RX_CTRL) & 0x80, 0x80);
    queue(CYRF6936, {0x30, 0x01, 0x02, 0x03, 0x04});
    // A packet arriving while the receiver listens is taken at once.
    EXPECT_EQ(CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS), 0x0A);  // RXC and a byte or more in the buffer
    EXPECT_EQ(CYRF_ReadRegister(CYRF_09_RX_COUNT), 5);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_05_RX_CTRL) & 0x80, 0);
    u8 got[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    CYRF_ReadDataPacketLen(got, 6);
    EXPECT_EQ(radio_test::hex(got, 6), "30 01 02 03 04 00");
    // The next listen without a packet finds nothing.
    CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS), 0);
    EXPECT_EQ(EMU_AirPending(CYRF6936), 0u);
    // The fill bits follow the length: 15 bytes RXB1 and RXB8, 16 also RXB16.
    for (unsigned len : {15u, 16u}) {
        std::vector<u8> pkt(len, 0x5A);
        queue(CYRF6936, pkt);
        CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
        EXPECT_EQ(CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS), len == 16 ? 0x3A : 0x1A) << len;
        EXPECT_EQ(CYRF_ReadRegister(CYRF_0A_RX_LENGTH), len);
    }
}

TEST_F(BenchTest, CyrfRssiIsANoiseFloorWithBusyChannels) {
    u8 level[80];
    for (u8 ch = 0; ch < 80; ch++) {
        CYRF_ConfigRFChannel(ch);
        level[ch] = CYRF_ReadRSSI(1);
    }
    int quiet = 0, busy = 0;
    for (u8 l : level) {
        quiet += l == 4;
        busy += l > 4;
    }
    EXPECT_EQ(quiet + busy, 80);
    EXPECT_GE(busy, 3);
    EXPECT_LE(busy, 12);
    EXPECT_GT(level[22], 10);
    // The quiet-channel search keeps away from them.
    u8 chans[3];
    CYRF_FindBestChannels(chans, 3, 4, 18, 80);
    for (u8 c : chans) EXPECT_EQ(level[c], 4) << (int)c;
}

TEST_F(BenchTest, Cc2500SendsAndReceivesWithStatusBytes) {
    ASSERT_EQ(CC2500_Reset(), 1);
    const u8 pkt[4] = {0x03, 0xAA, 0xBB, 0xCC};
    CC2500_WriteData(pkt, 4);
    EXPECT_EQ(CC2500_ReadReg(CC2500_35_MARCSTATE), 0x13);  // transmitting
    EXPECT_EQ(CC2500_ReadReg(CC2500_3A_TXBYTES), 4);
    EMU_ClockAdvance(1);
    EXPECT_EQ(CC2500_ReadReg(CC2500_35_MARCSTATE), 0x01);  // MCSM1 after reset: back to idle
    EXPECT_EQ(CC2500_ReadReg(CC2500_3A_TXBYTES), 0);

    queue(CC2500, {0x02, 0x11, 0x22});
    CC2500_Strobe(0x34);
    ASSERT_EQ(CC2500_ReadReg(CC2500_3B_RXBYTES), 5);
    u8 got[5];
    CC2500_ReadData(got, 5);
    EXPECT_EQ(got[0], 0x02);
    EXPECT_EQ(got[1], 0x11);
    EXPECT_EQ(got[2], 0x22);
    EXPECT_EQ(got[4] & 0x80, 0x80);  // CRC OK
    EXPECT_EQ(CC2500_ReadReg(CC2500_3B_RXBYTES), 0);
    // Without the appended status only the packet lands in the FIFO.
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x00);
    queue(CC2500, {0x01, 0x5A});
    CC2500_Strobe(0x34);
    EXPECT_EQ(CC2500_ReadReg(CC2500_3B_RXBYTES), 2);
}

TEST_F(BenchTest, A7105ModeBitsCalibrationAndFifo) {
    ASSERT_EQ(A7105_Reset(), 1);
    A7105_WriteReg(A7105_02_CALC, 0x01);
    EXPECT_EQ(A7105_ReadReg(A7105_02_CALC), 0);
    EXPECT_EQ(A7105_ReadReg(A7105_22_IF_CALIB_I) & A7105_MASK_FBCF, 0);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x08);
    EXPECT_EQ(A7105_ReadReg(A7105_25_VCO_SBCAL_I) & A7105_MASK_VBCF, 0);

    const u8 pkt[16] = {0x20};
    A7105_WriteData(pkt, 16, 0x30);
    EXPECT_EQ(A7105_ReadReg(A7105_00_MODE), 0x1B);  // on the air
    EMU_ClockAdvance(1);
    EXPECT_EQ(A7105_ReadReg(A7105_00_MODE), 0x1A);  // done
    A7105_Strobe(A7105_RX);
    EXPECT_EQ(A7105_ReadReg(A7105_00_MODE) & 0x01, 0x01);  // waiting
    queue(A7105, {0xE1, 0x02, 0x03});
    EXPECT_EQ(A7105_ReadReg(A7105_00_MODE) & 0x01, 0);  // received
    u8 got[4];
    A7105_ReadData(got, 4);
    EXPECT_EQ(radio_test::hex(got, 4), "E1 02 03 00");
}

TEST_F(BenchTest, NrfAcknowledgedOrNot) {
    // SETUP_RETR 0x15: 5 retransmits, each 500 us after the end of the one
    // before; 8 bytes take 164 us on the bench, so without an answer MAX_RT
    // comes 6 x 164 + 5 x 500 = 3484 us after the payload.
    struct Case {
        int mode;
        u8 en_aa;
        u8 status_1ms, status_3ms, status_4ms;  // bits 6-4
    } cases[] = {
        {RADIO_BENCH_ACK, 0x01, 0x20, 0x20, 0x20},
        {RADIO_BENCH_NOACK, 0x01, 0x00, 0x00, 0x10},
        {RADIO_BENCH_NOACK, 0x00, 0x20, 0x20, 0x20},  // without auto-acknowledge nothing waits for an answer
    };
    for (const Case &c : cases) {
        EMU_RadioBench(c.mode);
        NRF24L01_Initialize();
        NRF24L01_WriteReg(NRF24L01_01_EN_AA, c.en_aa);
        NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x15);
        NRF24L01_SetTxRxMode(TX_EN);
        const u8 pkt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        NRF24L01_FlushTx();
        NRF24L01_WritePayload(pkt, 8);
        EXPECT_EQ(NRF24L01_GetStatus() & 0x70, 0) << "mode " << c.mode;  // still on the air
        EMU_ClockAdvance(1);
        EXPECT_EQ(NRF24L01_GetStatus() & 0x70, c.status_1ms)
            << "mode " << c.mode << " en_aa " << (int)c.en_aa;
        EMU_ClockAdvance(2);
        EXPECT_EQ(NRF24L01_GetStatus() & 0x70, c.status_3ms)
            << "mode " << c.mode << " en_aa " << (int)c.en_aa;
        EMU_ClockAdvance(1);
        EXPECT_EQ(NRF24L01_GetStatus() & 0x70, c.status_4ms)
            << "mode " << c.mode << " en_aa " << (int)c.en_aa;
        if (c.status_4ms == 0x10) {
            EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_08_OBSERVE_TX), 0x15);
        }
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
        EXPECT_EQ(NRF24L01_GetStatus() & 0x70, 0);
    }
}

TEST_F(BenchTest, NrfIsNotABk2421) {
    CONSOLE_CaptureBegin();
    EXPECT_EQ(NRF24L01_DetectBK2421(BK2421_1MBPS), 0);
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_NE(out.find("nRF24L01 detected"), std::string::npos) << out;
}

TEST_F(BenchTest, NrfReceivesPlainAndXn297Packets) {
    NRF24L01_Initialize();
    XN297_Reset();
    // Fixed width: the packet is padded to RX_PW_P0.
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, 4);
    queue(NRF24L01, {0xA1, 0xA2});
    NRF24L01_SetTxRxMode(RX_EN);
    EXPECT_EQ(NRF24L01_GetStatus() & 0x40, 0);  // the receiver is still settling
    EMU_ClockAdvance(1);
    EXPECT_EQ(NRF24L01_GetStatus() & 0x4E, 0x40);  // RX_DR, pipe 0
    u8 got[4];
    NRF24L01_ReadPayload(got, 4);
    EXPECT_EQ(radio_test::hex(got, 4), "A1 A2 00 00");
    EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS) & 0x01, 0x01);  // empty again

    // Dynamic payloads: the width is the packet's.
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x04);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x01);
    queue(NRF24L01, {1, 2, 3, 4, 5, 6, 7});
    EMU_ClockAdvance(1);
    EXPECT_EQ(NRF24L01_GetDynamicPayloadSize(), 7);

    // XN297 frames come out of the XN297 layer as they were queued.
    for (int scrambled = 0; scrambled <= 1; scrambled++) {
        NRF24L01_FlushRx();
        const u8 addr[5] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
        XN297_SetScrambledMode(scrambled ? XN297_SCRAMBLED : XN297_UNSCRAMBLED);
        XN297_SetTXAddr(addr, 5);
        XN297_SetRXAddr(addr, 5);
        queue(NRF24L01, {0x10, 0x20, 0x30, 0xFE}, scrambled ? AIR_XN297_SCRAMBLED : AIR_XN297);
        EMU_ClockAdvance(1);
        u8 msg[4];
        XN297_ReadPayload(msg, NRF24L01_GetDynamicPayloadSize());
        EXPECT_EQ(radio_test::hex(msg, 4), "10 20 30 FE") << "scrambled " << scrambled;
    }
}

TEST_F(BenchTest, QueueHasAStatedCap) {
    const u8 pkt[2] = {0x01, 0x02};
    for (int i = 0; i < AIR_QUEUE_CAP; i++) ASSERT_TRUE(EMU_AirQueue(CC2500, pkt, 2, AIR_PLAIN)) << i;
    EXPECT_FALSE(EMU_AirQueue(CC2500, pkt, 2, AIR_PLAIN));
    EXPECT_EQ(EMU_AirPending(CC2500), (unsigned)AIR_QUEUE_CAP);
    EXPECT_EQ(EMU_AirPending(A7105), 0u);  // one queue per chip
    // Longer than the chip can take, or no chip at all: refused.
    u8 big[AIR_PACKET_MAX] = {};
    EXPECT_FALSE(EMU_AirQueue(NRF24L01, big, 33, AIR_PLAIN));
    EXPECT_TRUE(EMU_AirQueue(NRF24L01, big, 32, AIR_PLAIN));
    EXPECT_FALSE(EMU_AirQueue(MULTIMOD, big, 1, AIR_PLAIN));
    // Taking one frees one place.
    CC2500_Strobe(0x34);
    EXPECT_TRUE(EMU_AirQueue(CC2500, pkt, 2, AIR_PLAIN));
}
