// Program entry of the browser build. The page has mounted the data
// directory at /data (the shipped files on first use, then what the browser
// kept) before this runs; an automation script, when the page was given one,
// waits at /run.script.
#include <unistd.h>

#include <cstdlib>

#include "target.h"
#include "target/zadu12/backend.h"
#include "target/zadu12/browser/browser.h"

int main() {
    emu_options.data_dir = "/data";
    if (access("/run.script", R_OK) == 0) {
        emu_options.script = "/run.script";
        if (!SCRIPT_Open(emu_options.script)) exit(2);
    }
    BROWSER_Setup();
    MAIN_Run();
}
