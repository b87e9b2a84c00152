// The trigger area's entity factories, seen as scene factories: the entity
// manager registers each of them under its type name in place of the
// stand-in, and lets the trigger manager drop the replaceable triggers before
// a "_replay" scene.
#pragma once

class elSceneManager;

// Registers every trigger factory whose type name still holds a stand-in.
void gaRegisterTriggerFactories(elSceneManager* scenes);
