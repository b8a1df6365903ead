#pragma once
// The terrain classes have no stand-ins: the terrain asset, the terrain component, trees, the wind
// zone and the tree wind asset are the terrain library's own, and the terrain collider belongs to
// the physics library's collider family.
