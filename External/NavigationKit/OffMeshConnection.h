#pragma once
// An off-mesh connection: a jump, drop, ladder or door joining two points of the navigation mesh
// that no polygon joins. Connections live in a pool of their own, apart from the tiles, so that
// they outlive tile removal: each end is attached to the nearest ground polygon within the
// agent's radius and climb, detached when that polygon's tile goes and attached again when a tile
// arrives in its grid cell.
//
// Invariants:
// - An end is attached exactly when the connection's own link list holds a link for it (edge =
//   the end's index) and its polygon's list holds a link back (always for the start, for the end
//   only when the connection runs both ways).
// - A record's salt is never 0 and changes each time the record is freed.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"

constexpr uint8_t kOffMeshBidirectional = 1u;

struct OffMeshConnectionParams
{
    Vector3f start;
    Vector3f end;
    float radius = 0.0f;
    float costOverride = -1.0f; // -1: the area's cost
    uint8_t direction = 0;      // kOffMeshBidirectional: may be entered from the end as well
    uint32_t flags = 0;
    uint8_t area = 0;
    uint16_t linkType = 0;
    int32_t userId = 0;
};

struct OffMeshConnectionEnd
{
    Vector3f position;
    Vector3f attachedPosition; // the nearest point found on the attached polygon
    int32_t tileX, tileY;
    uint8_t attached;
};

struct OffMeshConnection
{
    OffMeshConnectionEnd ends[2];
    float radius;
    float costOverride;
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userId;
    int32_t firstLink;
    uint32_t salt;
    int32_t next;
};
