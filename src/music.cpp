// The tune player. sound.ini is read once, at the first tune of the run, into
// a table of all tunes: tunes are also started from the clock tick (binding
// done), where reading a file is not allowed. On the transmitter the file
// cannot change while the program runs, so nothing is lost by reading it once.
#include "music.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "target.h"
#include "config/ini.h"

const struct NoteMap note_map[NUM_NOTES] = {
    {"xx", 0},    {"a", 220},    {"ax", 233},   {"b", 247},    {"c0", 262},   {"cx0", 277}, {"d0", 294},
    {"dx0", 311}, {"e0", 330},   {"f0", 349},   {"fx0", 370},  {"g0", 392},   {"gx0", 415}, {"a0", 440},
    {"ax0", 466}, {"b0", 494},   {"c1", 523},   {"cx1", 554},  {"d1", 587},   {"dx1", 622}, {"e1", 659},
    {"f1", 698},  {"fx1", 740},  {"g1", 784},   {"gx1", 831},  {"a1", 880},   {"ax1", 932}, {"b1", 988},
    {"c2", 1047}, {"cx2", 1109}, {"d2", 1175},  {"dx2", 1245}, {"e2", 1319},  {"f2", 1397}, {"fx2", 1480},
    {"g2", 1568}, {"gx2", 1661}, {"a2", 1760},  {"ax2", 1865}, {"b2", 1976},  {"c3", 2093}, {"cx3", 2217},
    {"d3", 2349}, {"dx3", 2489}, {"e3", 2637},  {"f3", 2794},  {"fx3", 2960}, {"g3", 3136}, {"gx3", 3322},
    {"a3", 3520}, {"ax3", 3729}, {"b3", 3951},  {"c4", 4186},  {"cx4", 4435}, {"d4", 4699}, {"dx4", 4978},
    {"e4", 5274}, {"f4", 5588},  {"fx4", 5920}, {"g4", 6272},  {"gx4", 6645}, {"a4", 7040}, {"ax4", 7459},
    {"b4", 7902},
};

namespace {

constexpr const char *sections[MUSIC_TOTAL] = {
    "startup",      "shutdown",     "volume",       "alarm1",       "alarm2",
    "alarm3",       "alarm4",       "batt_alarm",   "done_binding", "timer_warning",
    "key_pressing", "saving",       "max_len",      "telem_alarm1", "telem_alarm2",
    "telem_alarm3", "telem_alarm4", "telem_alarm5", "telem_alarm6",
};
static_assert(ARRAY_COUNT(sections) == MUSIC_TOTAL);

struct Note {
    u8 note;      // index into note_map
    u8 duration;  // tens of milliseconds
};

struct Tune {
    u8 num_notes;
    s16 volume;  // the section's volume key, 0 to 100; -1 without one
    Note notes[MAX_NOTES];
};

enum LoadState { NOT_LOADED = 0, LOADED, LOAD_FAILED };

// What the sound output's thread reads while a tune plays.
Note Notes[MAX_NOTES];
volatile u8 num_notes;
volatile u8 next_note;
volatile u8 Volume;

Tune tunes[MUSIC_TOTAL];
u8 load_state;
const char *sound_file;

void sound_set_frequency(unsigned frequency, unsigned volume) {
    SOUND_SetFrequency(frequency, volume);
}
void sound_start(unsigned msec, u16 (*cb)()) {
    SOUND_Start(msec, cb);
}
constexpr MusicOutput sound_output = {sound_set_frequency, sound_start};
const MusicOutput *output = &sound_output;
void (*play_observer)(u16);

long number(const char *value) {
    return strtol(value, nullptr, 10);
}

int tune_handler(void *, const char *section, const char *name, const char *value) {
    Tune *tune = nullptr;
    for (unsigned i = 0; i < MUSIC_TOTAL; i++) {
        if (strcasecmp(section, sections[i]) == 0) {
            tune = &tunes[i];
            break;
        }
    }
    if (!tune) return 1;
    if (strcasecmp(name, "volume") == 0) {
        unsigned v = (unsigned)number(value) & 0xFF;
        tune->volume = (s16)(v > 100 ? 100 : v);
        return 1;
    }
    for (unsigned n = 0; n < NUM_NOTES; n++) {
        if (strcasecmp(name, note_map[n].str) != 0) continue;
        long ms = number(value);
        u8 duration = (u8)((ms < 0 ? 0 : ms / 10) & 0xFF);
        // A note shorter than 10 ms cannot be heard, and a zero length would
        // end the tune early (the output stops on a zero duration); lines past
        // the length of the note list are dropped.
        if (duration && tune->num_notes < MAX_NOTES) tune->notes[tune->num_notes++] = {(u8)n, duration};
        return 1;
    }
    return 1;
}

void load_tunes() {
    if (load_state != NOT_LOADED) return;
    sound_file = fexists("mymedia/sound.ini") ? "mymedia/sound.ini" : "media/sound.ini";
    for (auto &t : tunes) {
        t.num_notes = 0;
        t.volume = -1;
    }
    load_state = CONFIG_IniParse(sound_file, tune_handler, nullptr) == 0 ? LOADED : LOAD_FAILED;
}

u16 next_note_cb() {
    // The list may be rewritten by a new tune while this one sounds; never
    // read past the notes that are there.
    u8 i = next_note;
    if (i >= num_notes || i >= MAX_NOTES) return 0;
    output->set_frequency(note_map[Notes[i].note].note, Volume);
    next_note = (u8)(i + 1);
    return (u16)(Notes[i].duration * 10);
}

void start_playback() {
    if (num_notes == 0) return;
    output->set_frequency(note_map[Notes[0].note].note, Volume);
    output->start(Notes[0].duration * 10u, next_note_cb);
}

}  // namespace

void MUSIC_Play(u16 music) {
    if (play_observer) play_observer(music);
    num_notes = 0;
    next_note = 1;
    Volume = (u8)(Transmitter.volume * 10);
    if (music >= MUSIC_TOTAL) return;
    load_tunes();
    if (load_state != LOADED) {
        tfp_printf("ERROR: Could not read %s\n", sound_file);
        return;
    }
    const Tune &tune = tunes[music];
    if (tune.volume >= 0) Volume = (u8)(Transmitter.volume * tune.volume / 10);
    for (unsigned i = 0; i < tune.num_notes; i++) Notes[i] = tune.notes[i];
    num_notes = tune.num_notes;
    start_playback();
}

void MUSIC_Beep(const char *note, u16 duration, u16 interval, u8 count) {
    num_notes = 0;
    next_note = 1;
    Volume = (u8)(Transmitter.volume * 10);
    if (count > MAX_NOTES / 2) count = MAX_NOTES / 2;
    u8 n = MUSIC_NoteIndex(note);
    u8 on = (u8)((duration / 10) & 0xFF);
    u8 off = (u8)((interval / 10) & 0xFF);
    u8 len = 0;
    for (unsigned i = 0; i < count; i++) {
        if (on) Notes[len++] = {n, on};
        if (off) Notes[len++] = {0, off};
    }
    num_notes = len;
    start_playback();
}

u8 MUSIC_NoteIndex(const char *name) {
    if (!name) return 0;
    for (unsigned n = 0; n < NUM_NOTES; n++)
        if (strcasecmp(name, note_map[n].str) == 0) return (u8)n;
    return 0;
}

const char *MUSIC_SectionName(u16 music) {
    return music < MUSIC_TOTAL ? sections[music] : "";
}

void MUSIC_SetOutput(const struct MusicOutput *out) {
    output = out ? out : &sound_output;
}

void MUSIC_SetPlayObserver(void (*observer)(u16 music)) {
    play_observer = observer;
}

void MUSIC_Reload() {
    load_state = NOT_LOADED;
}
