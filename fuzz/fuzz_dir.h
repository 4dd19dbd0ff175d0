// Shared set-up of the configuration fuzz targets: a private scratch data
// directory and a quiet console.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "target.h"

// The directory goes away when the run ends normally; after a crash it
// stays, with the files of the failing input, for a look.
inline char fuzz_dir[] = "/tmp/tarvix-fuzz-XXXXXX";

inline void fuzz_enter_scratch_dir() {
    if (!mkdtemp(fuzz_dir) || chdir(fuzz_dir) != 0) abort();
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzz_dir, ec);
    });
    for (const char *d : {"models", "layout", "template", "language", "media", "modelico"}) mkdir(d, 0700);
    CONSOLE_SetQuiet(1);
}

inline void fuzz_write(const char *path, const uint8_t *data, size_t size) {
    FILE *fh = fopen(path, "wb");
    if (!fh) abort();
    fwrite(data, 1, size, fh);
    fclose(fh);
}
