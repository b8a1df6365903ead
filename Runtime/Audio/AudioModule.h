#pragma once
// The audio module's registration: the audio manager's row of the class table and the module's
// setup and clean-up (publishing and withdrawing IAudio). Called by the player's class
// registration.
void RegisterAudioClasses();
