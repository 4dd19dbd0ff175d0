// The transmitter configuration, stick and touch calibration and clock pages.
#include "support/page_fixture.h"

#include "pages/480x272x16/tx_pages.h"
#include "rtc_text.h"

namespace {
class TxConfig : public PageTest {};

TEST_F(TxConfig, Preview) {
    Open(PAGEID_TXCFG);
    Preview("txcfg");
    Open(PAGEID_RTC);
    Preview("rtc");
    Open(PAGEID_TOUCH);
    Tick(2);
    Preview("touch");
}
}  // namespace
