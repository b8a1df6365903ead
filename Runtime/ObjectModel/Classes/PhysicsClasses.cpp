#include "Runtime/ObjectModel/Classes/StandInClasses.h"

// Every 3D-physics class, cloth included, is the physics library's own: no stand-in is left to
// register here.
void RegisterPhysicsStandIns() {}
