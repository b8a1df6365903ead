#pragma once
// The content checks a tile blob passes before the navigation mesh points into it: after the
// size rule, every index the mesh and its queries follow must stay inside its array, so hostile
// or damaged data is refused instead of read out of bounds.
//
// Invariants:
// - A blob that passes has: finite bounds and quantisation factor; at most 65536 polygons; one
//   detail mesh per polygon; polygons of 3 to 6 corners naming existing vertices, areas below 32,
//   internal neighbours naming existing polygons and border sides 0 to 7; detail meshes whose
//   vertex and triangle ranges lie inside the detail arrays and whose triangles name existing
//   corners; node leaves naming existing polygons and escapes that stay inside the node array.
struct NavMeshTileHeader;
struct NavMeshTileArrays;

bool TileContentsAreValid(const NavMeshTileHeader& header, const NavMeshTileArrays& arrays);
