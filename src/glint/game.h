// Glint's connection to the framework.
#pragma once

namespace glint {

// The version of Glint's rules, stored in every replay. Raise it with any change that makes the
// same input play out differently (layouts, speeds, bounces, power-ups, scoring), then record
// the replays under tests/replays/glint again (see tests/replays/README).
inline constexpr int GameLogicVersion = 1;

// Gives the framework Glint's identity, hooks and badge names.
void RegisterHooks();
// RegisterHooks and every screen the framework offers: what the program needs before RunProgram.
void ConnectProgram();

}  // namespace glint
