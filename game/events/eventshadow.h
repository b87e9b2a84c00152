#pragma once
// The shadows of the special events' own models, in the level environment's
// shadow look: the jet's shadow, cast by a shadow model of its own over the whole
// scene, and the snowballs' shadows, cast by the ball model itself.
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visualshadow.h"

// How far below its caster a snowball's shadow still falls: the balls are big.
inline constexpr float kSnowballShadowRange = 15.0f;

// The jet's shadow record: cast by `shadowModel`, received by every surface of
// the scene, drawn with its own shadow map, shadow tag -1, and the level's
// shadow colours (the first also made the current global shadow colour).
// Without a level environment the colours keep their defaults.
elSSP<elVisualShadow> gaMakeJetShadow(const char* shadowModel);

// A snowball's shadow record: cast by the ball model, in the level's shadow
// colours (the first also the current global one), carrying the level's
// shadow-map model as its third model (drawn only once that context is
// switched on) and the snowball shadow range.
elSSP<elVisualShadow> gaMakeSnowballShadow(const elModelResource& ballModel);
