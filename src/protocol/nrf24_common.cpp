// The pieces every NRF24L01 module shares; see nrf24_common.h.
#include "protocol/nrf24_common.h"

#include "music.h"
#include "protocol/id_seed.h"
#include "target.h"

namespace {
u8 framing = NRF24_PLAIN;
u8 (*ack_status_source)() = nullptr;
struct {
    u16 left;    // bind packets still to send; 0: bound
    u8 endless;  // bind until the module calls NRF24_BindEnd
} binding;
u16 (*timer_cb)() = nullptr;

bool xn297() {
    return framing != NRF24_PLAIN;
}

// The chip supports addresses of 3 to 5 bytes; other widths are moved to the nearest limit.
u8 clamp_width(u8 w) {
    return w < 3 ? 3 : w > 5 ? 5 : w;
}

// Walks one option of a table: returns the index of its first value and
// the number of values; *next gets the index of the following option.
int option_at(const char *const *opts, int idx, int *count) {
    // Each option is a name, its values and a null; another null in place of a name ends the
    // table. With {"A", "x", "y", null, "B", "p", null, null}, option 1 is found by skipping from
    // index 0 to 4, which returns 5 with a count of 1.
    int i = 0;
    for (int o = 0; opts[i]; o++) {
        int first = i + 1;
        int n = 0;
        while (opts[first + n]) n++;
        if (o == idx) {
            *count = n;
            return first;
        }
        i = first + n + 1;
    }
    *count = 0;
    return -1;
}

// Tells a number range (low, high and an optional third non-zero number) from a list of choices.
// Two leading values that both convert to 0 count as a list.
bool numeric(const char *const *v, int n) {
    if (n < 2) return false;
    int a = exact_atoi(v[0]);
    int b = exact_atoi(v[1]);
    return (a || b) && (n == 2 || (n == 3 && exact_atoi(v[2]) != 0));
}
}  // namespace

int NRF24_DetectBK2421ForRate(u8 bitrate) {
    // Rates other than 2 Mbps, 250 kbps included, use the 1 Mbps setting.
    return NRF24L01_DetectBK2421(bitrate == NRF24L01_BR_2M ? BK2421_2MBPS : BK2421_1MBPS);
}

u8 NRF24_Framing() {
    return framing;
}

void NRF24_SetFraming(u8 f) {
    framing = f;
    if (f == NRF24_XN297) XN297_SetScrambledMode(XN297_SCRAMBLED);
    if (f == NRF24_XN297_UNSCRAMBLED) XN297_SetScrambledMode(XN297_UNSCRAMBLED);
}

int NRF24_ChipSetup(const Nrf24Setup &s) {
    NRF24L01_Initialize();
    XN297_Reset();
    NRF24_SetFraming(s.framing);
    u8 width = clamp_width(s.addr_width);
    if (xn297())
        XN297_Configure(s.config);
    else
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, s.config);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, s.en_aa);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, s.en_rxaddr);
    if (!xn297()) NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, (u8)(width - 2));
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, s.setup_retr);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, s.rf_ch);
    NRF24L01_SetBitrate(s.bitrate);
    NRF24L01_SetPower(Model.tx_power);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    if (s.payload_width) NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, s.payload_width);
    if (s.feature || s.dynpd) {
        NRF24L01_Activate(0x73);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, s.dynpd);
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, s.feature);
    }
    if (s.tx_addr) NRF24_SetTxAddr(s.tx_addr, width);
    if (s.rx_addr) {
        if (xn297())
            XN297_SetRXAddr(s.rx_addr, width);
        else
            NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, s.rx_addr, width);
    }
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    if (s.bk2421_set >= 0) return NRF24L01_DetectBK2421(s.bk2421_set);
    return NRF24_DetectBK2421ForRate(s.bitrate);
}

void NRF24_StartTx(const Nrf24Setup &s) {
    NRF24_ChipSetup(s);
    NRF24_SetMode(TX_EN);
    NRF24_PowerInit();
}

void NRF24_SetMode(enum TXRX_State mode) {
    NRF24L01_SetTxRxMode(mode);
    if (!xn297() || mode == TXRX_OFF) return;
    // Replaces the config value given to NRF24_ChipSetup. The two values differ only in bit 0,
    // which selects receiving.
    XN297_Configure(mode == TX_EN ? 0x0E : 0x0F);
}

u8 NRF24_Send(const u8 *payload, u8 len) {
    // Old flags and unsent data go first: a leftover retry flag would block sending, and a
    // leftover sent flag would look like success for this packet.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    if (xn297()) return XN297_WritePayload(payload, len);
    // The chip's FIFO holds 32 bytes per payload. This limit applies to plain framing only; XN297
    // lengths are passed on as given.
    if (len > 32) len = 32;
    return NRF24L01_WritePayload(payload, len);
}

u8 NRF24_SendOn(u8 channel, const u8 *payload, u8 len) {
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    return NRF24_Send(payload, len);
}

void NRF24_SetTxAddr(const u8 *addr, u8 width) {
    if (xn297())
        XN297_SetTXAddr(addr, width);
    else
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, width);
}

void NRF24_SetAckStatusSource(u8 (*source)()) {
    ack_status_source = source;
}

namespace {
u8 ack_status() {
    u8 status = NRF24L01_ReadReg(NRF24L01_07_STATUS);
    // A registered source overrides the chip's status, but the register is read in both cases.
    return ack_status_source ? ack_status_source() : status;
}
}  // namespace

bool NRF24_SentFlag() {
    return (ack_status() & (1 << NRF24L01_07_TX_DS)) != 0;
}

u8 NRF24_PacketAck() {
    u8 status = ack_status();
    // Looks at data sent (0x20) and retries exhausted (0x10) together; neither or both set counts
    // as pending.
    switch (status & 0x30) {
        case 0x20:
            return PKT_ACKED;
        case 0x10:
            return PKT_TIMEOUT;
        default:
            return PKT_PENDING;
    }
}

u8 NRF24_Receive(u8 *buf, u8 len) {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & (1 << NRF24L01_07_RX_DR))) return 0;
    if (len > 32) len = 32;
    if (xn297())
        XN297_ReadPayload(buf, len);
    else
        NRF24L01_ReadPayload(buf, len);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 1 << NRF24L01_07_RX_DR);
    // Also drops any further packets waiting in the FIFO, so a caller gets one packet per poll.
    NRF24L01_FlushRx();
    return len;
}

u8 NRF24_ReceiveDynamic(u8 *buf, u8 max) {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & (1 << NRF24L01_07_RX_DR))) return 0;
    u8 len = NRF24L01_GetDynamicPayloadSize();
    if (max > 32) max = 32;
    // An empty or oversized packet is not copied and the result is 0, the same as for no packet.
    // The flag and the FIFO are still cleared below, so that it cannot block later ones.
    if (len == 0 || len > max) {
        len = 0;
    } else {
        NRF24L01_ReadPayload(buf, len);
    }
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 1 << NRF24L01_07_RX_DR);
    NRF24L01_FlushRx();
    return len;
}

u32 NRF24_MakeId(u32 draws[4]) {
    u32 lfsr = PROTO_ID_SEED;
    u32 id = Model.fixed_id;
    // The fixed id is stirred in lowest byte first. With an id of 0 the result depends on the seed
    // alone.
    if (id)
        for (int i = 0; i < 4; i++) rand32_r(&lfsr, (u8)(id >> (8 * i)));
    u32 v = 0;
    // The return value is the fourth draw; callers that need the earlier ones pass an array.
    // Changing the number or order of draws changes the ids and unpairs bound receivers.
    for (int i = 0; i < 4; i++) {
        v = rand32_r(&lfsr, 0);
        if (draws) draws[i] = v;
    }
    return v;
}

u32 NRF24_IdFromRecords() {
    // Covers the complete records, so editing any model or transmitter setting can change the id
    // and call for a new bind.
    return Crc(&Model, sizeof(Model)) ^ Crc(&Transmitter, sizeof(Transmitter));
}

void NRF24_PutId(u8 *addr, u32 id) {
    for (int i = 0; i < 4; i++) addr[i] = (u8)(id >> (8 * i));
}

void NRF24_BindBegin(u16 packets, u32 ms, int tune) {
    binding.left = packets;
    binding.endless = packets == 0 || ms == 0xFFFFFFFFu;
    PROTOCOL_SetBindState(binding.endless ? 0xFFFFFFFFu : ms);
    if (tune) MUSIC_Play(MUSIC_TELEMALARM1);
}

bool NRF24_BindActive() {
    return binding.left > 0 || binding.endless;
}

bool NRF24_BindSent(int tune) {
    if (binding.endless || binding.left == 0) return false;
    if (--binding.left) return false;
    NRF24_BindEnd(tune);
    return true;
}

void NRF24_BindEnd(int tune) {
    binding = {};
    PROTOCOL_SetBindState(0);
    if (tune) MUSIC_Play(MUSIC_DONE_BINDING);
}

void NRF24_StepHops(u8 *hop, int n, u8 first, u8 span, u8 start, u8 step) {
    for (int i = 0; i < n; i++) hop[i] = (u8)(first + (start + i * step) % span);
}

void NRF24_HopTableBind(u8 *p, u8 kind, const u8 *id, const u8 *hops, u8 *k) {
    p[0] = (u8)(kind + *k);
    for (int i = 0; i < 4; i++) p[1 + i] = id[i];
    for (int i = 0; i < 5; i++) p[5 + i] = hops[5 * *k + i];
    *k = (u8)((*k + 1) & 3);
}

u8 NRF24_AppliedPower;

void NRF24_PowerInit() {
    NRF24_AppliedPower = Model.tx_power;
}

bool NRF24_PowerApply() {
    NRF24_AppliedPower = Model.tx_power;
    NRF24L01_SetPower(NRF24_AppliedPower);
    return true;
}

s32 NRF24_Stick(int idx) {
    // An index outside the outputs reads as a centred stick.
    if (idx < 0 || idx >= NUM_OUT_CHANNELS) return 0;
    s32 v = Channels[idx];
    return v < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : v > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : v;
}

s32 NRF24_Scale(int idx, s32 lo, s32 hi) {
    s32 v = NRF24_Stick(idx);
    // The 64-bit product avoids overflow before the division, which drops the fraction: a stick
    // halfway along its travel gives 127 on 0..255. Swapping lo and hi reverses the direction.
    return lo + (s32)(((s64)(v - CHAN_MIN_VALUE) * (hi - lo)) / (CHAN_MAX_VALUE - CHAN_MIN_VALUE));
}

// Channels count from 1 here, unlike the index of NRF24_Stick, and a centred channel is off.
bool NRF24_ChannelOn(int n) {
    return n >= 1 && n <= NUM_OUT_CHANNELS && Channels[n - 1] > 0;
}

bool NRF24_SwitchOn(int n) {
    // A channel beyond the model's channel count stays off whatever its output holds.
    return Model.num_channels >= n && NRF24_ChannelOn(n);
}

u8 NRF24_SwitchBits(int n) {
    u8 bits = 0;
    for (int i = 0; i < n; i++)
        if (NRF24_SwitchOn(5 + i)) bits |= (u8)(1 << i);
    return bits;
}

// Joins the flags of all switches that are on: with {5, 0x01} and {7, 0x04} both on, the result is
// 0x05.
u32 NRF24_SwitchFlags(const Nrf24SwitchFlag *table, int n) {
    u32 flags = 0;
    for (int i = 0; i < n; i++)
        if (NRF24_SwitchOn(table[i].channel)) flags |= table[i].flag;
    return flags;
}

int NRF24_OptionCount(const char *const *opts, int idx) {
    if (!opts) return 0;
    int n;
    int first = option_at(opts, idx, &n);
    // Number ranges return 0 just like missing options, as they have no list of choices.
    if (first < 0 || numeric(opts + first, n)) return 0;
    return n;
}

void NRF24_RepairOptions(const char *const *opts) {
    if (!opts) return;
    for (int o = 0; o < NUM_PROTO_OPTS; o++) {
        int n;
        int first = option_at(opts, o, &n);
        // Options are stored in sequence, so once one is missing there are no later ones.
        if (first < 0) break;
        s16 &v = Model.proto_opts[o];
        // A range moves the stored value to its nearest limit, whereas a list falls back to its
        // first choice: 5 in a two-entry list becomes 0.
        if (numeric(opts + first, n)) {
            int lo = exact_atoi(opts[first]);
            int hi = exact_atoi(opts[first + 1]);
            if (v < lo) v = (s16)lo;
            if (v > hi) v = (s16)hi;
        } else if (v < 0 || v >= n) {
            v = 0;
        }
    }
}

void NRF24_StartTimer(unsigned first_us, u16 (*cb)()) {
    timer_cb = cb;
    CLOCK_StartTimer(first_us, cb);
}

Nrf24Callback NRF24_TimerCallback() {
    return timer_cb;
}

uintptr_t NRF24_Cmds(const Nrf24Module &m, enum ProtoCmds cmd) {
    switch (cmd) {
        case PROTOCMD_INIT:
        case PROTOCMD_BIND:
            NRF24_RepairOptions(m.opts);
            CLOCK_StopTimer();
            binding = {};
            m.start(cmd == PROTOCMD_BIND);
            return 0;
        case PROTOCMD_DEINIT:
        case PROTOCMD_RESET:
            CLOCK_StopTimer();
            return NRF24L01_Reset() ? 1 : (uintptr_t)(intptr_t)-1;
        case PROTOCMD_CHECK_AUTOBIND:
            return m.autobind;
        case PROTOCMD_NUMCHAN:
            return m.channels ? m.channels() : m.num_channels;
        case PROTOCMD_DEFAULT_NUMCHAN:
            return m.default_channels ? m.default_channels : m.num_channels;
        case PROTOCMD_CURRENT_ID:
            return m.current_id ? m.current_id() : Model.fixed_id;
        case PROTOCMD_GETOPTIONS:
            NRF24_RepairOptions(m.opts);
            return reinterpret_cast<uintptr_t>(m.opts);
        case PROTOCMD_TELEMETRYSTATE:
            if (m.telem_opt < 0) return (uintptr_t)(intptr_t)PROTO_TELEM_UNSUPPORTED;
            return Model.proto_opts[m.telem_opt] == m.telem_on ? PROTO_TELEM_ON : PROTO_TELEM_OFF;
        case PROTOCMD_TELEMETRYTYPE:
            return m.telem_opt < 0 ? 0 : m.telem_type;
        default:
            return 0;
    }
}
