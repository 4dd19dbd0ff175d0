// Tunes on the buzzer: every sound of the system is a list of notes read from
// sound.ini, fed one after another to the sound output.
#pragma once

#include "common.h"

enum Music {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_TOTAL,  // 19
};

enum { MAX_NOTES = 100, NUM_NOTES = 64 };

struct NoteMap {
    const char str[4];
    u16 note;  // Hz; 0 is a rest
};
extern const struct NoteMap note_map[NUM_NOTES];

void MUSIC_Play(u16 music);
void MUSIC_Beep(const char *note, u16 duration, u16 interval, u8 count);
// Index of a note name in note_map (any case); 0 (the rest) when unknown.
u8 MUSIC_NoteIndex(const char *name);
const char *MUSIC_SectionName(u16 music);

// Where the notes go: the sound output by default.
struct MusicOutput {
    void (*set_frequency)(unsigned frequency, unsigned volume);
    void (*start)(unsigned msec, u16 (*next_note_cb)());
};
void MUSIC_SetOutput(const struct MusicOutput *out);  // nullptr: the sound output
// Called with the tune number on every MUSIC_Play (tests watch the alerts with it).
void MUSIC_SetPlayObserver(void (*observer)(u16 music));
// Forget the loaded tunes and the chosen file; the next tune reads the file again.
void MUSIC_Reload();
