// For the game display: all sound pauses while the display is suspended
// (g_suspend, focus lost) and resumes with it.
#pragma once

namespace zal::sound {

// Pauses (true) or resumes (false) all output; channels keep their state.
// Safe before the sound system is started and from any thread.
void sound_suspend(bool on);

}  // namespace zal::sound
