#pragma once
// Fills the class table's rows of the animator's classes (the controllers and the avatar) and
// registers the older member names of the compiled controller and avatar; installs the Animator's
// answers to the animation library (clip sampling, skeleton indices and skinning job groups).
// Runs before the core class registration.
void RegisterAnimatorClasses();
