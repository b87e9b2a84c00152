-- The prop table: one record per kind of loose object a level can place. A scene
-- entity of type "Prop" names its record with its "Type" property.
--   Type 0 physical props break into their model's pieces; 1, 2 and 3 are driven by
--   their prop trigger (vanish, topple, fall apart).
--   A record whose name holds "token" makes a collectible pickup.
--   Colours are 0..255.
Props = {
  -- Collectible tokens: their models follow the driver colour.
  tokensm = { Points = 100, HasLight = true, LightColour = { 255, 255, 255, 255 }, LightRadius = 2, Audio = "token_small" },
  tokenmd = { Points = 250, HasLight = true, LightColour = { 255, 255, 255, 255 }, LightRadius = 3, Audio = "token_medium" },
  tokenlg = { Points = 500, HasLight = true, LightColour = { 255, 255, 255, 255 }, LightRadius = 4, Audio = "token_large" },
  tokensecret = { Points = 1000, HasLight = true, LightColour = { 255, 200, 120, 255 }, LightRadius = 4, Audio = "token_secret" },

  -- Physical props.
  crate = { Model = "misc/props/crate", BreakForce = 2000, Density = 40, Points = 50, Audio = "crate_smash", Material = 2 },
  cone = { Model = "misc/props/cone", Mass = 4, Points = -25, Friction = 1.5, canNearMiss = true },
  fence = { Model = "misc/props/fence", MoveForce = 1500, BreakForce = 4000, Density = 20, Points = 75 },
  -- Neither Mass nor Density: the body's mass is its volume.
  barrier = { Model = "misc/props/crate", BreakForce = 6000 },
  -- A blast pushes a car by 0.1 x h^2 (h = twice the impulse x the car's
  -- ExplosionPercent) over its mass, so the push grows with the square of the
  -- impulse: 100 pops the quontel (1200 kg) at about 3 m/s and the light trusk
  -- (260 kg, 1.2) at about 22 m/s; the barrel's 110 at about 4 and 27 m/s.
  -- Explodes when smashed, pushing everything near it.
  boombarrel = { Model = "misc/props/boombarrel", BreakForce = 500, Density = 30, Points = 200, Particle = 3,
                 ExplosionImpulseInner = 4, ExplosionImpulseOuter = 12, ExplosionImpulse = 110, VFX = "explosion_small" },
  -- The helicopter events' proximity mine.
  proxmine = { Model = "misc/props/proxmine", BreakForce = 1, Mass = 20, Points = 300, RemoteDetonationDist = 6,
               ExplosionImpulseInner = 3, ExplosionImpulseOuter = 10, ExplosionImpulse = 100, Decal = "misc/props/proxmine_decal" },
  -- The laser tripwire's barrels: they explode when the beam is broken.
  LaserBarrel = { Model = "misc/props/boombarrel", BreakForce = 500, Density = 30, Points = 100,
                  ExplosionImpulseInner = 3, ExplosionImpulseOuter = 10, ExplosionImpulse = 100, VFX = "explosion_small" },
  -- A ramp cars may drive on (the key's presence is what counts).
  ramp = { Model = "misc/props/ramp", Mass = 0, Drivable = true, HasShadow = false },

  -- Trigger-driven props: vanish, topple, fall apart.
  sign_vanish = { Model = "misc/props/sign", Type = 1, Points = 20 },
  sign_topple = { Model = "misc/props/sign", Type = 2, Points = 30 },
  stack_apart = { Model = "misc/props/crate", Type = 3, Points = 40 },

  -- Two records of one name (names compare without case): the first in table order wins.
  Barrel = { Model = "misc/props/crate", Points = 10 },
  barrel = { Model = "misc/props/crate", Points = 20 },
}
