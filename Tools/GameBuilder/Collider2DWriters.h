#pragma once
// 2D colliders and 2D constant forces in a game description, with their stored layouts.
//
//   {"type": "BoxCollider2D", "size": [1, 1], "offset": [0, 0], "isTrigger": false, "usedByEffector": false,
//    "material": "Physics2D/Ice", "enabled": true}
//   {"type": "CircleCollider2D", "radius": 0.5, ...}
//   {"type": "EdgeCollider2D", "points": [[-0.5, 0], [0.5, 0]], ...}
//   {"type": "PolygonCollider2D", "paths": [[[0, 0], [2, 0], [0, 2]], ...], ...}
//   {"type": "ConstantForce2D", "force": [0, 0], "relativeForce": [0, 0], "torque": 0, "enabled": true}
//
// Sizes lie within 0.0001 and 1000000, radii within 0 and 1000000; an edge has at least two points,
// each within 1000000 of the origin; a polygon has at least one path of at least three such points.
// "material" names one of the game's 2D physics materials. A box or circle without a size or
// radius, and an edge without points, on an object with a sprite renderer fit the sprite's
// rectangle (its size and centre; a circle the larger half side; an edge across its middle), their
// offset the rectangle's centre unless given; a polygon without paths takes the sprite's outline
// (the engine's outline generator, as a new collider beside a sprite does), else a pentagon over
// the rectangle, else the pentagon of radius 1. A torque is in
// degree-based units. Faults name the field.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/Physics2DRecords.h"

class ObjectDataBuilder;
struct GameDescription;
struct GameObjectDescription;

// kind: 0 box, 1 circle, 2 edge, 3 polygon.
void ReadCollider2DComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                             const GameDescription& game, int kind, Collider2DDescription& collider);
// resourcesFileIndex: the index of "resources.assets" in the writing file (0 without resources).
void WriteCollider2DComponent(const GameDescription& game, const GameObjectDescription& object,
                              const Collider2DDescription& collider, int32_t resourcesFileIndex,
                              int64_t gameObjectPathID, ObjectDataBuilder& out);
void ReadConstantForce2DComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                  ConstantForce2DDescription& push);
void WriteConstantForce2DComponent(const ConstantForce2DDescription& push, int64_t gameObjectPathID,
                                   ObjectDataBuilder& out);
