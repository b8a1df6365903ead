#pragma once
// What rigid bodies tell the joints on their Box2D bodies (defined with the joints, Joint2D.cpp),
// found through each Box2D joint's user data: bodies reach their joints only through these.
class b2Body;
class b2World;

namespace Physics2D
{
// Before the body goes: every joint on it releases its Box2D joint (resetState: the joints
// forget the rest angles they keep across re-creation).
void ReleaseBodyJoints(b2Body& body, bool resetState);
// After the body's Transform was moved, turned or scaled from outside, or its pose was reset:
// every joint on it is made again (forgetting its rest angle only while the world is not playing).
void RecreateBodyJoints(b2Body& body);
// Before the world is destroyed: no joint component keeps a pointer into it.
void ForgetWorldJoints(b2World& world);
} // namespace Physics2D
