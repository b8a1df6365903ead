#pragma once
// Helpers of the lighting tests: the object model brought up once with the real light,
// light-probe, camera, shader and texture classes, a lit game object destroyed with its holder,
// and an object's bytes written and read back by each transfer kind (the streamed kinds through
// the transfer tests' helpers).
#include <functional>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Support/LogCapture.h"

namespace LightingTests
{
using KavriTestSupport::LogCapture;

// The rendering tests' classes and the lighting layer's. The messages are numbered before the
// classes register their handlers (the light's transform-change handler), and the tables are
// built after that, as the player does.
inline void EnsureLightingClassesRegistered()
{
    RenderingTests::EnsureObjectModelWith([] {
        RenderingTests::RegisterRenderingTestClasses();
        RegisterLightingCoreClasses();
    });
}

// A game object "Lamp" with a transform and a light (reset to its defaults and awake).
class ScopedLamp
{
public:
    ScopedLamp()
    {
        EnsureLightingClassesRegistered();
        m_GameObject = &CreateGameObject("Lamp", "Light", nullptr);
        m_Light = m_GameObject->QueryComponent<Light>();
    }
    ~ScopedLamp() { DestroyObjectHighLevel(m_GameObject); }
    ScopedLamp(const ScopedLamp&) = delete;
    ScopedLamp& operator=(const ScopedLamp&) = delete;

    Light& light() const { return *m_Light; }
    Kavri::GameObject& gameObject() const { return *m_GameObject; }

private:
    Kavri::GameObject* m_GameObject;
    Light* m_Light;
};

// An object produced for a test and destroyed with the holder.
template<class T> class ScopedObject
{
public:
    ScopedObject()
    {
        EnsureLightingClassesRegistered();
        m_Object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    }
    ~ScopedObject() { DestroySingleObject(m_Object); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;

    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

// Probes at (1, 0, 0), (0, 1, 0), (0, 0, 1) and the origin in one inner cell: a position's
// weights are (x, y, z, 1 - x - y - z).
inline LightProbeData MakeCornerCellProbeData()
{
    LightProbeData data;
    const Vector3f corners[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    data.m_Positions.assign(corners, corners + 4);
    Tetrahedron cell;
    for (int i = 0; i < 4; ++i)
        cell.indices[i] = i;
    cell.matrix.e[0][0] = cell.matrix.e[1][1] = cell.matrix.e[2][2] = 1.0f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    return data;
}

inline TypeTree BuildObjectTypeTree(Object& object)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    return tree;
}

inline void ReadObjectThroughTree(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().EndReading();
}

// The ways an object's bytes come back: streamed in this byte order, streamed swapped, and
// through the generated type tree.
enum TransferRoute
{
    kStreamedNative,
    kStreamedSwapped,
    kThroughTypeTree
};

template<class T> void CopyThrough(TransferRoute route, T& from, T& to)
{
    switch (route)
    {
        case kStreamedNative:
        {
            const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(from);
            EXPECT_EQ(bytes.size(), TransferTest::ReadValue<false>(bytes, to));
            break;
        }
        case kStreamedSwapped:
        {
            const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<true>(from);
            EXPECT_EQ(bytes.size(), TransferTest::ReadValue<true>(bytes, to));
            break;
        }
        case kThroughTypeTree:
            ReadObjectThroughTree(to, BuildObjectTypeTree(from), TransferTest::WriteValue<false>(from));
            break;
    }
}
} // namespace LightingTests
