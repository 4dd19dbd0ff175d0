// The data directory: a host directory entered at start-up; every file of
// the firmware is then opened relative to it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

// Test hook: every save fails with this errno value (0: saves work). A
// read-only kind refuses to create the file, the others fail its writing.
int write_fault;

bool fault_on_create() {
    return write_fault == EROFS || write_fault == EACCES || write_fault == EPERM;
}

constexpr struct {
    const char *name;
    int err;
} fault_names[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},
                   {"EROFS", EROFS},   {"EACCES", EACCES}, {"EPERM", EPERM}};

// The fault a run was started with: TARVIX_FS_FAIL=ENOSPC (or another name
// of the table) in the environment.
void fault_from_environment() {
    const char *want = getenv("TARVIX_FS_FAIL");
    if (!want || !*want) return;
    for (const auto &f : fault_names)
        if (strcmp(f.name, want) == 0) {
            write_fault = f.err;
            tfp_printf("FS: every save fails with %s\n", f.name);
            return;
        }
    tfp_printf("FS: unknown fault '%s' ignored\n", want);
}

// Opens a regular file and nothing else. O_NONBLOCK keeps the open of a FIFO
// from waiting for a writer; the type is checked on the descriptor itself, so
// a link swapped in between cannot slip past.
FILE *open_regular(const char *path, int flags, const char *mode, long limit) {
    if (!path) {
        errno = ENOENT;
        return nullptr;
    }
    int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        tfp_printf("Not a regular file: %s\n", path);
        errno = EINVAL;
        return nullptr;
    }
    if (limit > 0 && st.st_size > limit) {
        close(fd);
        tfp_printf("File too large (over %ld bytes): %s\n", limit, path);
        errno = EFBIG;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *fh = fdopen(fd, mode);
    if (!fh) close(fd);
    return fh;
}

// Keeps the bytes of the file about to be replaced under another name: a hard
// link where the file system has them (the file stays in place meanwhile),
// otherwise the file is moved there. 0, or the errno value.
int keep_old_file(const char *path, const char *keep) {
    remove(keep);
    if (link(path, keep) == 0 || errno == ENOENT) return 0;
    return rename(path, keep) == 0 ? 0 : errno;
}
}  // namespace

const char *FS_DataDirName() {
    return emu_options.data_dir ? emu_options.data_dir : DEFAULT_DATA_DIR;
}

int FS_Mount() {
    fault_from_environment();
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

// ---------------------------------------------------------------- reading
FILE *FS_OpenRead(const char *path, const char *mode) {
    return open_regular(path, O_RDONLY, mode, FS_READ_LIMIT);
}

FILE *FS_OpenUpdate(const char *path) {
    return open_regular(path, O_RDWR, "r+b", 0);
}

int FS_IsFile(const char *path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= FS_READ_LIMIT &&
           access(path, R_OK) == 0;
}

// ---------------------------------------------------------------- writing
FILE *FS_CreateTemp(const char *tmp) {
    if (fault_on_create()) {
        errno = write_fault;
        return nullptr;
    }
    // A file already under the temporary name (a save cut short, or something
    // put there) is not ours to write through: a fresh file is made.
    remove(tmp);
    int fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE *fh = fdopen(fd, "w");
    if (!fh) {
        int err = errno;
        close(fd);
        remove(tmp);
        errno = err;
        return nullptr;
    }
    errno = 0;
    return fh;
}

int FS_Commit(FILE *fh, const char *tmp, const char *path, const char *keep) {
    int err = 0;
    if (fflush(fh) != 0 || ferror(fh)) err = errno ? errno : EIO;
    if (!err && write_fault) err = write_fault;
    if (fclose(fh) != 0 && !err) err = errno ? errno : EIO;
    if (!err && keep) err = keep_old_file(path, keep);
    if (!err && rename(tmp, path) != 0) {
        err = errno;
        struct stat st;
        if (keep && lstat(path, &st) != 0) rename(keep, path);  // the moved-away file goes back
    }
    if (err) remove(tmp);
    return err;
}

void EMU_FsFailWrites(int err) {
    write_fault = err;
}
