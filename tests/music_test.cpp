/*
 * Tests the tune player by swapping its sound output for a recorder, so what would be heard
 * becomes a list of tones to compare. Starting a tune or a beep reaches the recorder with a first
 * tone and a callback, and calling that callback until it returns 0 yields the rest. The fixture
 * gives each test an empty scratch directory, into which the test writes its own sound.ini before
 * playing. The last test does without the recorder: it runs the headless emulator and recovers the
 * notes from the samples of a WAV capture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "music.h"
#include "support/emu_run.h"
#include "target.h"

namespace fs = std::filesystem;

namespace {

// One step of a tune as recorded: the frequency and volume in force when a duration was handed
// over. A rest has frequency 0 but still carries a volume.
struct Tone {
    unsigned freq, volume, ms;
    bool operator==(const Tone &o) const { return freq == o.freq && volume == o.volume && ms == o.ms; }
};
// Lets gtest print readable tones when a comparison of two lists fails.
std::ostream &operator<<(std::ostream &os, const Tone &t) {
    return os << "{" << t.freq << "Hz " << t.volume << "% " << t.ms << "ms}";
}

// Frequency and volume arrive separately from the duration, so they are held here until a duration
// completes the tone.
unsigned cur_freq, cur_volume;
u16 (*cur_cb)();
std::vector<Tone> tones;
int starts;

void rec_frequency(unsigned f, unsigned v) {
    cur_freq = f;
    cur_volume = v;
}
// Expects the first frequency to be set already. Clearing the list means it holds only the tune
// started last, while starts goes on counting until a test resets it.
void rec_start(unsigned ms, u16 (*cb)()) {
    starts++;
    tones.clear();
    tones.push_back({cur_freq, cur_volume, ms});
    cur_cb = cb;
}
const MusicOutput recorder = {rec_frequency, rec_start};

// Plays the tune to its end as the sound output would.
std::vector<Tone> drain() {
    // The callback stays null when nothing was started, and the result is then whatever the list
    // holds, which play() has emptied.
    if (cur_cb) {
        // The bound ends the test even if a callback never returns 0.
        for (int guard = 0; guard < 1000; guard++) {
            // The callback sets the next frequency before it returns that note's duration, so
            // cur_freq and cur_volume may be read only after the call.
            u16 d = cur_cb();
            if (!d) break;
            tones.push_back({cur_freq, cur_volume, d});
        }
    }
    return tones;
}

class MusicTest : public ::testing::Test {
   protected:
    scratch::Cwd scratch_;
    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-music"));
        fs::create_directories("media");
        memset(&Transmitter, 0, sizeof(Transmitter));
        // 10 is full scale: a tune volume of 100 is then recorded as 100, while a setting of 3
        // gives 30.
        Transmitter.volume = 10;
        tones.clear();
        cur_cb = nullptr;
        starts = 0;
        MUSIC_SetOutput(&recorder);
        // No sound.ini exists yet at this point; tests write it afterwards and it is read when a
        // tune is played. A test that replaces the file after playing must reload again.
        MUSIC_Reload();
    }
    void TearDown() override {
        MUSIC_SetOutput(nullptr);
        MUSIC_Reload();
        scratch_.leave();
    }
    static void write(const char *path, const std::string &text) { scratch::write(path, text); }
    // Forgets the previous tune first, so a tune that never starts gives an empty list instead of
    // the old tones.
    static std::vector<Tone> play(u16 music) {
        tones.clear();
        cur_cb = nullptr;
        MUSIC_Play(music);
        return drain();
    }
};

TEST(MusicNotes, TableIsEqualTemperedFromA220) {
    const char *names[12] = {"c", "cx", "d", "dx", "e", "f", "fx", "g", "gx", "a", "ax", "b"};
    EXPECT_STREQ(note_map[0].str, "xx");
    EXPECT_EQ(note_map[0].note, 0);
    for (int n = 1; n < NUM_NOTES; n++) {
        // Index 13 is 440 Hz and twelve steps double the frequency: index 1 gives 220, index 16
        // (c1) gives 523.
        EXPECT_EQ(note_map[n].note, (u16)std::lround(440.0 * std::pow(2.0, (n - 13) / 12.0))) << n;
        // The three lowest notes, a, ax and b, have no octave digit. Numbered octaves begin with
        // c0 at index 4, so index 53 is 49 steps above it: 49 % 12 = 1 is cx and 49 / 12 = 4,
        // hence cx4.
        std::string want =
            n <= 3 ? std::string(names[9 + n - 1]) : names[(n - 4) % 12] + std::to_string((n - 4) / 12);
        EXPECT_EQ(note_map[n].str, want) << n;
    }
    EXPECT_EQ(MUSIC_NoteIndex("A0"), 13);
    EXPECT_EQ(MUSIC_NoteIndex("CX4"), 53);
    // An unknown name gives index 0, the same entry as the rest "xx".
    EXPECT_EQ(MUSIC_NoteIndex("h2"), 0);
}

TEST_F(MusicTest, PlaysTheNotesOfItsSection) {
    write("media/sound.ini",
          "[startup]\nd1=100\n"
          "[ALARM1]\nc1=200\nxx=100\nC1 = 200\n"
          "[alarm2]\ne2=1234\nvolume=50\nbogus=3\n"
          "[alarm3]\nvolume=250\ng0=20\nc1=5\na0=2550\nb0=9990\n"
          "[alarm4]\nvolume=300\na=100\n");
    using V = std::vector<Tone>;
    // Section and note names match in either case, and spaces around '=' are accepted.
    EXPECT_EQ(play(MUSIC_ALARM1), (V{{523, 100, 200}, {0, 100, 100}, {523, 100, 200}}));
    // Durations are kept in tens of milliseconds, so 1234 becomes 1230. The volume applies
    // although it follows the note, and the unknown key is skipped.
    EXPECT_EQ(play(MUSIC_ALARM2), (V{{1319, 50, 1230}}));
    // 2550 ms is the longest note; a 5 ms note cannot sound and is left out;
    // of 999 tens only the low 8 bits stay (999 & 255 = 231).
    Transmitter.volume = 3;
    // The volume of 250 is first limited to 100 and then scaled by 3/10 to 30; scaling first would
    // have given 75.
    EXPECT_EQ(play(MUSIC_ALARM3), (V{{392, 30, 20}, {440, 30, 2550}, {494, 30, 2310}}));
    Transmitter.volume = 10;
    EXPECT_EQ(play(MUSIC_ALARM4), (V{{220, 44, 100}}));  // 300 keeps its low 8 bits: 44
    Transmitter.volume = 0;
    // At volume 0 the tune still runs with its normal timing, only silently.
    EXPECT_EQ(play(MUSIC_STARTUP), (V{{587, 0, 100}}));
}

TEST_F(MusicTest, SilenceWithoutNotesAndAMessageForABrokenFile) {
    write("media/sound.ini", "[startup]\nvolume=80\n[alarm1]\nc1=100\n");
    CONSOLE_CaptureBegin();
    // A section without notes and a section that is absent are both plain silence, not errors.
    EXPECT_TRUE(play(MUSIC_STARTUP).empty());
    EXPECT_TRUE(play(MUSIC_SAVING).empty());
    EXPECT_STREQ(CONSOLE_Captured(), "");
    CONSOLE_CaptureEnd();

    struct Case {
        const char *text;
        const char *why;
    } broken[] = {
        {"[alarm1]\nc1=100\n[telem_alarm3]\nthis line has no separator\n", "line without '='"},
        {"[alarm1]\nc1=100\n[shutdown\n", "section without ']'"},
    };
    for (const auto &b : broken) {
        write("media/sound.ini", b.text);
        MUSIC_Reload();
        starts = 0;
        CONSOLE_CaptureBegin();
        play(MUSIC_ALARM1);
        play(MUSIC_STARTUP);
        // One message per play: a failed read is tried again the next time. The good [alarm1]
        // ahead of the broken line is not played either.
        EXPECT_STREQ(CONSOLE_Captured(),
                     "ERROR: Could not read media/sound.ini\nERROR: Could not read media/sound.ini\n")
            << b.why;
        CONSOLE_CaptureEnd();
        EXPECT_EQ(starts, 0) << b.why;
    }

    fs::remove("media/sound.ini");
    MUSIC_Reload();
    CONSOLE_CaptureBegin();
    play(MUSIC_ALARM1);
    EXPECT_STREQ(CONSOLE_Captured(), "ERROR: Could not read media/sound.ini\n");
    CONSOLE_CaptureEnd();
}

TEST_F(MusicTest, UserFileOverridesEveryTune) {
    write("media/sound.ini", "[startup]\nc1=100\n[alarm1]\nc1=100\n");
    fs::create_directories("mymedia");
    write("mymedia/sound.ini", "[startup]\nd1=100\n[alarm1]\ne1=100\n");
    using V = std::vector<Tone>;
    // Both files define the same sections with different notes, so the frequency tells which file
    // was used: 587 is d1 from mymedia, 523 would be c1 from media.
    EXPECT_EQ(play(MUSIC_STARTUP), (V{{587, 100, 100}}));
    EXPECT_EQ(play(MUSIC_ALARM1), (V{{659, 100, 100}}));
}

TEST_F(MusicTest, LongSectionKeepsTheFirstHundredNotes) {
    std::string text = "[done_binding]\n";
    // The note changes after the hundredth line and the durations cycle through 10 to 70 ms, so a
    // lost, shifted or overrunning entry shows up.
    for (int i = 0; i < 130; i++)
        text += std::string(i < 100 ? "c1" : "d1") + "=" + std::to_string(10 * (i % 7 + 1)) + "\n";
    write("media/sound.ini", text);
    auto t = play(MUSIC_DONE_BINDING);
    ASSERT_EQ(t.size(), 100u);
    for (int i = 0; i < 100; i++) EXPECT_EQ(t[i], (Tone{523, 100, 10u * (i % 7 + 1)})) << i;
    // The extra lines went nowhere: the neighbouring tunes are untouched.
    EXPECT_TRUE(play(MUSIC_TIMER_WARNING).empty());
    EXPECT_TRUE(play(MUSIC_BATT_ALARM).empty());
}

TEST_F(MusicTest, NewTuneReplacesTheOneThatSounds) {
    write("media/sound.ini",
          "[startup]\nc1=100\nd1=100\ne1=100\nf1=100\n[volume]\nvolume=20\n[alarm2]\ng1=300\n");
    MUSIC_Play(MUSIC_STARTUP);
    // Keeps the first tune's callback, as an output in the middle of a note would, because
    // starting another tune replaces cur_cb.
    u16 (*cb)() = cur_cb;
    EXPECT_EQ(cb(), 100);
    // A tune without notes stops the old one at its next note instead of
    // walking on through the list.
    MUSIC_Play(MUSIC_VOLUME);
    EXPECT_EQ(cb(), 0);
    EXPECT_EQ(cb(), 0);
    MUSIC_Play(MUSIC_ALARM2);
    EXPECT_EQ(tones.back(), (Tone{784, 100, 300}));
    EXPECT_EQ(cur_cb(), 0);
}

TEST_F(MusicTest, BeepsWithoutTheFile) {
    using V = std::vector<Tone>;
    Transmitter.volume = 7;
    tones.clear();
    MUSIC_Beep("A1", 150, 55, 2);
    // The pause of 55 ms is cut to 50, and every beep, the last included, is followed by its
    // pause.
    EXPECT_EQ(drain(), (V{{880, 70, 150}, {0, 70, 50}, {880, 70, 150}, {0, 70, 50}}));

    MUSIC_Beep("c2", 20, 10, 80);
    auto t = drain();
    // 80 beeps would need 160 entries, but a tune holds 100.
    EXPECT_EQ(t.size(), 100u);  // 50 beeps and their pauses
    EXPECT_EQ(t.front(), (Tone{1047, 70, 20}));

    MUSIC_Beep("nonsense", 100, 100, 1);
    EXPECT_EQ(drain(), (V{{0, 70, 100}, {0, 70, 100}}));

    starts = 0;
    MUSIC_Beep("c1", 100, 100, 0);
    EXPECT_EQ(starts, 0);
}

TEST_F(MusicTest, ShippedTunesAreAllThereAndDistinct) {
    fs::copy_file(fs::path(TARVIX_SOURCE_DIR) / "filesystem/zadu12/media/sound.ini", "media/sound.ini");
    std::set<std::vector<unsigned>> seen;
    CONSOLE_CaptureBegin();
    for (u16 m = 0; m < MUSIC_TOTAL; m++) {
        auto t = play(m);
        EXPECT_GE(t.size(), 2u) << MUSIC_SectionName(m);
        unsigned total = 0;
        std::vector<unsigned> key;
        for (const auto &n : t) {
            total += n.ms;
            // Volume is left out of the key, so two tunes that differ only in loudness count as
            // the same.
            key.push_back(n.freq);
            key.push_back(n.ms);
            EXPECT_GT(n.volume, 0u) << MUSIC_SectionName(m);
        }
        EXPECT_LE(total, 3000u) << MUSIC_SectionName(m);
        EXPECT_TRUE(seen.insert(key).second) << MUSIC_SectionName(m) << " sounds like another tune";
    }
    EXPECT_STREQ(CONSOLE_Captured(), "");
    CONSOLE_CaptureEnd();
}

}  // namespace

namespace {

// The start-up tune as the headless emulator records it: the periods of the
// tone table in the WAV capture follow the notes of the shipped sound.ini.
TEST(MusicWav, StartupTuneIsCapturedWithTheNotesOfTheFile) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const fs::path dir = emurun::fresh_dir("tarvix-wav");
    fs::create_directories(dir / "data/media");
    const fs::path ini = emurun::shipped_data / "media/sound.ini";
    fs::copy_file(ini, dir / "data/media/sound.ini");
    ASSERT_EQ(emurun::run_script(dir, "wait 2000\n", "data", "--audio-wav sound.wav", true).status, 0);

    // The notes of [startup], read here with a reader of its own.
    struct Note {
        unsigned table;  // samples per period; 0 for a rest
        unsigned ms;
    };
    std::vector<Note> want;
    unsigned volume = 100;
    {
        std::ifstream in(ini);
        std::string line;
        bool in_section = false;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                in_section = line == "[startup]";
                continue;
            }
            if (!in_section) continue;
            std::string key = line.substr(0, line.find('='));
            unsigned value = (unsigned)std::stoul(line.substr(line.find('=') + 1));
            if (key == "volume") {
                volume = value;
                continue;
            }
            unsigned f = note_map[MUSIC_NoteIndex(key.c_str())].note;
            // The period is a whole number of samples: 440 Hz gives 44100 / 440 = 100, and 523 Hz
            // gives 84.
            want.push_back({f ? 44100 / f : 0, value});
        }
    }
    ASSERT_GE(want.size(), 3u);

    std::ifstream wav(dir / "sound.wav", std::ios::binary);
    std::string w((std::istreambuf_iterator<char>(wav)), {});
    ASSERT_GT(w.size(), 44u);
    std::vector<float> left;
    // Samples start after the 44-byte WAV header. A frame is two 4-byte floats, of which the first
    // is the left channel; an incomplete last frame is ignored.
    for (size_t o = 44; o + 8 <= w.size(); o += 8) {
        float v;
        memcpy(&v, w.data() + o, 4);
        left.push_back(v);
    }
    float peak = 0;
    for (float v : left) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, volume / 100.0, 0.01);

    // Each note restarts the table at its first sample (0, then rising), so
    // the gaps between such samples are the note's period; a rest is silence.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < left.size(); i++)
        if (left[i] == 0.0f && left[i + 1] > 0.0f) starts.push_back(i);
    // A stretch of count periods of equal length, beginning at sample first.
    struct Run {
        unsigned period, count;
        size_t first;
    };
    std::vector<Run> runs;
    for (size_t k = 0; k + 1 < starts.size(); k++) {
        unsigned gap = (unsigned)(starts[k + 1] - starts[k]);
        // Starts at 0, 100, 200 and 284 become a run of two periods of 100 from sample 0 and a run
        // of one period of 84 from sample 200.
        if (!runs.empty() && runs.back().period == gap &&
            runs.back().first + (size_t)gap * runs.back().count == starts[k])
            runs.back().count++;
        else
            runs.push_back({gap, 1, starts[k]});
    }
    std::vector<Run> notes;  // drop the cut last period of each note and the gaps over rests
    for (const auto &r : runs)
        if (r.count > 2) notes.push_back(r);

    std::vector<Note> tones;
    for (const auto &n : want)
        if (n.table) tones.push_back(n);
    ASSERT_EQ(notes.size(), tones.size());
    for (size_t i = 0; i < tones.size(); i++) {
        EXPECT_EQ(notes[i].period, tones[i].table) << "note " << i;
        const double samples = tones[i].ms * 44.1;
        // The cut last period is not counted, hence the tolerance of two periods: 100 ms is 4410
        // samples, but whole periods of 100 cover at most 4400.
        EXPECT_NEAR((double)notes[i].period * notes[i].count, samples, 2.0 * notes[i].period) << "note " << i;
    }
    // The rest between two notes is silent for its length.
    size_t rest_at = 0;
    unsigned before = 0;
    for (size_t i = 0; i < want.size(); i++) {
        if (!want[i].table) {
            rest_at = i;
            break;
        }
        before++;
    }
    // 0 stands for no rest found. Otherwise everything ahead of the first rest is a tone, so
    // before is at least 1 and notes[before - 1] exists.
    if (rest_at) {
        const Run &prev = notes[before - 1];
        const size_t silent_from = prev.first + (size_t)prev.period * prev.count;
        const size_t next = notes[before].first;
        EXPECT_NEAR((double)(next - silent_from), want[rest_at].ms * 44.1, prev.period + 2.0);
        // Skips one period, since the cut end of the note before may still sound there.
        for (size_t i = silent_from + prev.period; i < next; i++) ASSERT_EQ(left[i], 0.0f) << i;
    }
    // A failed ASSERT returns earlier and leaves the directory with the capture in place.
    fs::remove_all(dir);
}

}  // namespace
