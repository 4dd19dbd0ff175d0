// The data directory of the browser build. The page keeps it in the
// browser's storage and can lose the tab at any moment (a reload, a closed
// tab), so the model and the transmitter settings are saved as the power key
// saves them (only what changed) every BROWSER_SAVE_MS and whenever the page
// asks, always between two event-loop passes. A model file the page brings
// in is read with the model reader before it takes a slot.
#include <cstdio>

#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"
#include "gui/gui.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "protocol/protocol.h"
#include "target/zadu12/browser/browser.h"

struct BrowserRequests browser_requests;

namespace {
constexpr int MAX_POPS = 16;  // deeper than the page stack can be
FILE *import_source;

void copy_import(FILE *fh) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), import_source)) > 0) fwrite(buf, 1, n, fh);
}

// Back to the main page first: an editor's exit may still write its copy
// into the model, which must not land on the model read next.
void reload_current() {
    for (int i = 0; i < MAX_POPS && PAGE_GetID() != PAGEID_MAIN; i++) PAGE_Pop();
    PROTOCOL_DeInit();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
    PAGE_ChangeByID(PAGEID_MAIN, 0);
}
}  // namespace

void BROWSER_SaveIfChanged() {
    CONFIG_SaveModelIfNeeded();
    CONFIG_SaveTxIfNeeded();
}

int BROWSER_ImportModel(const char *path, int slot) {
    if (slot < 1 || slot > MAX_MODEL_NUM) return BROWSER_IMPORT_BAD_SLOT;
    const int current = slot == CONFIG_GetCurrentModel();
    // A dialog on the screen may still write its answer into the model.
    if (current && GUI_IsModal()) return BROWSER_IMPORT_BUSY;
    int check = CONFIG_CheckModelFile(path);
    if (check != 0) return check;
    char dest[32];
    get_model_file(dest, slot);
    import_source = fopen(path, "rb");
    if (!import_source) return MODEL_CHECK_UNREADABLE;
    FILE *fh = CONFIG_SaveBegin(dest);
    int written = fh && CONFIG_SaveWith(fh, dest, copy_import, 0);  // the pilot agreed to replace it
    fclose(import_source);
    import_source = nullptr;
    if (!written) return BROWSER_IMPORT_NOT_WRITTEN;
    tfp_printf("Model file %s taken as model %d\n", path, slot);
    if (current) reload_current();
    return 0;
}
