#pragma once
// Destruction after a delay in game time (Object.Destroy with a delay), scheduled through the
// delayed calls.
class Object;

// DestroyObjectHighLevel after the delay (game time); it also happens when the delayed-call
// manager is cleared. Logs an error when there is no delayed-call manager yet.
void DestroyObjectDelayed(Object* object, float delaySeconds = 0.0F);
