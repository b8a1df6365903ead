/*
 * Decides which shape pairs the kit may collide and which contact events it reports for them.
 * PhysicsFilterShader combines the manager's layer matrix, the list of ignored collider pairs and
 * the filter words of both shapes. IgnoreLayerCollision changes the matrix and has the affected
 * actors filtered again, whereas SetColliderPairIgnored changes only the list.
 */
#include "Runtime/Physics/PhysicsFilter.h"
#include <algorithm>
#include <utility>
#include <vector>
#include "External/PhysicsKit/KitFilter.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/Tags/LayerCollisionMatrix.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
// Sorted pairs (lower ID first); written on the main thread outside the step, read by the shader.
std::vector<std::pair<int, int>> s_IgnoredColliderPairs;

// Makes the lookup independent of argument order: (7, 3) and (3, 7) both become (3, 7).
std::pair<int, int> OrderedPair(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

bool LayersAreValid(int a, int b)
{
    // A matrix row is a 32-bit mask indexed by layer, so a larger number would overrun both the
    // array and the shift.
    if (a >= 0 && a <= 31 && b >= 0 && b <= 31)
        return true;
    ErrorString(Format("layer numbers must be between 0 and %d", 31));
    return false;
}

// Every dynamic actor with a shape on layer a or b is filtered again.
void RefilterLayers(int a, int b)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    std::vector<PhysicsKit::RigidActor*> actors(scene->getNbActors(PhysicsKit::kActorTypeRigidDynamic));
    scene->getActors(PhysicsKit::kActorTypeRigidDynamic, actors.data(), static_cast<uint32_t>(actors.size()));
    std::vector<PhysicsKit::Shape*> shapes;
    for (PhysicsKit::RigidActor* actor : actors)
    {
        shapes.resize(actor->getNbShapes());
        actor->getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
        for (PhysicsKit::Shape* shape : shapes)
        {
            int layer = static_cast<int>(shape->getSimulationFilterData().word0 & 0xFFu);
            if (layer == a || layer == b)
            {
                // Resets the whole actor, so the first matching shape is enough and the rest need
                // no look.
                scene->resetFiltering(*actor);
                break;
            }
        }
    }
}
} // namespace

void SetColliderPairIgnored(int a, int b, bool ignore)
{
    std::pair<int, int> key = OrderedPair(a, b);
    // One search gives both the presence test and the insertion point that keeps the list sorted,
    // which the binary search in IsColliderPairIgnored relies on.
    auto at = std::lower_bound(s_IgnoredColliderPairs.begin(), s_IgnoredColliderPairs.end(), key);
    bool present = at != s_IgnoredColliderPairs.end() && *at == key;
    if (ignore && !present)
        s_IgnoredColliderPairs.insert(at, key);
    else if (!ignore && present)
        s_IgnoredColliderPairs.erase(at);
}

bool IsColliderPairIgnored(int a, int b)
{
    return std::binary_search(s_IgnoredColliderPairs.begin(), s_IgnoredColliderPairs.end(), OrderedPair(a, b));
}

bool CollidersIgnoreEachOther(const PhysicsKit::FilterData& a, const PhysicsKit::FilterData& b)
{
    if (a.word1 == 0 || b.word1 == 0)
        return false;
    return IsColliderPairIgnored(static_cast<int>(a.word1), static_cast<int>(b.word1));
}

uint32_t PhysicsFilterShader(uint32_t attributes0, PhysicsKit::FilterData data0, uint32_t attributes1,
                             PhysicsKit::FilterData data1, uint32_t& pairFlags, const void*, uint32_t)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    int layer0 = static_cast<int>(data0.word0 & 0xFFu), layer1 = static_cast<int>(data1.word0 & 0xFFu);
    // Only layer0's row is read, so the matrix has to be symmetric. For layers 2 and 5, a clear
    // bit 5 in row 2 suppresses the pair.
    if (manager != nullptr && layer0 < 32 && layer1 < 32 &&
        (manager->GetLayerCollisionMatrix()[layer0] & (1u << layer1)) == 0)
        return PhysicsKit::kFilterSuppress;
    if (CollidersIgnoreEachOther(data0, data1))
        return PhysicsKit::kFilterSuppress;
    if (((data0.word2 | data1.word2) & 0x10u) != 0)
        return PhysicsKit::kFilterSuppress;
    // A report flag wanted by either shape applies to the pair.
    pairFlags = ((data0.word0 >> 8) | (data1.word0 >> 8)) & 0xFFFFu;
    if (((attributes0 | attributes1) & PhysicsKit::kFilterObjectTrigger) != 0)
        pairFlags |= PhysicsKit::kPairNotifyTouchFound | PhysicsKit::kPairNotifyTouchLost;
    else
        pairFlags |= PhysicsKit::kPairSolveContact | PhysicsKit::kPairDetectDiscreteContact;
    uint32_t a = data0.word2 & 0xFFFFu, b = data1.word2 & 0xFFFFu;
    // Shifting by 2 lines up each shape's "continuous against" bits with the other's static and
    // dynamic bits. A dynamic shape with detection against static ones is 6 (2 + 4): against a
    // static shape, 1, (6 >> 2) & 1 is 1 and continuous detection is on; against a plain dynamic
    // shape, 2, the result is 0.
    uint32_t continuous = ((a >> 2) & b) | ((b >> 2) & a);
    if ((continuous & 0xFFFFFFF3u) != 0)
        pairFlags |= PhysicsKit::kPairSolveContact | PhysicsKit::kPairDetectCcdContact;
    return PhysicsKit::kFilterDefault;
}

bool PhysicsManager::GetIgnoreLayerCollision(int a, int b) const
{
    // Invalid layers are logged and reported as not ignored.
    if (!LayersAreValid(a, b))
        return false;
    return (m_LayerCollisionMatrix[a] & (1u << b)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int a, int b, bool ignore)
{
    if (!LayersAreValid(a, b))
        return;
    // An unchanged setting returns here and spares the walk over all dynamic actors.
    if (GetIgnoreLayerCollision(a, b) == ignore)
        return;
    // The matrix stores which layers collide, hence the negation. It must change before the
    // refilter, because the shader reads it.
    SetLayersCollide(m_LayerCollisionMatrix, a, b, !ignore);
    RefilterLayers(a, b);
}
