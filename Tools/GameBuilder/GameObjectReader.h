#pragma once
// Reads one entry of a scene's "objects": its name, layer, tag, activity and parent, then its
// components (the transform, the camera and the scripts here, every other kind through its row of
// the component table, ComponentWriters.h). Faults name the object and the component.
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

// scene holds the objects read before this one (a parent names one of them).
void ReadGameObject(const DescriptionReading::json& given, const GameDescription& game, const SceneDescription& scene,
                    const DescriptionReading::Place& scenePlace, GameObjectDescription& object);
