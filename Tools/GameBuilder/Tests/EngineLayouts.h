#pragma once
// The check every writer test makes of its written files: each class's stored layout (type tree)
// is the engine's own, so the player reads the objects without converting them.
#include <initializer_list>
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

// The engine's own type tree of a class, as a fresh object of it describes itself (a root alone
// for a class that cannot be produced, which no written layout equals).
TypeTree EngineTypeTree(int classID);

// Expects the loaded file (by its path in the persistent manager: "mainData",
// "resources.assets") to store every class given, each with the engine's own type tree.
void ExpectEngineLayouts(const char* fileName, std::initializer_list<int> classIDs);
