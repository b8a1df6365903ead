#pragma once
// The rules of which components go together on one game object, by class ID: the classes a
// class needs beside it (a renderer needs a transform), the classes it excludes (a 3D and a 2D
// rigid body), and the classes of which one game object may hold several. A rule given for a
// class holds for every class derived from it. The tables exist from start-up to clean-up and are
// filled on first use, once every class is registered.
//
// Planning an addition with these rules is in ComponentManagement.h.
#include <vector>

// The sorted, duplicate-free class IDs that the class (and every class derived from it) requires
// or conflicts with; empty when none.
const std::vector<int>& RequiredComponentsFor(int classID);
const std::vector<int>& ConflictingComponentsFor(int classID);
// Whether one game object may hold several components of exactly this class.
bool AllowsMultipleComponents(int classID);
