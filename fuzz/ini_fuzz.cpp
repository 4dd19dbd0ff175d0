#include <cstring>

#include "config/ini.h"
#include "fuzz_dir.h"

namespace {
int check(void *user, const char *section, const char *name, const char *value) {
    // Every piece must be a terminated string inside the reader's limits.
    if (strlen(section) >= INI_MAX_SECTION || strlen(name) >= INI_MAX_LINE || strlen(value) >= INI_MAX_LINE)
        abort();
    // The reader trims: no white space ends a name or a value, none starts a value.
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t n = strlen(name), v = strlen(value);
    if ((n && space(name[n - 1])) || (v && (space(value[0]) || space(value[v - 1])))) abort();
    int *calls = static_cast<int *>(user);
    return ++*calls % 7 == 0 ? 0 : 1;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CONSOLE_SetQuiet(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    FILE *fh = fmemopen((void *)data, size, "r");
    if (!fh) return 0;
    int calls = 0;
    int result = ini_parse_file(fh, check, &calls);
    fclose(fh);
    if (result < 0) abort();
    if (calls >= 7 && result == 0) abort();  // a rejected pair marks the file
    return 0;
}
