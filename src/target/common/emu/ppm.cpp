// The PPM output: on the transmitter a timer shapes the pulse train on the
// trainer port; here each frame becomes a console line and a radio trace line.
// Runs in tick context: the firmware's own print and static buffers only.
#include "target.h"

namespace {
// "<low> <pulse> ...": numbers of 16 bits, at most 12 pulses.
char trace_text[8 + NUM_OUT_CHANNELS * 8];
}  // namespace

// `pulses` ends at its first 0 entry; the driver never reads past the 12
// channels the firmware can send, whatever the list holds.
void PPM_Enable(unsigned low_time, volatile u16 *pulses) {
    tfp_printf("PPM: low=%d ", (int)low_time);
    int k = 0;
    tfp_snprintf(trace_text, (int)sizeof(trace_text), "%d", (int)low_time);
    while (trace_text[k]) k++;
    for (int i = 0; pulses && i < NUM_OUT_CHANNELS && pulses[i]; i++) {
        unsigned width = pulses[i];
        tfp_printf("%04d ", (int)width);
        tfp_snprintf(trace_text + k, (int)sizeof(trace_text) - k, " %u", width);
        while (trace_text[k]) k++;
    }
    tfp_printf("\n");
    EMU_TraceRadioText("PPM", trace_text);
}
