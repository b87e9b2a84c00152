// The start-up warm-up of the block pools, run once on the main game thread
// after the input devices exist and before the packs are mounted.
//
// 1. The chunks of the engine pools are made in table order, so that they lie
//    early in the arena (pools whose class is not part of the program are
//    skipped).
// 2. The graphics side reserves room in its resource registries.
// 3. The decal registry record is created when missing.
// Steps 2 and 3 belong to the graphics device, which installs them here.
#pragma once

using elWarmUpStep = void (*)();

// Installs the registry reservation (step 2) and the decal registry creation
// (step 3); null leaves a step out.
void setWarmUpSteps(elWarmUpStep reserveRegistries, elWarmUpStep createDecalRegistry);

void warmUpPools();
