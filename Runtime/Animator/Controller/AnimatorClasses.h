#pragma once
// Fills the class table's rows of the animator's classes (the controllers and the avatar) and
// registers the older member names of the compiled controller and avatar. Runs before the core class registration.
void RegisterAnimatorClasses();
