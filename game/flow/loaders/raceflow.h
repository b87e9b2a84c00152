#pragma once
// Puts the race flow into the game: the two level loaders into their slots,
// the race states (28, 39) in place of their stand-ins, the input services
// that answer through the player list and the race manager, the cameras'
// view of the game and the level the race manager steps.
class gaRaceFlow {
public:
    // After the game object's initialisation (the loader and state managers exist).
    static void install();
    static void uninstall();
    // Gives the camera set the players to follow (level load).
    static void bindCameras();
    static void unbindCameras();
    // The cameras' frame values, once per sub-step before the cameras update;
    // the views follow afterwards.
    static void refreshCameras();
    static void publishCameras();
};
