// Every class of the 2D physics data target with values of its own (a heavy trigger box, a
// bent edge, a pushing constant force, ...), each written streamed in both byte orders and for
// the type-tree reader, prefixed with the target's mode byte (class in bits 2 to 4; colliders
// also once on a body of their own).
#include "Tests/Fuzz/Seeds/Physics2DSeeds.h"
#include <iterator>
#include <vector>
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Tests/Fuzz/Seeds/StoredObjectSeeds.h"

// Makes one object of each class, changes a few of its values, writes them all and destroys them
// at the end. Polygon, wheel, platform and surface are written just as Reset left them.
void WritePhysics2DSeeds(Physics2DSeedEmitter emit)
{
    Physics2DSettings& settings = ProducedForSeed<Physics2DSettings>();
    settings.SetGravity(Vector2f(1, -20));
    settings.IgnoreLayerCollision(0, 3, true);
    PhysicsMaterial2D& material = ProducedForSeed<PhysicsMaterial2D>();
    material.SetBounciness(0.8f);
    Rigidbody2D& body = ProducedForSeed<Rigidbody2D>();
    body.SetMass(3);
    body.SetInterpolation(Rigidbody2D::kInterpolate);
    BoxCollider2D& box = ProducedForSeed<BoxCollider2D>();
    box.SetSize(Vector2f(2, 0.5f));
    box.SetIsTrigger(true);
    CircleCollider2D& circle = ProducedForSeed<CircleCollider2D>();
    circle.SetOffset(Vector2f(0.25f, 0));
    EdgeCollider2D& edge = ProducedForSeed<EdgeCollider2D>();
    // The count passed to SetPoints has to match this array.
    const Vector2f bent[] = {{-2, 0}, {0, -0.5f}, {2, 0}};
    edge.SetPoints(bent, 3);
    PolygonCollider2D& polygon = ProducedForSeed<PolygonCollider2D>();
    ConstantForce2D& force = ProducedForSeed<ConstantForce2D>();
    force.SetForce(Vector2f(3, 0));
    force.SetTorque(45);
    DistanceJoint2D& rope = ProducedForSeed<DistanceJoint2D>();
    rope.SetMaxDistanceOnly(true);
    SpringJoint2D& spring = ProducedForSeed<SpringJoint2D>();
    spring.SetFrequency(3);
    HingeJoint2D& hinge = ProducedForSeed<HingeJoint2D>();
    // The motor and the limits below are set as whole structs, so the fields not named here go in
    // with the values their constructors gave them.
    JointMotor2D motor;
    motor.m_MotorSpeed = 90;
    hinge.SetMotor(motor);
    SliderJoint2D& slider = ProducedForSeed<SliderJoint2D>();
    JointTranslationLimits2D limits;
    limits.m_UpperTranslation = 1;
    slider.SetLimits(limits);
    WheelJoint2D& wheel = ProducedForSeed<WheelJoint2D>();
    AreaEffector2D& area = ProducedForSeed<AreaEffector2D>();
    area.SetForceDirection(90);
    PointEffector2D& point = ProducedForSeed<PointEffector2D>();
    point.SetForceMode(PointEffector2D::kPointForceInverseSquared);
    PlatformEffector2D& platform = ProducedForSeed<PlatformEffector2D>();
    SurfaceEffector2D& surface = ProducedForSeed<SurfaceEffector2D>();
    // An object's place in this list is the class index put into its mode byte, so reordering or
    // inserting changes which class the target is told to read. The names run parallel to it, 17
    // of each, and have to change together with it.
    Object* const objects[] = {&settings, &material, &body,   &box,   &circle, &edge,  &polygon,  &force,  &rope,
                               &spring,   &hinge,    &slider, &wheel, &area,   &point, &platform, &surface};
    const char* const names[] = {"settings", "material", "body",  "box",      "circle", "edge",
                                 "polygon",  "force",    "rope",  "spring",   "hinge",  "slider",
                                 "wheel",    "area",     "point", "platform", "surface"};
    for (uint8_t index = 0; index < std::size(objects); ++index)
    {
        // The class index: its low three bits in bits 2 to 4, the rest in bits 6 and 7.
        const uint8_t mode = uint8_t(((index & 7) << 2) | ((index >> 3) << 6));
        // The class index leaves bits 0, 1 and 5 free for the variants. For the hinge, index 10,
        // the low bits give 2 << 2 = 8 and the rest 1 << 6 = 64, so its modes are 72 streamed, 73
        // swapped, 74 for the tree and 104 on a body. The two high bits leave room for indices up
        // to 31.
        const std::vector<uint8_t> little = StoredObjectSeed<false>(*objects[index], mode);
        // Bit 0 and the template argument go together: the mode byte has to announce the byte
        // order the data was really written in.
        const std::vector<uint8_t> big = StoredObjectSeed<true>(*objects[index], mode | 1);
        const std::vector<uint8_t> tree = StoredObjectSeed<false>(*objects[index], mode | 2);
        const std::vector<uint8_t> onBody = StoredObjectSeed<false>(*objects[index], mode | 0x20);
        const std::string name = names[index];
        emit("Physics2DDataFuzzer", name + "-le", little.data(), little.size());
        emit("Physics2DDataFuzzer", name + "-be", big.data(), big.size());
        emit("Physics2DDataFuzzer", name + "-tree", tree.data(), tree.size());
        // The body variant is written for every object but emitted only for indices 3 to 6, the
        // four colliders, and from 8 on, the five joints and four effectors. Settings, material,
        // the body itself and the constant force go without it, which gives 64 seeds in all.
        if ((index >= 3 && index <= 6) || index >= 8)
            emit("Physics2DDataFuzzer", name + "-on-body", onBody.data(), onBody.size());
    }
    // Destruction waits until the last seed is written, since writing reads the live objects. This
    // list is also what frees them: an object produced above but not listed here would never be
    // destroyed.
    for (Object* object : objects)
        DestroySingleObject(object);
}
