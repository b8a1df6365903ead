#pragma once
// Simplifying a reduced outline down to the vertex count its detail asks for. Mode 1, which every
// caller uses, only ever adds area, so the outline never cuts into an opaque pixel: a notch
// vertex (on the opaque side of its neighbours' chord) is removed by taking the chord, another by
// moving its neighbours out along their normals until they meet the line through it; the
// cheapest removal (accumulated error plus the area it adds) goes first while it crosses no edge
// of the outline; outer outlines are then clipped to their bounding box. The other mode keeps the
// farthest points of the widest spans.
struct OutlinePath;

// Restarts from the path's traced points; `detail` 0..1 keeps (1 - detail) of them (at least 5
// in mode 1, 4 in the other; a path of 4 points or fewer keeps them all).
void SimplifyOutline(OutlinePath& path, float detail, int mode);
