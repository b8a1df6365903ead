#pragma once
// Which pairs of shapes collide: the layer collision matrix of the physics manager, the pairs of
// colliders told to ignore each other, and the filter shader the kit asks about every new pair.
//
// Filter word 0 holds the layer (bits 0-7) and the contact-report flags (bits 8-23); word 1 the
// collider's instance ID; word 2 bit 0 static, bit 1 dynamic, bit 2 continuous detection against
// static shapes, bit 3 against dynamic ones, bit 4 detection switched off.
#include <cstdint>
#include "External/PhysicsKit/KitTypes.h"

// The kit's filter shader of the main scene. It only reads (the matrix, the ignored pairs).
uint32_t PhysicsFilterShader(uint32_t attributes0, PhysicsKit::FilterData data0, uint32_t attributes1,
                             PhysicsKit::FilterData data1, uint32_t& pairFlags, const void* constantBlock,
                             uint32_t constantBlockSize);

// Whether the colliders behind two shapes' filter data ignore each other (false unless both
// carry a collider).
bool CollidersIgnoreEachOther(const PhysicsKit::FilterData& a, const PhysicsKit::FilterData& b);

// The registry of ignoring pairs by instance ID that the shader reads; kept by
// Collider::SetIgnoring.
void SetColliderPairIgnored(int a, int b, bool ignore);
bool IsColliderPairIgnored(int a, int b);
