// Skinning 100,000 vertices (two meshes of 50,000: position, normal, tangent, four bones of 32
// each) through the skinned mesh renderers' frame pass, against the skinning kernels alone on the
// same streams with the matrices ready: the pass's preparation (bone poses, skinning matrices,
// descriptions, mapping the renderers' buffers) is what the comparison measures. Both run on the
// main thread (no job queue), so the kernels' work is the same on both sides.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinningKernels.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
const int kMeshCount = 2;
const uint32_t kVerticesPerMesh = 50000;
const int kBoneCount = 32;

// A device whose vertex buffers live in memory and map without copies, as a real device's
// mapped buffers do (no call is recorded).
class MappingDevice : public NullGfxDevice
{
public:
    // UpdateVertexBuffer, BeginWriteVertices and DeleteVertexBuffer cast to MemoryVertexBuffer
    // unchecked, which holds because this is the type the device hands out for each vertex buffer
    // it creates.
    VertexBuffer* CreateVertexBuffer() override { return new MemoryVertexBuffer(); }
    void UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data) override
    {
        static_cast<MemoryVertexBuffer&>(buffer).Resize(mode, bytes, data);
    }
    void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) override
    {
        return static_cast<MemoryVertexBuffer&>(buffer).Map(offset, bytes);
    }
    // Nothing is left to do here: what was written through the pointer from Map is already in the
    // buffer's own memory.
    void EndWriteVertices(VertexBuffer&, size_t) override {}
    void DeleteVertexBuffer(VertexBuffer* buffer) override { delete static_cast<MemoryVertexBuffer*>(buffer); }
};

// The lookup of GameObject's RTTI tells whether the classes are registered, so a second call
// returns before registering them twice. The order below matters: the classes are registered
// first, then initialized together, and the message handlers are set up last.
void RegisterSkinningClasses()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterRenderersCoreClasses();
    RegisterMeshesCoreClasses();
    RegisterRenderingCoreClasses();
    RegisterTextureClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// Makes an active object with a Transform, plus one more component when componentClass is not 0.
// The messages are marked dirty only after the last component is attached, so the object's
// supported messages are not left as they were before it.
Kavri::GameObject& MakeSkinningObject(const char* name, int componentClass = 0)
{
    auto* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->SetName(name);
    gameObject->SetActiveBitInternal(true);
    auto* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    transform->Reset();
    Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
    if (componentClass != 0)
    {
        auto* component = static_cast<Kavri::Component*>(Object::Produce(componentClass));
        component->Reset();
        Kavri::GameObject::AddComponentInternal(*gameObject, *component);
    }
    gameObject->SetSupportedMessagesDirty();
    return *gameObject;
}

// A mesh of kVerticesPerMesh vertices on a grid, each weighted to four of the bones.
Mesh* MakeSkinningMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    std::vector<Vector3f> positions(kVerticesPerMesh), normals(kVerticesPerMesh, Vector3f(0, 0, 1));
    std::vector<Vector4f> tangents(kVerticesPerMesh, Vector4f(1, 0, 0, 1));
    std::vector<BoneInfluence> weights(kVerticesPerMesh);
    for (uint32_t v = 0; v < kVerticesPerMesh; ++v)
    {
        // The grid is 250 wide and 50,000 / 250 = 200 high; vertex 251 lands at (1, 1, 0).
        positions[v] = Vector3f(float(v % 250), float(v / 250), 0.0f);
        // The weights sum to 1, so blending the four bones does not scale the vertex.
        const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        for (int k = 0; k < 4; ++k)
        {
            weights[v].weight[k] = w[k];
            // Seven vertices in a row share their bones, and the steps of 5 keep the four bones of
            // a vertex distinct modulo 32. Vertex 700 gives 700 / 7 = 100, and so bones 4, 9, 14
            // and 19.
            weights[v].boneIndex[k] = int32_t((v / 7 + uint32_t(k) * 5) % kBoneCount);
        }
    }
    mesh->SetVertices(positions.data(), kVerticesPerMesh);
    mesh->SetNormals(normals.data(), kVerticesPerMesh);
    mesh->SetTangents(tangents.data(), kVerticesPerMesh);
    // One triangle is enough, as the skinning work grows with the vertices and not with the
    // indices.
    std::vector<uint16_t> triangle = {0, 1, 2};
    mesh->SetIndices(triangle.data(), triangle.size(), 0, kPrimitiveTriangles);
    // Identity bind poses add nothing to the bones' transforms, which lets BM_SkinningKernelsAlone
    // use the local-to-world matrices directly as its skinning matrices. There is one per bone,
    // matching the bone indices 0 to 31 above.
    std::vector<Matrix4x4f> bindPoses(kBoneCount, Matrix4x4f::identity);
    mesh->SetBindposes(bindPoses.data(), bindPoses.size());
    mesh->SetBoneWeights(weights.data(), weights.size());
    return mesh;
}

// Everything both benchmarks read. The device is a member because SetGfxDevice gets its address,
// so it has to live as long as the scene is in use.
struct SkinningScene
{
    MappingDevice device;
    std::vector<Kavri::GameObject*> bones;
    std::vector<Mesh*> meshes;
    std::vector<SkinnedMeshRenderer*> renderers;

    SkinningScene()
    {
        // The classes must be registered before Object::Produce can make any of them, and the
        // device is set before the meshes and renderers exist, so that buffers they ask for come
        // from MappingDevice.
        RegisterSkinningClasses();
        SetGfxDevice(&device);
        for (int b = 0; b < kBoneCount; ++b)
        {
            Kavri::GameObject& bone = MakeSkinningObject("bone");
            // The bones get different translations and no rotation: bone 4 stands at (4, 2, 0).
            static_cast<Transform*>(bone.QueryComponentTransform())
                ->SetLocalPosition(Vector3f(float(b), 0.5f * float(b), 0.0f));
            bones.push_back(&bone);
        }
        // Both renderers share this list. Its order is that of `bones`, so a vertex's boneIndex
        // selects the same bone here and in the matrices of BM_SkinningKernelsAlone.
        dynamic_array<PPtr<Transform>> boneList(kMemTempAlloc);
        for (Kavri::GameObject* bone : bones)
            boneList.push_back(static_cast<Transform*>(bone->QueryComponentTransform()));
        for (int m = 0; m < kMeshCount; ++m)
        {
            meshes.push_back(MakeSkinningMesh());
            Kavri::GameObject& body = MakeSkinningObject("body", ClassID(SkinnedMeshRenderer));
            auto* renderer =
                static_cast<SkinnedMeshRenderer*>(body.QueryComponentImplementation(ClassID(SkinnedMeshRenderer)));
            // Four bones per vertex, the same as bonesPerVertex in BM_SkinningKernelsAlone; a
            // different number would make the two timings incomparable.
            renderer->SetQuality(4);
            renderer->Setup(meshes.back(), boneList);
            // No camera culls in this program, so the renderer is told directly that it is
            // visible.
            renderer->BecameVisible();
            renderers.push_back(renderer);
        }
    }
};

// Built at the first call and then shared, so both benchmarks skin the same meshes. They call it
// ahead of their timed loops, which keeps the set-up out of the results.
SkinningScene& Scene()
{
    static SkinningScene scene;
    return scene;
}

void BM_SkinningThroughTheRenderers(benchmark::State& state)
{
    SkinningScene& scene = Scene();
    for (auto _ : state)
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
        // Ending each renderer's skinning instance belongs to the timed work and lets the next
        // iteration start a new one.
        for (SkinnedMeshRenderer* renderer : scene.renderers)
            renderer->EndCurrentSkinningInstance();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount * kVerticesPerMesh);
}
BENCHMARK(BM_SkinningThroughTheRenderers)->Unit(benchmark::kMicrosecond);

void BM_SkinningKernelsAlone(benchmark::State& state)
{
    SkinningScene& scene = Scene();
    // Filled once, outside the timed loop. Each CpuSkinningInfo keeps a pointer to this array, so
    // it must outlive the loop below.
    alignas(16) Matrix4x4f matrices[kBoneCount];
    for (int b = 0; b < kBoneCount; ++b)
        matrices[b] =
            static_cast<Transform*>(scene.bones[size_t(b)]->QueryComponentTransform())->GetLocalToWorldMatrix();
    // When this vector grows, the inner vectors are moved and keep their storage, so the
    // outVertices pointers taken earlier stay valid.
    std::vector<std::vector<uint8_t>> outputs;
    std::vector<CpuSkinningInfo> infos;
    for (Mesh* mesh : scene.meshes)
    {
        const VertexData& data = mesh->GetVertexData();
        const StreamInfo& stream = data.GetStream(0);
        CpuSkinningInfo info;
        info.bonesPerVertex = 4;
        info.influences = mesh->GetSkinInfluence(4);
        info.boneCount = kBoneCount;
        info.inVertices = data.GetDataPtr() + stream.offset;
        info.inStride = info.outStride = stream.stride;
        info.hasNormals = info.hasTangents = true;
        // The offsets assume stream 0 holds position, normal and tangent packed in that order:
        // three floats take 12 bytes and three more end at 24. The four floats of the tangent then
        // end at 40. A change to the mesh's channels must be followed here.
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.vertexCount = kVerticesPerMesh;
        info.matrices = matrices;
        outputs.emplace_back(size_t(stream.stride) * kVerticesPerMesh);
        info.outVertices = outputs.back().data();
        infos.push_back(info);
    }
    for (auto _ : state)
        for (CpuSkinningInfo& info : infos)
        {
            SkinMeshDriver(info);
            benchmark::DoNotOptimize(info.outVertices);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount * kVerticesPerMesh);
}
BENCHMARK(BM_SkinningKernelsAlone)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
