// The game flow's answers to the game's sound front: step times, views, the state
// machine, the game's random generators, the event set-up and the camera.
#pragma once

// Installs the link once (the game's initialisation calls it).
void gaInstallAudioGameLink();

struct gaFlowAudioLink {
    // Whether a lesson is due: the lessons are the menus' and the flow cannot
    // see them, so the start-up installs the question (asking runs the lesson
    // choice again). Unset, no lesson is due.
    static bool (*lessonDue)();
    // Whether the hub's open menu is its archives: the hub is not the flow's
    // to see, so the start-up installs the question. Unset, they are not.
    static bool (*archivesOpen)();
};
