// The timer, permanent timer, telemetry alarm and telemetry monitor pages.
#include "support/page_fixture.h"

#include "pages/480x272x16/tx_pages.h"
#include "telemetry.h"
#include "timer.h"

namespace {
class TimerPages : public PageTest {};

TEST_F(TimerPages, Preview) {
    Open(PAGEID_TIMER);
    Preview("timer");
    Open(PAGEID_SETTIMER, 1);
    Preview("settimer");
    Open(PAGEID_TELEMCFG);
    Preview("telemcfg");
    Open(PAGEID_TELEMMON);
    Tick(2);
    Preview("telemmon");
}
}  // namespace
