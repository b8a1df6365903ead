// Part of the graphics binding file (included by KavriEngineGraphics.cpp, never compiled alone):
// KavriEngine.StaticBatchingUtility's two passes over the meshes it combines: the vertices of
// every mesh into one new mesh, then each sub-mesh's indices into that mesh's sub-meshes.

namespace
{
// The managed records, as laid out in StaticBatchingUtility.cs.
struct StaticBatchMeshInstance
{
    int meshInstanceID;
    int rendererInstanceID; // not read here
    int additionalVertexStreamsInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
};
static_assert(sizeof(StaticBatchMeshInstance) == 108, "the managed mesh instance is 108 bytes");

struct StaticBatchSubMeshInstance
{
    int meshInstanceID;
    int vertexOffset;
    int rendererInstanceID; // not read here
    int subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(StaticBatchSubMeshInstance) == 80, "the managed sub-mesh instance is 80 bytes");

Mesh* StaticBatchMesh(int instanceID) { return dynamic_pptr_cast<Mesh>(PPtrToObject(instanceID)); }

// A new mesh holding the vertices of every instance, transformed, under the given name.
MonoObject* StaticBatchingUtility_CUSTOM_InternalCombineVertices(MonoArray* meshes, ICallString name)
{
    const size_t count = mono_array_length_safe_wrapper(meshes);
    const StaticBatchMeshInstance* input = GraphicsArrayElements<StaticBatchMeshInstance>(meshes);
    CombineInstances instances(kMemTempAlloc);
    instances.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        instances[i].mesh = StaticBatchMesh(input[i].meshInstanceID);
        instances[i].additionalVertexStreams = StaticBatchMesh(input[i].additionalVertexStreamsInstanceID);
        instances[i].transform = input[i].transform;
        instances[i].lightmapScaleOffset = input[i].lightmapScaleOffset;
        instances[i].realtimeLightmapScaleOffset = input[i].realtimeLightmapScaleOffset;
    }
    Mesh* combined = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreationDefault));
    combined->Reset();
    combined->AwakeFromLoad(kDefaultAwakeFromLoad);
    CombineMeshVertices(instances, name.AsUTF8().c_str(), *combined, true);
    return Scripting::ScriptingWrapperFor(combined);
}

// Each sub-mesh's indices, offset by its mesh's place in the combined vertices, as sub-meshes
// of their own; the combined mesh then keeps its indices but is no longer readable. A null or
// destroyed combined mesh raises the null-reference exception.
void StaticBatchingUtility_CUSTOM_InternalCombineIndices(MonoArray* subMeshes, MonoObject* combinedMesh)
{
    Mesh* combined = ScriptingObjectArgument<Mesh>(combinedMesh);
    if (combined == nullptr)
        Scripting::RaiseNullExceptionObject(combinedMesh);
    const size_t count = mono_array_length_safe_wrapper(subMeshes);
    const StaticBatchSubMeshInstance* input = GraphicsArrayElements<StaticBatchSubMeshInstance>(subMeshes);
    CombineInstances instances(kMemTempAlloc);
    instances.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        instances[i].mesh = StaticBatchMesh(input[i].meshInstanceID);
        instances[i].vertexOffset = input[i].vertexOffset;
        instances[i].subMeshIndex = input[i].subMeshIndex;
        instances[i].transform = input[i].transform;
    }
    CombineMeshIndices(instances, *combined, false, true);
    combined->SetIsReadable(false);
    combined->SetKeepIndices(true);
    combined->AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace
