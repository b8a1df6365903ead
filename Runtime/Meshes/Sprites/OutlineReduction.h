#pragma once
// Reducing a traced outline to its corners: the outline is cut into straight runs (a run ends
// where the direction turns by more than one step or a third direction joins it), each run
// keeps the points its chord cannot stand for (it is split at its farthest point from the chord
// while that lies more than half a pixel off it along both x and y), and the corners left move
// outwards along their normals.
struct OutlinePath;

// Reduces a traced path to its corner points and moves them `offsetDistance` along their normals.
void ReduceOutline(OutlinePath& path, float offsetDistance);
