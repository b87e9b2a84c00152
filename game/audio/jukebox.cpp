/*
 * Reads a named playlist table from the jukebox script and turns each acceptable string entry into
 * a "music/<name>" audio name. It then hands those names out in shuffled order. position walks the
 * list and wraps to 0 at the end. When reshuffle is set (loadFrom sets it, clear resets it),
 * wrapping shuffles the list again.
 */
#include "game/audio/jukebox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/scripts/scriptcontext.h"

bool gaJukebox::isSafeTrackName(const char* name) {
    // Rejects null, empty and names starting with a slash or backslash, then any "..", control
    // characters, DEL and colons. For example, "a/../b" and "C:x" fail, while "rock/theme" passes.
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\') return false;
    if (std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == ':') return false;
    }
    return true;
}

void gaJukebox::load(const char* playlist) {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/jukebox"));
    if (!context || !playlist) {
        clear();
        return;
    }
    loadFrom(context->getGlobal(playlist));
}

void gaJukebox::loadFrom(const elScriptRef& playlist) {
    tracks.clear();
    const int32_t count = playlist.type() == kScriptTable ? playlist.getLength() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const elScriptRef entry = playlist.getAt(i);
        if (entry.type() != kScriptString) continue;
        const char* name = entry.toString();
        if (!isSafeTrackName(name)) continue;
        char text[256];
        // snprintf cuts the text to the buffer, so names longer than 249 characters lose their
        // tail after the 6-character prefix.
        std::snprintf(text, sizeof text, "music/%s", name);
        elAudioName token(text);
        if (token.isValid()) tracks.push_back(token);
    }
    if (!tracks.empty()) shuffle();
    position = 0;
    reshuffle = true;
}

void gaJukebox::shuffle() {
    // The runtime library's random shuffle: position i swaps with one drawn from 0..i.
    for (size_t i = 1; i < tracks.size(); ++i) {
        const size_t j = static_cast<size_t>(std::rand()) % (i + 1);
        std::swap(tracks[i], tracks[j]);
    }
}

elAudioName gaJukebox::nextTrack() {
    if (tracks.empty()) return elAudioName();
    // Pulls back a position left past the end, since tracks and position are public and can change
    // outside loadFrom.
    if (position >= tracks.size()) position = 0;
    elAudioName track = tracks[position];
    ++position;
    if (position >= tracks.size()) {
        position = 0;
        if (reshuffle) {
            shuffle();
            // If the track just returned landed first after the reshuffle, it is moved to the
            // back. For example, returning C and shuffling to [C,A,B] becomes [A,B,C], so C is not
            // heard twice in a row.
            if (tracks.size() > 1 && tracks.front() == track) {
                elAudioName first = tracks.front();
                tracks.erase(tracks.begin());
                tracks.push_back(first);
            }
        }
    }
    return track;
}

void gaJukebox::clear() {
    tracks.clear();
    position = 0;
    reshuffle = false;
}
