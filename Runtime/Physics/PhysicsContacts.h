#pragma once
// Contacts and triggers: the kit's reports of a step are recorded while the step's results are
// fetched (PhysicsEventRecorder), then, after the poses are written back, turned into the
// messages "OnTriggerEnter/Stay/Exit" and "OnCollisionEnter/Stay/Exit" with their data.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"

class Collider;
class Rigidbody;
namespace PhysicsKit
{
class SimulationEventCallback;
}

// A pair reports at most this many contact points.
constexpr int kMaxCollisionContacts = 16;

struct CollisionContactPoint
{
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal; // points from collider 1 towards collider 0
};

// The data of a collision message (parameter kind kCollisionMessageParameter).
struct Collision
{
    uint32_t events = 0;      // 4 touch found, 8 touch persists, 16 touch lost
    uint8_t receiverSide = 0; // 0 while sent to the first party of the pair, 1 to the second
    Rigidbody* bodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f relativeVelocity = Vector3f(0, 0, 0); // body 0's velocity minus body 1's
    int contactCount = 0;
    CollisionContactPoint contacts[kMaxCollisionContacts];

    // The party that receives the record now, and the other one.
    Collider* ThisCollider() const { return colliders[receiverSide]; }
    Collider* OtherCollider() const { return colliders[1 - receiverSide]; }
    Rigidbody* OtherBody() const { return bodies[1 - receiverSide]; }
    // The relative velocity as the receiver sees it (the other party's motion relative to it).
    Vector3f ReceiverRelativeVelocity() const;
};

// The kit's simulation event callback of the main scene.
PhysicsKit::SimulationEventCallback& GetPhysicsEventRecorder();
