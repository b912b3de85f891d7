#pragma once

// How strong a catalogue opponent plays when the server's engine cannot
// answer: the built-in engine searches the level's move time, but no deeper
// than this, so a low level stays weak offline too.

namespace pelvaro {

// Depth cap of the built-in engine for catalogue level L (1..20).
int aiFallbackDepthForLevel(int level);

}  // namespace pelvaro
