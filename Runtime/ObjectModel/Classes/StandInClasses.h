#pragma once
// The stand-ins the object model keeps for classes that no library defines yet (physics, audio,
// animation, particles, terrain, navigation, networking, ...). Each function fills
// the class-table rows of one area's stand-ins; RegisterObjectModelClasses calls them all. When a
// library comes to define such a class, it fills the row itself and the stand-in goes away.
void RegisterNavigationStandIns();
void RegisterPhysicsStandIns();
void RegisterShaderStandIns();
void RegisterTerrainStandIns();
