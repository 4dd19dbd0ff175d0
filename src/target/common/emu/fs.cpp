// The data directory: a host directory entered at start-up; every file of
// the firmware is then opened relative to it.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "target.h"

namespace {
constexpr const char *DEFAULT_DATA_DIR = "filesystem/zadu12";

// A listing is taken whole when the directory is opened and handed out in
// name order: the host's own order (hash order on most Linux file systems)
// differs between machines, and the firmware numbers languages and lists
// models by their place in the listing.
constexpr int MAX_ENTRIES = 1024;
constexpr int NAME_SIZE = 13;  // the firmware's 8.3 names and their end byte
char names[MAX_ENTRIES][NAME_SIZE];
int order[MAX_ENTRIES];
int entries, next_entry;
bool dir_open;
}  // namespace

const char *FS_DataDirName() {
    return emu_options.data_dir ? emu_options.data_dir : DEFAULT_DATA_DIR;
}

int FS_Mount() {
    const char *dir = FS_DataDirName();
    tfp_printf("Changing directory to: '%s'\n", dir);
    if (chdir(dir) == 0) return 1;
    // Start-up shows the USB screen then; the console says why.
    tfp_printf("Couldn't enter the data directory '%s': %s\n", dir, strerror(errno));
    return 0;
}

int FS_OpenDir(const char *path) {
    FS_CloseDir();
    DIR *dir = opendir(path);
    if (!dir) return 0;
    while (struct dirent *e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        if (entries == MAX_ENTRIES) {
            tfp_printf("FS: more than %d entries in '%s', the rest are not listed\n", MAX_ENTRIES, path);
            break;
        }
        strlcpy(names[entries], e->d_name, NAME_SIZE);
        order[entries] = entries;
        entries++;
    }
    closedir(dir);
    std::sort(order, order + entries, [](int a, int b) { return strcmp(names[a], names[b]) < 0; });
    dir_open = true;
    return 1;
}

int FS_ReadDir(char *path) {
    if (!dir_open || next_entry >= entries) return 0;
    memcpy(path, names[order[next_entry++]], NAME_SIZE);
    return 1;
}

void FS_CloseDir() {
    dir_open = false;
    entries = next_entry = 0;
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
