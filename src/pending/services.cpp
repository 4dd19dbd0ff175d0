// Neutral defaults for the operations the flight services call whose owners
// have not landed yet; a real definition replaces each at link time.
#include "common.h"
#include "target.h"

[[gnu::weak]] void PAGE_ShowTelemetryAlarm() {}

// Host layer.
