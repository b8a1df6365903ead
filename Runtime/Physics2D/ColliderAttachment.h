#pragma once
// How a rigid body's colliders follow it (defined with the colliders, Collider2D.cpp): when a
// body is made, the colliders of its game object and of descendants without a nearer body move
// onto it; when it goes, they move to the next body up (or the ground), or, on an inactive game
// object, drop their fixtures. Bodies reach their colliders only through these. When the world
// goes, every collider and body forgets the fixtures and bodies that went with it.
class Rigidbody2D;
class b2Body;

namespace Physics2D
{
void AttachCollidersToBody(Rigidbody2D& rigidbody);
void DetachCollidersFromBody(Rigidbody2D& rigidbody, b2Body& body);
// Before the world is destroyed: no collider or body keeps a pointer into it.
void ForgetWorldObjects();
} // namespace Physics2D
