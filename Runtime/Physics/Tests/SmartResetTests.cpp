// Components added to a game object fit themselves to its renderer's box in local space: the
// box, sphere and capsule colliders and the character controller size themselves, a joint puts
// its anchor on top; without a renderer each takes its defaults.
#include <string>
#include <gtest/gtest.h>
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/MeshFilter.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
// A closed box mesh from (-1, 0, -2) to (3, 4, 2): centre (1, 2, 0), extents (2, 2, 2).
class BoxMesh
{
public:
    BoxMesh()
    {
        EnsurePhysicsClassesRegistered();
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(i & 1 ? 3.0f : -1.0f, i & 2 ? 4.0f : 0.0f, i & 4 ? 2.0f : -2.0f);
        const uint32_t indices[] = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                    2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
        m_Mesh->SetVertices(corners, 8);
        m_Mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles);
        m_Mesh->RecalculateBounds();
    }
    ~BoxMesh() { DestroySingleObject(m_Mesh); }
    BoxMesh(const BoxMesh&) = delete;
    BoxMesh& operator=(const BoxMesh&) = delete;
    Mesh* get() const { return m_Mesh; }

private:
    Mesh* m_Mesh;
};

// What the component made of the game object's box: its sizes, centre or anchor as text.
std::string Fitted(GameObject& object, const char* type)
{
    const std::string kind = type;
    auto text = [](const Vector3f& v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
    };
    if (kind == "BoxCollider")
        return text(Get<BoxCollider>(object).GetSize()) + " at " + text(Get<BoxCollider>(object).GetCenter());
    if (kind == "SphereCollider")
        return std::to_string(Get<SphereCollider>(object).GetRadius()) + " at " +
               text(Get<SphereCollider>(object).GetCenter());
    if (kind == "CapsuleCollider")
    {
        const CapsuleCollider& capsule = Get<CapsuleCollider>(object);
        return std::to_string(capsule.GetRadius()) + " " + std::to_string(capsule.GetHeight()) + " along " +
               std::to_string(capsule.GetDirection()) + " at " + text(capsule.GetCenter());
    }
    if (kind == "CharacterController")
        return std::to_string(Get<CharacterController>(object).GetRadius()) + " " +
               std::to_string(Get<CharacterController>(object).GetHeight());
    if (kind == "HingeJoint")
        return text(Get<HingeJoint>(object).GetAnchor());
    return text(Get<FixedJoint>(object).GetAnchor());
}
} // namespace

TEST(SmartReset, ComponentsFitTheRenderersBoxOrTakeTheirDefaults)
{
    struct Case
    {
        const char* type;
        std::string onTheBox, withoutRenderer;
    };
    const std::string origin = "(0.000000, 0.000000, 0.000000)", middle = "(1.000000, 2.000000, 0.000000)";
    const Case cases[] = {
        {"BoxCollider", "(4.000000, 4.000000, 4.000000) at " + middle, "(1.000000, 1.000000, 1.000000) at " + origin},
        {"SphereCollider", "2.000000 at " + middle, "0.500000 at " + origin},
        {"CapsuleCollider", "2.000000 4.000000 along 1 at " + middle, "0.500000 1.000000 along 1 at " + origin},
        // The larger of centre + extent along x (3) and z (2); twice centre + extent along y.
        {"CharacterController", "3.000000 8.000000", "0.500000 2.000000"},
        {"HingeJoint", "(0.000000, 4.000000, 0.000000)", origin},
        {"FixedJoint", origin, origin},
    };
    BoxMesh mesh;
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        GameObject& rendered = physics.Make("Rendered", Vector3f(5, 0, 0), {"MeshFilter", "MeshRenderer"});
        Get<MeshFilter>(rendered).SetSharedMesh(mesh.get());
        AddComponentsByNames(rendered, c.type, nullptr);
        EXPECT_EQ(c.onTheBox, Fitted(rendered, c.type)) << c.type;
        GameObject& bare = physics.Make("Bare", Vector3f(-5, 0, 0), {c.type});
        EXPECT_EQ(c.withoutRenderer, Fitted(bare, c.type)) << c.type;
    }
}
