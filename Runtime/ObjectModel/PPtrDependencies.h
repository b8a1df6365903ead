#pragma once
// The objects an object depends on: CollectPPtrDependencies walks the pointers flagged
// kMetaDependencyPPtr from an object, recursively, and collects every object reached, each once.
#include <set>

class Object;

// The set the dependency walk fills.
typedef std::set<Object*> PPtrDependencySet;

// Collects into `collected` every object reachable from `object` through pointers flagged
// kMetaDependencyPPtr, loading objects that are not in memory; each object is walked once.
// `object` itself is not inserted.
void CollectPPtrDependencies(Object* object, PPtrDependencySet& collected);
// The same walk through every persistent pointer, flagged or not (what an object keeps alive).
void CollectReferencedObjects(Object* object, PPtrDependencySet& collected);
