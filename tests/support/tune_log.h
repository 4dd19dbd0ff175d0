// The tunes the firmware starts, logged instead of played: a silent sound
// output and a play observer that notes each tune with its time since the
// test's start.
#pragma once

#include <ostream>
#include <vector>

#include "music.h"
#include "target.h"

namespace tunelog {

struct Played {
    u32 at;  // ms since the test's start
    u16 music;
    bool operator==(const Played &o) const { return at == o.at && music == o.music; }
};
inline std::ostream &operator<<(std::ostream &os, const Played &p) {
    return os << "{" << p.at << ", " << p.music << "}";
}

inline std::vector<Played> played;
inline u32 start_ms;

inline void record(u16 music) {
    played.push_back({CLOCK_getms() - start_ms, music});
}
inline void no_frequency(unsigned, unsigned) {}
inline void no_start(unsigned, u16 (*)()) {}
inline const MusicOutput silent = {no_frequency, no_start};

// Starts an empty log; times count from `start` (the virtual clock's ms).
inline void begin(u32 start) {
    start_ms = start;
    played.clear();
    MUSIC_SetOutput(&silent);
    MUSIC_SetPlayObserver(record);
}
inline void end() {
    MUSIC_SetPlayObserver(nullptr);
    MUSIC_SetOutput(nullptr);
}

// When one tune was started, in order.
inline std::vector<u32> times_of(u16 music) {
    std::vector<u32> at;
    for (const Played &p : played)
        if (p.music == music) at.push_back(p.at);
    return at;
}

}  // namespace tunelog
