#pragma once
// Where a scene's object lies in the world, from its pose and its parents' up to the root, as the
// player's transforms place it once the scene is loaded.
#include <cstddef>
#include "Runtime/Foundation/Math/Matrix4x4.h"

struct SceneDescription;

// The object's local-to-world matrix (index: the object in the scene's list).
Matrix4x4f SceneObjectToWorld(const SceneDescription& scene, size_t index);
