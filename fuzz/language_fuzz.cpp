/*
 * Loads arbitrary bytes as a language file from a scratch directory, checks that looked-up texts
 * stay under the size limit, and that language 0 gives the key itself back.
 */
#include <cstring>

#include "config/language.h"
#include "fuzz_dir.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write("language/lang.fz", data, size);
    CONFIG_ReadLang(1);
    // Every lookup gives a terminated text.
    for (const char *key : {"Load...", "Model setup", "", "a"}) {
        if (strlen(_tr(key)) >= LANG_STRINGS_SIZE) abort();
    }
    CONFIG_EnableLanguage(0);
    if (strcmp(_tr("Load..."), "Load...") != 0) abort();
    CONFIG_EnableLanguage(1);
    return 0;
}
