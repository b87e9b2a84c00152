/*
 * Small menu helpers: a localised lookup with fallbacks, a bounded string copy, and a one-shot
 * sound.
 */
#include "game/menus/common/menutext.h"

#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/ui/stringmanager.h"

const char* localisedText(const char* key) {
    // A null or empty key gives an empty string without asking the string manager; with no manager
    // the result is a single space.
    if (!key || !*key) return "";
    elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

void copyMenuText(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    // With size 4, "hello" copies "hel" and a terminator; a null text writes an empty string.
    const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

void playMenuSound(const char* name) {
    elAudioManager* audio = elAudioManager::instance();
    if (!audio || !name) return;
    // The sound handle is local and dropped on return, so nothing can stop the sound afterwards.
    elSSP<elAudio> sound;
    audio->playSound(sound, elAudioName(name), 0, 1.0f, 0.0f, nullptr, 1, nullptr);
}
