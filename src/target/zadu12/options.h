// The command line of the emulator program: one table of options, read into
// emu_options and the few requests that end the program early (help,
// version, the joystick tools). Kept apart from the process entry so tests
// read command lines without starting a run.
#pragma once

#include <cstddef>
#include <cstdio>

#include "target.h"

// The exit statuses (EmuExit) are in target.h, beside the power-off that
// ends a run.

struct CliRequest {
    int help, version;
    // --joystick [N|list] and --joystick-calibrate [N]
    int joy_use, joy_list, joy_calibrate;
    int joy_index;  // -1: the first device found
};

// Reads argv[1..argc-1] into *opts and *req (both cleared first). Returns 1
// when the command line is sound; otherwise 0 with one line (no new-line) in
// msg naming the option or value that is wrong. --help and --version end the
// reading: what follows them is not looked at.
int OPTIONS_Parse(int argc, const char *const *argv, struct EmuOptions *opts, struct CliRequest *req,
                  char *msg, size_t size);
// The files a run reads and writes, checked before it starts: a data
// directory that is not a directory, outputs (radio trace, the WAV capture of
// a headless run) that cannot be written. Returns 1 when all is well, else 0
// with one line in msg naming the path. An output that can be written is
// created (the run writes it from the start anyway).
int OPTIONS_CheckPaths(const struct EmuOptions *opts, char *msg, size_t size);
// The usage line, one line for each option and the exit statuses.
void OPTIONS_Help(FILE *out);
