// Every other device of the transmitter: pins of the radio modules, the
// chip identity, backlight, video receiver and the devices that have nothing
// to do on the desktop.
#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "target.h"

volatile u16 ppmChannels[NUM_PPM_INPUTS];
volatile u8 ppmSync;
volatile u8 ppmin_num_channels;

namespace {
constexpr const char *TX_NAME = "ZODE-12-Did";
constexpr u8 default_serial[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr u32 SERIAL_SEED = 0x5A17C0DEu;

struct PortCode {
    char letter;
    u32 code;
};
// G has a code of its own; F and S share the catch-all code.
constexpr PortCode port_codes[] = {
    {'A', 0xAAAAAAAA}, {'B', 0xBBBBBBBB}, {'C', 0xCCCCCCCC}, {'D', 0xDDDDDDDD},
    {'E', 0xEEEEEEEE}, {'G', 0xABCDEFAB}, {'F', 0xFFFFFFFF}, {'S', 0xFFFFFFFF},
};
const char *const module_enable_names[] = {"CYRF6936", "A7105", "CC2500", "NRF24L01"};

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
}

// Parses a decimal (ports A-G) or hexadecimal (F, S) number; -1 when the
// text is not a number.
long parse_number(const char *s, int base) {
    if (!*s) return -1;
    long v = 0;
    for (; *s; s++) {
        int d;
        char c = upper(*s);
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * base + d;
        if (v > 0xFFFF) return 0x10000;  // too big for any pin field
    }
    return v;
}
}  // namespace

void MCU_InitModules() {
    Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBB;
    Transmitter.module_enable[CYRF6936].pin = 0x1000;
    Transmitter.module_poweramp |= 1;
}

int MCU_SetPin(struct mcu_pin *pin, const char *name) {
    if (!strcasecmp(name, "None")) {
        pin->port = 0;
        pin->pin = 0;
        return 1;
    }
    char letter = upper(name[0]);
    const PortCode *pc = nullptr;
    for (const PortCode &p : port_codes)
        if (p.letter == letter) pc = &p;
    if (!pc) return 0;
    pin->port = pc->code;
    if (letter == 'F' || letter == 'S') {
        long v = parse_number(name + 1, 16);
        if (v < 0 || v > 0xFFFF) return 0;
        pin->pin = (u16)v;
    } else {
        long n = parse_number(name + 1, 10);
        // The record keeps the port letter's code even when the pin is refused.
        if (n < 0 || n > 15) return 0;
        pin->pin = (u16)(1u << n);
    }
    int module = -1;
    for (int m = 0; m < 4; m++)
        if (pin == &Transmitter.module_enable[m]) module = m;
    if (module >= 0) {
        tfp_printf("Set %s Enable: %s ", module_enable_names[module], name);
        tfp_printf("port: %08x pin: %04x\n", (unsigned)pin->port, (unsigned)pin->pin);
        return 1;
    }
    return 0;
}

const char *MCU_GetPinName(char *str, const struct mcu_pin *pin) {
    char letter = 0;
    for (const PortCode &p : port_codes)
        if (p.code == pin->port && !letter) letter = p.letter;
    int bit = -1;
    for (int i = 0; i < 16; i++)
        if (pin->pin == (1u << i)) bit = i;
    if (!letter || bit < 0) {
        strcpy(str, "None");
        return str;
    }
    tfp_sprintf(str, "%c%d", letter, bit);
    return str;
}

void MCU_SerialNumber(u8 *var, int len) {
    int n = len < 12 ? len : 12;
    if (n <= 0) return;
    if (Transmitter.txid == 0) {
        memcpy(var, default_serial, (size_t)n);
        return;
    }
    u32 state = SERIAL_SEED;
    u32 id = Transmitter.txid;
    for (int i = 0; i < 4; i++) rand32_r(&state, (u8)(id >> (8 * i)));
    u32 words[4];
    for (u32 &w : words) w = rand32_r(&state, 0);
    memcpy(var, &words[1], (size_t)n);
}

void BACKLIGHT_Init() {}
void BACKLIGHT_Brightness(unsigned level) {
    tfp_printf("Backlight: %d\n", (int)level);
}
void LCD_Contrast(unsigned level) {
    tfp_printf("Contrast: %d\n", (int)level);
}
void VIDEO_SetChannel(int ch) {
    tfp_printf("Video Channel: %d\n", ch);
}
void VIDEO_Enable(int on) {
    tfp_printf("Video Enable: %s\n", on ? "On" : "Off");
}
void VIDEO_Brightness(int level) {
    tfp_printf("Video Brightness: %d\n", level);
}
void VIDEO_Contrast(int level) {
    tfp_printf("Video Contrast: %d\n", level);
}

void Initialize_ButtonMatrix() {}
void SPIFlash_Init() {}
void SPI_FlashBlockWriteEnable(unsigned) {}
void UART_Initialize() {}
void UART_SetDataRate(u32) {}
u8 UART_Send(u8 *, u16) {
    return 0;
}
void init_err_handler() {}
void PPMin_Start() {}
void PPMin_Stop() {}
void PPMin_TIM_Init() {}
u32 SPIFlash_ReadID() {
    return 0x12345678;
}
u32 ReadFlashID() {
    return 0;
}

const char *BOOTLOADER_Read(int slot) {
    return slot == 0 ? TX_NAME : "";
}

void TxName(u8 *var, int len) {
    if (len <= 0) return;
    strlcpy((char *)var, TX_NAME, (size_t)(len < 12 ? len : 12));
}

void _usleep(u32 usec) {
    // On the virtual clock time stands still while firmware code runs, so a
    // host sleep would only make a headless run slower.
    if (!EMU_ClockIsVirtual()) usleep(usec);
}
