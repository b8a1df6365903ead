#pragma once
// The record of one pair of touching 2D colliders, kept by the contact listener while they touch
// and copied into the 2D collision messages (parameter kind kCollision2DMessageParameter), where
// the scripting host turns it into the managed "Collision2D".
//
// There is one record per collider pair, not per Box2D contact: colliders made of several
// fixtures touch through several contacts, which the record counts.
#include "Runtime/Foundation/Math/Vector2.h"

class Collider2D;
class Rigidbody2D;

namespace Physics2D
{
enum ContactState2D
{
    // Dead: stopped touching while a side was inactive or disabled, or a side's fixtures went;
    // dropped without a message at the next dispatch.
    kContactStateNone = 0,
    // Started touching since the last dispatch: an Enter message is due.
    kContactStateEnter = 1,
    // Stopped touching after having been reported: an Exit message is due.
    kContactStateExit = 2,
    // Touching and reported: a Stay message is due at every dispatch.
    kContactStateStay = 3,
    // A side's fixtures are being rebuilt: touching again before the next dispatch continues the
    // pair as Stay, otherwise it ends with Exit.
    kContactStateRecreate = 4
};
} // namespace Physics2D

struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr; // colliderA's attached body, null on the ground
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr; // of fixture A of the contact that (re)started the record
    Collider2D* colliderB = nullptr;
    int pointCount = 0;        // 0 to 2, of the last solved contact; 0 for triggers
    int touchingCount = 0;     // touching Box2D contacts between the two colliders
    Vector2f normal;           // world normal of the last solved contact, from A towards B
    Vector2f points[2];        // world points of the last solved contact
    Vector2f relativeVelocity; // B's velocity minus A's at the first point
    int state = Physics2D::kContactStateNone;
    bool flipped = false; // set while delivered to side A, clear for side B
    bool isTrigger = false;
    bool reported = false; // has been through a dispatch since it last started
    bool enabled = true;   // Box2D's enabled flag of the last contact seen

    bool Names(const Collider2D* collider) const { return colliderA == collider || colliderB == collider; }
    bool Names(const Rigidbody2D* rigidbody) const { return rigidbodyA == rigidbody || rigidbodyB == rigidbody; }

    // As the receiver sees it: the receiving side's collider, the other side's collider and
    // body, the normal pointing from the other side towards the receiver, and the receiver's
    // velocity relative to the other side.
    Collider2D* ThisCollider() const { return flipped ? colliderA : colliderB; }
    Collider2D* OtherCollider() const { return flipped ? colliderB : colliderA; }
    Rigidbody2D* OtherRigidbody() const { return flipped ? rigidbodyB : rigidbodyA; }
    Vector2f ReceiverNormal() const { return flipped ? -normal : normal; }
    Vector2f ReceiverRelativeVelocity() const { return flipped ? -relativeVelocity : relativeVelocity; }
};
