// Shared set-up of the configuration fuzz targets: a private scratch data
// directory and a quiet console.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "target.h"

inline void fuzz_enter_scratch_dir() {
    static char dir[] = "/tmp/tarvix-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    for (const char *d : {"models", "layout", "template", "language", "media", "modelico"}) mkdir(d, 0700);
    CONSOLE_SetQuiet(1);
}

inline void fuzz_write(const char *path, const uint8_t *data, size_t size) {
    FILE *fh = fopen(path, "wb");
    if (!fh) abort();
    fwrite(data, 1, size, fh);
    fclose(fh);
}
