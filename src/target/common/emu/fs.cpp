// The data directory: a host directory entered at start-up; every file of
// the firmware is then opened relative to it.
#include <dirent.h>
#include <unistd.h>

#include <cstring>

#include "target.h"

namespace {
constexpr const char *DEFAULT_DATA_DIR = "filesystem/zadu12";
DIR *open_dir;
}  // namespace

const char *FS_DataDirName() {
    return emu_options.data_dir ? emu_options.data_dir : DEFAULT_DATA_DIR;
}

int FS_Mount() {
    const char *dir = FS_DataDirName();
    tfp_printf("Changing directory to: '%s'\n", dir);
    return chdir(dir) == 0;
}

int FS_OpenDir(const char *path) {
    FS_CloseDir();
    open_dir = opendir(path);
    return open_dir != nullptr;
}

int FS_ReadDir(char *path) {
    if (!open_dir) return 0;
    for (;;) {
        struct dirent *e = readdir(open_dir);
        if (!e) return 0;
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        strlcpy(path, e->d_name, 13);
        return 1;
    }
}

void FS_CloseDir() {
    if (open_dir) closedir(open_dir);
    open_dir = nullptr;
}

void fempty(FILE *fh) {
    if (!fh) return;
    fflush(fh);
    int fd = fileno(fh);
    off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0) {
        rewind(fh);
        return;
    }
    // Truncate to nothing and extend back: the file keeps its size, all zero.
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, size) != 0) tfp_printf("fempty: couldn't clear the file\n");
    rewind(fh);
}
