// Neutral stand-ins for operations of other areas that the toolkit calls;
// the real definitions replace them at link time.
#include "gui/gui.h"
