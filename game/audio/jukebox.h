// The music playlist of the game audio manager: a named playlist from "config/jukebox",
// shuffled, handed out one track at a time and reshuffled when played through, never
// giving the same track twice in a row across a reshuffle.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptref.h"

class gaJukebox {
public:
    gaJukebox() = default;

    // Replaces the track list with the named playlist (empty when the script or the
    // playlist is missing).
    void load(const char* playlist);
    // Fills the list from a playlist table (used by load).
    void loadFrom(const elScriptRef& playlist);
    // The next track ("music/<name>"), or none when the list is empty.
    elAudioName nextTrack();
    // Empties the list and resets the position and the reshuffle flag.
    void clear();

    // A track name from the script becomes a loose-file path: names that could leave
    // the music folder are skipped.
    static bool isSafeTrackName(const char* name);

    std::vector<elAudioName> tracks;
    uint32_t position = 0;
    bool reshuffle = false;

private:
    void shuffle();
};
