// The graphics binding file: KavriEngine.Mesh and KavriEngine.CombineInstance (vertex and index
// data to and from managed arrays under the readability rule, bounds, sub-meshes, combining,
// skinning data and blend-shape names), KavriEngine.QualitySettings (the levels and the current
// level's values), KavriEngine.Screen (the screen manager's state and requests) and
// KavriEngine.MaterialPropertyBlock (per-draw property overrides). The renderer components and the
// line renderer are in KavriEngineGraphicsRenderers.cpp, Graphics and RenderSettings in
// KavriEngineGraphicsDrawing.cpp; both are included at the end of this file. The file's other
// classes join as their engine sides exist.
#include <atomic>
#include <cstdint>
#include <cstring>
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "artifacts/generated/ScriptingPropertyBlock.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Meshes/BlendShapes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "artifacts/generated/CurrentMaterialPass.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// --- Shared by the file's classes ---
MonoClass* GraphicsCommonClass(MonoClass* CommonScriptingClasses::*member)
{
    // The member pointer selects one cached class, for example &CommonScriptingClasses::vector3.
    // Without a scripting manager the answer is null, and callers pass it on unchecked.
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}

// Gives direct access to the elements of a managed array, without a copy. T must have exactly the
// managed element's layout, since sizeof(T) is the stride and nothing checks it.
template<class T> T* GraphicsArrayElements(MonoArray* array)
{
    // An empty array has no element 0 whose address could be taken, so it yields null. Callers
    // pair the pointer with the length, which is then 0.
    return mono_array_length_safe_wrapper(array) == 0
               ? nullptr
               : static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T)));
}

// A new managed array of count elements of the class; elements copied from source when given.
template<class T>
MonoArray* NewGraphicsArray(MonoClass* CommonScriptingClasses::*member, size_t count, const T* source = nullptr)
{
    MonoArray* array = scripting_array_new(GraphicsCommonClass(member), count);
    // A raw byte copy, so T must be plain data laid out like the managed element: three int32_t
    // values copy 12 bytes. With no source the caller fills the array itself, as ChannelToManaged
    // does.
    if (array != nullptr && source != nullptr && count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), source, count * sizeof(T));
    return array;
}

// --- Mesh ---
Mesh& MeshSelf(MonoObject* self) { return ScriptingSelf<Mesh>(self); }

// The vertex and index data of a mesh that is not readable stay out of scripts' reach.
bool CheckMeshAccess(const Mesh& mesh, const char* what)
{
    // The what text completes the message and so has to start with a verb: "access uv2" on a mesh
    // named Rock logs "Not allowed to access uv2 on mesh 'Rock'".
    if (mesh.CanAccessFromScript())
        return true;
    ErrorString(Format("Not allowed to %s on mesh '%s'", what, mesh.GetName()));
    return false;
}

// One element per vertex from a channel, or an empty array (not readable: logged; no channel).
template<class T, class Extract>
MonoArray* ChannelToManaged(MonoObject* self, MonoClass* CommonScriptingClasses::*member, int channel, const char* what,
                            Extract extract)
{
    const Mesh& mesh = MeshSelf(self);
    // Access is tested first, so an unreadable mesh is logged even if it also lacks the channel. A
    // missing channel alone is silent. Scripts get an array of length 0 in both cases.
    if (!CheckMeshAccess(mesh, what) || !mesh.HasChannel(channel))
        return NewGraphicsArray<T>(member, 0);
    // The extractors get only a pointer, no length, so the array must hold exactly as many
    // elements as the mesh has vertices.
    MonoArray* array = NewGraphicsArray<T>(member, mesh.GetVertexCount());
    // The extractor writes straight into the managed array's memory. With no vertices there is no
    // first element to point at, so the step is skipped.
    if (array != nullptr && mesh.GetVertexCount() > 0)
        extract(mesh, static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T))));
    return array;
}

void Mesh_CUSTOM_Internal_Create(MonoObject* self)
{
    // The order matters: the mesh is produced, reset to its defaults and tied to the wrapper, and
    // only then told that it was created from code. By the time AwakeFromLoad runs, the wrapper
    // already leads to this mesh.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreationDefault));
    mesh->Reset();
    ConnectScriptingWrapperToObject(self, mesh);
    mesh->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

void Mesh_CUSTOM_Clear(MonoObject* self, bool keepVertexLayout) { MeshSelf(self).Clear(keepVertexLayout); }
bool Mesh_Get_Custom_PropIsReadable(MonoObject* self) { return MeshSelf(self).GetIsReadable(); }
// This is the test the data accessors use, so it tells a script whether they will work. isReadable
// asks the mesh a different question, and the two need not agree.
bool Mesh_Get_Custom_PropCanAccess(MonoObject* self) { return MeshSelf(self).CanAccessFromScript(); }

MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self)
{
    // The channel decides between data and an empty array, and the lambda fetches the data. The
    // two must name the same attribute, since nothing else ties them together.
    return ChannelToManaged<Vector3f>(self, &CommonScriptingClasses::vector3, kShaderChannelVertex, "access vertices",
                                      [](const Mesh& mesh, Vector3f* out) { mesh.ExtractVertexArray(out); });
}

MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self)
{
    return ChannelToManaged<Vector3f>(self, &CommonScriptingClasses::vector3, kShaderChannelNormal, "access normals",
                                      [](const Mesh& mesh, Vector3f* out) { mesh.ExtractNormalArray(out); });
}

MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self)
{
    return ChannelToManaged<Vector4f>(self, &CommonScriptingClasses::vector4, kShaderChannelTangent, "access tangents",
                                      [](const Mesh& mesh, Vector4f* out) { mesh.ExtractTangentArray(out); });
}

MonoArray* UvToManaged(MonoObject* self, int set, const char* what)
{
    // The texture coordinate channels are taken to be consecutive, so set 2 reads the channel two
    // after the first. The extractor is given the address of the first x and a width of 2 floats
    // per vertex, which fits only while Vector2f is two packed floats.
    return ChannelToManaged<Vector2f>(self, &CommonScriptingClasses::vector2, kShaderChannelTexCoord0 + set, what,
                                      [set](const Mesh& mesh, Vector2f* out) { mesh.ExtractUvArray(set, &out->x, 2); });
}

// Script names count from one with the first number left out, sets count from zero: uv is set 0,
// uv2 is set 1, uv4 is set 3. The setters use the same mapping.
MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self) { return UvToManaged(self, 0, "access uv"); }
MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self) { return UvToManaged(self, 1, "access uv2"); }
MonoArray* Mesh_Get_Custom_PropUv3(MonoObject* self) { return UvToManaged(self, 2, "access uv3"); }
MonoArray* Mesh_Get_Custom_PropUv4(MonoObject* self) { return UvToManaged(self, 3, "access uv4"); }

MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    return ChannelToManaged<ColorRGBAf>(self, &CommonScriptingClasses::color, kShaderChannelColor, "access colors",
                                        [](const Mesh& mesh, ColorRGBAf* out) { mesh.ExtractColorArray(out); });
}

MonoArray* Mesh_Get_Custom_PropColors32(MonoObject* self)
{
    // Reads the same channel as the float colours. The type of the output pointer picks the
    // ExtractColorArray overload, so the element type and the managed class must be changed
    // together.
    return ChannelToManaged<ColorRGBA32>(self, &CommonScriptingClasses::color32, kShaderChannelColor, "access colors",
                                         [](const Mesh& mesh, ColorRGBA32* out) { mesh.ExtractColorArray(out); });
}

// The setters hand the array (length 0 for null) to the engine, which owns the length rules.
template<class T, class Set> void ChannelFromManaged(MonoObject* self, MonoArray* values, const char* what, Set set)
{
    // The mesh is resolved first, then access is checked, and an unreadable mesh is left
    // unchanged. The engine gets a pointer into managed memory that is meant for the duration of
    // the call.
    Mesh& mesh = MeshSelf(self);
    if (CheckMeshAccess(mesh, what))
        set(mesh, GraphicsArrayElements<T>(values), mono_array_length_safe_wrapper(values));
}

void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* values)
{
    ChannelFromManaged<Vector3f>(self, values, "access vertices",
                                 [](Mesh& mesh, const Vector3f* v, size_t n) { mesh.SetVertices(v, n); });
}

void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* values)
{
    ChannelFromManaged<Vector3f>(self, values, "access normals",
                                 [](Mesh& mesh, const Vector3f* v, size_t n) { mesh.SetNormals(v, n); });
}

void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* values)
{
    ChannelFromManaged<Vector4f>(self, values, "access tangents",
                                 [](Mesh& mesh, const Vector4f* v, size_t n) { mesh.SetTangents(v, n); });
}

void UvFromManaged(MonoObject* self, MonoArray* values, int set, const char* what)
{
    // The set number is captured by value and goes to SetUv as it is; there is no channel
    // arithmetic on the way in.
    ChannelFromManaged<Vector2f>(self, values, what,
                                 [set](Mesh& mesh, const Vector2f* v, size_t n) { mesh.SetUv(set, v, n); });
}

void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* values) { UvFromManaged(self, values, 0, "access uv"); }
void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* values) { UvFromManaged(self, values, 1, "access uv2"); }
void Mesh_Set_Custom_PropUv3(MonoObject* self, MonoArray* values) { UvFromManaged(self, values, 2, "access uv3"); }
void Mesh_Set_Custom_PropUv4(MonoObject* self, MonoArray* values) { UvFromManaged(self, values, 3, "access uv4"); }

void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* values)
{
    ChannelFromManaged<ColorRGBAf>(self, values, "access colors",
                                   [](Mesh& mesh, const ColorRGBAf* v, size_t n) { mesh.SetColors(v, n); });
}

void Mesh_Set_Custom_PropColors32(MonoObject* self, MonoArray* values)
{
    // The pointer type chooses the byte-colour overload of SetColors. Both colour properties write
    // the mesh's colours, so the later assignment replaces the earlier one.
    ChannelFromManaged<ColorRGBA32>(self, values, "access colors",
                                    [](Mesh& mesh, const ColorRGBA32* v, size_t n) { mesh.SetColors(v, n); });
}

// Bounds are read and written without the access check, since they are a stored box rather than
// vertex data. RecalculateBounds below does work from the vertices and is checked.
void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB& value) { value = MeshSelf(self).GetLocalAABB(); }
void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const AABB& value) { MeshSelf(self).SetBounds(value); }

void Mesh_CUSTOM_RecalculateBounds(MonoObject* self)
{
    Mesh& mesh = MeshSelf(self);
    if (CheckMeshAccess(mesh, "call RecalculateBounds()"))
        mesh.RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(MonoObject* self)
{
    Mesh& mesh = MeshSelf(self);
    // An unreadable mesh is logged and keeps the normals it has.
    if (CheckMeshAccess(mesh, "call RecalculateNormals()"))
        mesh.RecalculateNormals();
}

// Accepts the call and leaves the mesh as it is. The wrapper is not resolved either, so this call
// cannot raise for it.
void Mesh_CUSTOM_Optimize(MonoObject*) {}

MonoArray* IndicesToManaged(const dynamic_array<uint32_t>& indices)
{
    // Engine indices are unsigned and managed ones signed, but both are 32 bits wide, so the bytes
    // are copied unchanged. Values below 2147483648 read the same on both sides.
    return NewGraphicsArray<int32_t>(&CommonScriptingClasses::int32, indices.size(),
                                     reinterpret_cast<const int32_t*>(indices.data()));
}

MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    const Mesh& mesh = MeshSelf(self);
    // The check comes before the temporary list, so a refused call allocates only the empty
    // result.
    if (!CheckMeshAccess(mesh, "access triangles"))
        return NewGraphicsArray<int32_t>(&CommonScriptingClasses::int32, 0);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    return IndicesToManaged(triangles);
}

MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh)
{
    const Mesh& mesh = MeshSelf(self);
    if (!CheckMeshAccess(mesh, "call GetTriangles()"))
        return NewGraphicsArray<int32_t>(&CommonScriptingClasses::int32, 0);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    // A negative index becomes a huge unsigned one, -1 the largest size_t there is. The mesh
    // therefore sees an index far above its sub-mesh count rather than a negative one.
    mesh.GetTriangles(triangles, size_t(subMesh));
    return IndicesToManaged(triangles);
}

MonoArray* Mesh_CUSTOM_GetIndices(MonoObject* self, int subMesh)
{
    const Mesh& mesh = MeshSelf(self);
    if (!CheckMeshAccess(mesh, "call GetIndices()"))
        return NewGraphicsArray<int32_t>(&CommonScriptingClasses::int32, 0);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // Differs from GetTriangles in the mesh call behind it: this one asks for the sub-mesh's
    // indices, the other for its triangles.
    mesh.GetIndices(indices, size_t(subMesh));
    return IndicesToManaged(indices);
}

void SetManagedIndices(Mesh& mesh, MonoArray* indices, int subMesh, int topology)
{
    // The managed integers are viewed as unsigned without conversion, so a negative index from a
    // script arrives as a very large one. A null or empty array reaches the mesh as a null pointer
    // with length 0.
    mesh.SetIndices(GraphicsArrayElements<uint32_t>(indices), mono_array_length_safe_wrapper(indices), size_t(subMesh),
                    topology);
}

// Leaves one sub-mesh holding the triangles.
void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* triangles)
{
    Mesh& mesh = MeshSelf(self);
    if (!CheckMeshAccess(mesh, "access triangles"))
        return;
    // The count is set before the indices are written, so that sub-mesh 0 exists to receive them,
    // even on a mesh that had none. SetTriangles below leaves the count alone.
    mesh.SetSubMeshCount(1, true);
    SetManagedIndices(mesh, triangles, 0, kPrimitiveTriangles);
}

void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh)
{
    Mesh& mesh = MeshSelf(self);
    // Replaces the indices of the named sub-mesh only, with the topology fixed to triangles.
    if (CheckMeshAccess(mesh, "call SetTriangles()"))
        SetManagedIndices(mesh, triangles, subMesh, kPrimitiveTriangles);
}

void Mesh_CUSTOM_SetIndices(MonoObject* self, MonoArray* indices, int topology, int subMesh)
{
    Mesh& mesh = MeshSelf(self);
    // The script call gives the topology before the sub-mesh, the helper takes them the other way
    // round. Both are plain integers, so a mix-up would still compile.
    if (CheckMeshAccess(mesh, "call SetIndices()"))
        SetManagedIndices(mesh, indices, subMesh, topology);
}

int Mesh_CUSTOM_GetTopology(MonoObject* self, int subMesh)
{
    const Mesh& mesh = MeshSelf(self);
    // One unsigned comparison covers both ends: -1 becomes 4294967295 and fails just like an index
    // equal to the count. No access check is made, because the topology is no vertex or index
    // data.
    if (uint32_t(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        return 0;
    }
    return mesh.GetSubMesh(size_t(subMesh)).topology;
}

int Mesh_Get_Custom_PropVertexCount(MonoObject* self) { return int(MeshSelf(self).GetVertexCount()); }
int Mesh_Get_Custom_PropSubMeshCount(MonoObject* self) { return int(MeshSelf(self).GetSubMeshCount()); }

// A negative count is refused before the mesh is looked at.
void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, int count)
{
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    MeshSelf(self).SetSubMeshCount(size_t(count), true);
}

// The managed CombineInstance record.
struct ScriptingCombineInstance
{
    // The mesh travels as an instance ID, not as a reference, so each record is plain data that
    // can be read in place.
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
// Two 4-byte integers and a 64-byte matrix make 72. CombineMeshes steps through the managed array
// at this stride, so a size that differs from the managed one would shift every record after the
// first.
static_assert(sizeof(ScriptingCombineInstance) == 72, "CombineInstance is 72 bytes");

void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, bool mergeSubMeshes, bool useMatrices)
{
    // The target is resolved by hand and checked before the temporary instance list is created, so
    // a raise for the target leaves no list behind.
    Mesh* target = ScriptingObjectArgument<Mesh>(self);
    if (target == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    const size_t count = mono_array_length_safe_wrapper(combine);
    const ScriptingCombineInstance* input = GraphicsArrayElements<ScriptingCombineInstance>(combine);
    CombineInstances instances(kMemTempAlloc);
    // Sized up front and then filled by index, so entry i always belongs to record i of the
    // script's array. With a null or empty array input is null, the loop does not run, and the
    // combiner gets an empty list.
    instances.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        instances[i].subMeshIndex = input[i].subMeshIndex;
        instances[i].transform = input[i].transform;
        // An ID that leads to no object, or to one that is not a mesh, leaves a null mesh in this
        // entry. The entry is kept, not dropped, so the combiner has to deal with it.
        instances[i].mesh = dynamic_pptr_cast<Mesh>(PPtrToObject(input[i].meshInstanceID));
    }
    CombineMeshes(instances, *target, mergeSubMeshes, useMatrices);
}

MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self)
{
    const Mesh& mesh = MeshSelf(self);
    const BoneInfluence* weights = mesh.GetBoneWeights();
    // A mesh without weights gives an empty array, not one zeroed entry per vertex. Otherwise
    // there is one entry for each vertex, copied as raw bytes, so BoneInfluence must match the
    // managed bone weight.
    return NewGraphicsArray<BoneInfluence>(&CommonScriptingClasses::boneWeight,
                                           weights != nullptr ? mesh.GetVertexCount() : 0, weights);
}

void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* weights)
{
    MeshSelf(self).SetBoneWeights(GraphicsArrayElements<BoneInfluence>(weights),
                                  mono_array_length_safe_wrapper(weights));
}

MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
    const Mesh& mesh = MeshSelf(self);
    // Count and pointer come from the same mesh with nothing in between, so they describe the same
    // list. A count of 0 gives an empty array.
    return NewGraphicsArray<Matrix4x4f>(&CommonScriptingClasses::matrix4x4, mesh.GetBindposeCount(),
                                        mesh.GetBindposes());
}

void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* poses)
{
    // The length is passed on as given; it is not compared here with the bones or the weights.
    MeshSelf(self).SetBindposes(GraphicsArrayElements<Matrix4x4f>(poses), mono_array_length_safe_wrapper(poses));
}

void Mesh_CUSTOM_MarkDynamic(MonoObject* self)
{
    Mesh& mesh = MeshSelf(self);
    // Unlike the data accessors, a refusal is silent here: nothing is logged and nothing changes.
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

void Mesh_CUSTOM_UploadMeshData(MonoObject* self, bool markNoLongerReadable)
{
    Mesh& mesh = MeshSelf(self);
    // Also refused without a message. Once a mesh no longer allows script access, further uploads
    // through this call do nothing, whatever the flag says.
    if (mesh.CanAccessFromScript())
        mesh.UploadMeshData(markNoLongerReadable);
}

// The count is of channels, and it is the upper limit for GetBlendShapeName: with 3 channels the
// valid indices are 0 to 2.
int Mesh_Get_Custom_PropBlendShapeCount(MonoObject* self) { return int(MeshSelf(self).GetBlendShapeChannelCount()); }

// A negative index is refused before the mesh is looked at.
MonoString* Mesh_CUSTOM_GetBlendShapeName(MonoObject* self, int index)
{
    if (index < 0)
        Scripting::RaiseArgumentException("Blend shape data index out of range.");
    const Mesh& mesh = MeshSelf(self);
    // The cast is sound because negative values were refused above. The bound is the channel count
    // while the read below indexes the channels list, so the two have to stay in step.
    if (size_t(index) >= mesh.GetBlendShapeChannelCount())
        Scripting::RaiseArgumentException("Blend shape data index out of range.");
    return scripting_string_new(mesh.GetBlendShapeData().channels[size_t(index)].name.c_str());
}

int Mesh_CUSTOM_GetBlendShapeIndex(MonoObject* self, ICallString name)
{
    const Mesh& mesh = MeshSelf(self);
    return FindBlendShapeChannelIndex(mesh.GetBlendShapeData(), name.AsUTF8().c_str());
}

// --- CombineInstance ---
MonoObject* CombineInstance_CUSTOM_InternalGetMesh(void*, int instanceID)
{
    // An ID of 0 stands for no mesh and is answered without a lookup. The first argument is
    // unused, because the ID is passed separately.
    return instanceID == 0 ? nullptr : Scripting::ScriptingWrapperFor(PPtrToObject(instanceID));
}

// --- QualitySettings ---
// The manager exists once the game's global managers are loaded; scripts run after that, but a
// missing one answers neutrally rather than crash.
QualitySettings* Quality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    // A manager without levels counts as missing. Callers can therefore ask for the current level
    // without first checking that there is one.
    return settings != nullptr && settings->GetQualitySettingsCount() > 0 ? settings : nullptr;
}

// The current level's value, or the default level's without the manager.
const QualitySetting& CurrentLevel()
{
    // Static because a reference to it is returned and must outlive the call. It holds the values
    // a default-constructed level has.
    static const QualitySetting s_Neutral;
    const QualitySettings* settings = Quality();
    // The reference points into the manager's own data, so it should be read at once, as the
    // getters do, and not kept across a change of level.
    return settings != nullptr ? settings->GetCurrent() : s_Neutral;
}

// Asks for the current resolution again: anti-aliasing and vertical sync take effect with a mode
// switch. A pending request switches the mode anyway and stays as it is.
void RequestCurrentResolutionAgain()
{
    // A request already waiting must not be replaced: asking for the current size here would throw
    // away the new size a script has just requested.
    ScreenManager& screen = GetScreenManager();
    if (screen.HasPendingRequest())
        return;
    const Resolution current = screen.GetCurrentResolution();
    // All four values are passed back unchanged. At 1920 by 1080, full screen, 60 Hz, the request
    // names exactly that mode, and its only purpose is to make the switch happen.
    screen.RequestResolution(current.width, current.height, screen.IsFullscreen(), current.refreshRate);
}

// Makes the level current, remembers it in the preferences and switches the mode when the
// expensive settings changed.
void SetQualityLevelAndRemember(int index, bool applyExpensive)
{
    QualitySettings* settings = Quality();
    if (settings == nullptr)
        return;
    // The returned flag says whether the change needs a mode switch. It is kept and acted on last,
    // after the level has been saved.
    const bool requestMode = settings->SetCurrentIndex(index, applyExpensive);
    // The index is read back from the manager instead of saving the argument, so the preference
    // holds the level that is really current. An out-of-range request, such as index 6 with six
    // levels, is not written as such.
    PlayerPrefsSetIntRegistry(KavriStr("KavriGraphicsQuality"), settings->GetCurrentIndex());
    if (requestMode)
        RequestCurrentResolutionAgain();
}

MonoArray* QualitySettings_Get_Custom_PropNames()
{
    const QualitySettings* settings = Quality();
    // With no manager the script gets an array built from an empty list instead of null.
    const std::vector<KavriStr> names =
        settings != nullptr ? settings->GetQualitySettingsNames() : std::vector<KavriStr>();
    return StringVectorToManagedArray(names);
}

int QualitySettings_CUSTOM_GetQualityLevel()
{
    const QualitySettings* settings = Quality();
    // The answer 0 also stands for a missing manager. IncreaseLevel would then ask for level 1,
    // but SetQualityLevelAndRemember returns before using it.
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings_CUSTOM_SetQualityLevel(int index, bool applyExpensive)
{
    SetQualityLevelAndRemember(index, applyExpensive);
}
// Assigning the property always applies the expensive settings too. Only the method above leaves
// that choice to the script.
void QualitySettings_Set_Custom_PropCurrentLevel(int index) { SetQualityLevelAndRemember(index, true); }

void QualitySettings_CUSTOM_IncreaseLevel(bool applyExpensive)
{
    // No upper limit is applied here: on the last level this passes an index one past the end and
    // leaves the limit to the manager.
    SetQualityLevelAndRemember(QualitySettings_CUSTOM_GetQualityLevel() + 1, applyExpensive);
}

void QualitySettings_CUSTOM_DecreaseLevel(bool applyExpensive)
{
    // On level 0 this passes -1, again left to the manager.
    SetQualityLevelAndRemember(QualitySettings_CUSTOM_GetQualityLevel() - 1, applyExpensive);
}

// The setters change the current level (the engine clamps and reapplies what it must).
template<class Setter> void ChangeCurrentLevel(Setter setter)
{
    // The setter runs at once and is not stored, so lambdas may capture their arguments by
    // reference. Without a manager or levels the change is dropped silently.
    if (QualitySettings* settings = Quality())
        setter(*settings);
}

// The plain getters below all follow this form: they read one field of CurrentLevel(), so they
// answer with default values when there is no manager. Their setters go through
// ChangeCurrentLevel, so a change applies to the level that is current at that moment and not to
// the others.
int QualitySettings_Get_Custom_PropPixelLightCount() { return CurrentLevel().pixelLightCount; }

void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetPixelLightCount(value); });
}

int QualitySettings_Get_Custom_PropShadowProjection() { return CurrentLevel().shadowProjection; }

void QualitySettings_Set_Custom_PropShadowProjection(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetShadowProjection(value); });
}

int QualitySettings_Get_Custom_PropShadowCascades() { return CurrentLevel().shadowCascades; }

void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetShadowCascades(value); });
}

float QualitySettings_Get_Custom_PropShadowDistance() { return CurrentLevel().shadowDistance; }

void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetShadowDistance(value); });
}

float QualitySettings_Get_Custom_PropShadowCascade2Split() { return CurrentLevel().shadowCascade2Split; }

void QualitySettings_Set_Custom_PropShadowCascade2Split(float value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetShadowCascade2Split(value); });
}

void QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split(Vector3f& value)
{
    value = CurrentLevel().shadowCascade4Split;
}

void QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split(const Vector3f& value)
{
    // The vector is captured by reference to avoid a copy, which is sound only because
    // ChangeCurrentLevel calls the lambda before it returns.
    ChangeCurrentLevel([&value](QualitySettings& q) { q.SetShadowCascade4Split(value); });
}

// The script's texture limit is the level's textureQuality field under another name.
int QualitySettings_Get_Custom_PropMasterTextureLimit() { return CurrentLevel().textureQuality; }

void QualitySettings_Set_Custom_PropMasterTextureLimit(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetMasterTextureLimit(value); });
}

// The script name and the level's field name differ here too: the value comes from
// anisotropicTextures.
int QualitySettings_Get_Custom_PropAnisotropicFiltering() { return CurrentLevel().anisotropicTextures; }

void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetAnisotropicTextures(value); });
}

float QualitySettings_Get_Custom_PropLodBias() { return CurrentLevel().lodBias; }
void QualitySettings_Set_Custom_PropLodBias(float value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetLODBias(value); });
}
int QualitySettings_Get_Custom_PropMaximumLODLevel() { return CurrentLevel().maximumLODLevel; }

void QualitySettings_Set_Custom_PropMaximumLODLevel(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetMaximumLODLevel(value); });
}

int QualitySettings_Get_Custom_PropParticleRaycastBudget() { return CurrentLevel().particleRaycastBudget; }

void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetParticleRaycastBudget(value); });
}

bool QualitySettings_Get_Custom_PropSoftVegetation() { return CurrentLevel().softVegetation; }

void QualitySettings_Set_Custom_PropSoftVegetation(bool value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetSoftVegetation(value); });
}

bool QualitySettings_Get_Custom_PropRealtimeReflectionProbes() { return CurrentLevel().realtimeReflectionProbes; }

void QualitySettings_Set_Custom_PropRealtimeReflectionProbes(bool value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetRealtimeReflectionProbes(value); });
}

bool QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition()
{
    return CurrentLevel().billboardsFaceCameraPosition;
}

void QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition(bool value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetBillboardsFaceCameraPosition(value); });
}

int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    // -1 is returned when no device exists. The setter also accepts -1 as its lowest value, so a
    // script cannot tell the two apart by this number.
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : -1;
}

// Clamped to -1 to 10; the device keeps it, not the level.
void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    // 25 becomes 10 and -5 becomes -1. Without a device the value is lost, since no other place
    // keeps it.
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(value < -1 ? -1 : (value > 10 ? 10 : value));
}

int QualitySettings_Get_Custom_PropVSyncCount() { return CurrentLevel().vSyncCount; }

void QualitySettings_Set_Custom_PropVSyncCount(int value)
{
    QualitySettings* settings = Quality();
    // ChangeCurrentLevel is not used because the setter's result is needed. Only when it returns
    // true is the mode requested again, so an assignment that needs no switch causes none.
    if (settings != nullptr && settings->SetVSyncCount(value))
        RequestCurrentResolutionAgain();
}

int QualitySettings_Get_Custom_PropAntiAliasing() { return CurrentLevel().antiAliasing; }

void QualitySettings_Set_Custom_PropAntiAliasing(int value)
{
    QualitySettings* settings = Quality();
    // Works like the vertical sync count: the result of the setter decides whether the current
    // mode is asked for again.
    if (settings != nullptr && settings->SetAntiAliasing(value))
        RequestCurrentResolutionAgain();
}

int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The stored number is passed on as it is, and missing player settings read as 0.
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    // The desired value counts only when the hardware can read and write sRGB. With a desired
    // value of 1 and no such support, this returns 0 while the desired property still says 1.
    return GetGraphicsCaps().hasSRGBReadWrite ? QualitySettings_Get_Custom_PropDesiredColorSpace() : 0;
}

int QualitySettings_Get_Custom_PropBlendWeights() { return CurrentLevel().blendWeights; }

void QualitySettings_Set_Custom_PropBlendWeights(int value)
{
    ChangeCurrentLevel([value](QualitySettings& q) { q.SetBlendWeights(value); });
}

// --- Screen ---
MonoArray* Screen_Get_Custom_PropResolutions()
{
    // The list is kept in a local so that its memory stays valid while the elements are copied.
    // Resolution is copied byte for byte and must match the managed type.
    const std::vector<Resolution> modes = GetScreenManager().GetResolutions(0);
    return NewGraphicsArray<Resolution>(&CommonScriptingClasses::resolution, modes.size(), modes.data());
}

Resolution Screen_Get_Custom_PropCurrentResolution() { return GetScreenManager().GetCurrentResolution(); }

void Screen_CUSTOM_SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    // This only files a request, which can stay pending in the screen manager. A script should not
    // expect the width and height properties to show the new size right after the call.
    GetScreenManager().RequestResolution(width, height, fullscreen, preferredRefreshRate);
}

int Screen_Get_Custom_PropWidth() { return GetScreenManager().GetWidth(); }
int Screen_Get_Custom_PropHeight() { return GetScreenManager().GetHeight(); }
float Screen_Get_Custom_PropDpi() { return GetScreenManager().GetDPI(); }
bool Screen_Get_Custom_PropFullScreen() { return GetScreenManager().IsFullscreen(); }
// Also a request, so the getter can still report the previous state right after it.
void Screen_Set_Custom_PropFullScreen(bool value) { GetScreenManager().RequestFullscreen(value); }

// The allowed auto-rotation bits: 1 portrait, 2 upside down, 4 landscape left, 8 landscape right.
bool AutorotationAllowed(int bit) { return (GetScreenManager().GetAllowedAutorotation() & bit) != 0; }
// bit is the mask value itself, not a bit position. With an allowed mask of 5, portrait (1) and
// landscape left (4) test true, while 5 & 2 is 0 and upside down tests false. Each setter passes
// its own bit only.
void AllowAutorotation(int bit, bool allow) { GetScreenManager().SetAllowedAutorotation(bit, allow); }

bool Screen_Get_Custom_PropAutorotateToPortrait() { return AutorotationAllowed(1); }
void Screen_Set_Custom_PropAutorotateToPortrait(bool value) { AllowAutorotation(1, value); }
bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown() { return AutorotationAllowed(2); }
void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(bool value) { AllowAutorotation(2, value); }
bool Screen_Get_Custom_PropAutorotateToLandscapeLeft() { return AutorotationAllowed(4); }
void Screen_Set_Custom_PropAutorotateToLandscapeLeft(bool value) { AllowAutorotation(4, value); }
bool Screen_Get_Custom_PropAutorotateToLandscapeRight() { return AutorotationAllowed(8); }
void Screen_Set_Custom_PropAutorotateToLandscapeRight(bool value) { AllowAutorotation(8, value); }
int Screen_Get_Custom_PropOrientation() { return GetScreenManager().GetOrientation(); }
void Screen_Set_Custom_PropOrientation(int value) { GetScreenManager().SetOrientation(value); }
// The answer is fixed and the setter below keeps nothing, so a script that writes a timeout still
// reads -1.
int Screen_Get_Custom_PropSleepTimeout() { return -1; }
void Screen_Set_Custom_PropSleepTimeout(int) {}

// --- MaterialPropertyBlock ---
// The native side of a managed block: ScriptingPropertyBlock (ScriptingPropertyBlock.h).

MaterialPropertyBlock& BlockSelf(MonoObject* self) { return WrappedValueSelf<ScriptingPropertyBlock>(self).block; }

void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* self)
{
    // Checked before the allocation: with no managed object there would be nowhere to store the
    // pointer, and the new block would have no owner.
    if (self == nullptr)
        Scripting::RaiseNullException("GetRef");
    // From here on the wrapper leads to the native block, which is what BlockSelf relies on. The
    // block is freed in DestroyBlock with the same memory label, and the two must stay matched.
    SetWrappedValuePointer(self, KAVRI_NEW_ALIGNED(ScriptingPropertyBlock, kMemRenderer, 16)());
}

// From the finaliser: drops one reference; the last one frees the block. Nothing is raised.
void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self)
{
    // The pointer is fetched directly and not through BlockSelf, so a wrapper that is null or
    // never got its block simply ends up with nothing to release.
    ScriptingPropertyBlock* native =
        self != nullptr ? static_cast<ScriptingPropertyBlock*>(GetWrappedNativeValue(self)) : nullptr;
    // fetch_sub returns the count from before the subtraction: 2 means another holder remains, 1
    // means this was the last one. Being atomic, the decrement and the test cannot be split by a
    // release on another thread, so the block is deleted once.
    if (native != nullptr && native->references.fetch_sub(1) == 1)
        KAVRI_DELETE(native, kMemRenderer);
}

Tintral::FastPropertyName BlockProperty(int nameID)
{
    // The script has already turned the name into a number, so the index is set directly and no
    // string is looked up.
    Tintral::FastPropertyName name;
    name.index = nameID;
    return name;
}

void MaterialPropertyBlock_CUSTOM_SetFloat(MonoObject* self, int nameID, float value)
{
    // The Set functions go through the Replace calls of the block, the Add functions further down
    // through its Add calls. Keep the two families apart when adding a type.
    BlockSelf(self).ReplacePropertyFloat(BlockProperty(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector(MonoObject* self, int nameID, const Vector4f& value)
{
    BlockSelf(self).ReplacePropertyVector(BlockProperty(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, int nameID, const ColorRGBAf& value)
{
    BlockSelf(self).ReplacePropertyColor(BlockProperty(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* self, int nameID, const Matrix4x4f& value)
{
    BlockSelf(self).ReplacePropertyMatrix(BlockProperty(nameID), value);
}

// A missing texture is logged before the block is looked at.
void MaterialPropertyBlock_CUSTOM_SetTexture(MonoObject* self, int nameID, MonoObject* texture)
{
    Texture* native = ScriptingObjectArgument<Texture>(texture);
    if (native == nullptr)
    {
        ErrorString("Invalid argument for SetTexture()");
        return;
    }
    // The block gets the texture's dimension and its device handle, not the texture object. That
    // is why GetTexture has to search for the object by its handle later.
    BlockSelf(self).ReplacePropertyTexture(BlockProperty(nameID), TextureDimension(native->GetDimension()),
                                           native->GetTextureID());
}

void MaterialPropertyBlock_CUSTOM_AddFloat(MonoObject* self, int nameID, float value)
{
    BlockSelf(self).AddProperty(BlockProperty(nameID), &value, 1, 1, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(MonoObject* self, int nameID, const Vector4f& value)
{
    // The first two numbers are the shape of the value: 1 by 1 for a float, 1 by 4 for a vector, 4
    // by 4 for a matrix. Their product must equal the number of floats behind the pointer, here 4,
    // which also needs x, y, z and w to lie next to each other.
    BlockSelf(self).AddProperty(BlockProperty(nameID), &value.x, 1, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(MonoObject* self, int nameID, const ColorRGBAf& value)
{
    // Colours have an Add call of their own and do not go through the general one that vectors
    // use, although both are four floats.
    BlockSelf(self).AddPropertyColor(BlockProperty(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(MonoObject* self, int nameID, const Matrix4x4f& value)
{
    BlockSelf(self).AddProperty(BlockProperty(nameID), value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_AddTexture(MonoObject* self, int nameID, MonoObject* texture)
{
    Texture* native = ScriptingObjectArgument<Texture>(texture);
    // As in SetTexture, a missing texture is logged and the block stays unchanged; null cannot be
    // used to remove an entry.
    if (native == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    BlockSelf(self).AddPropertyTexture(BlockProperty(nameID), TextureDimension(native->GetDimension()),
                                       native->GetTextureID());
}

float MaterialPropertyBlock_CUSTOM_GetFloat(MonoObject* self, int nameID)
{
    const float* value = BlockSelf(self).FindFloat(BlockProperty(nameID));
    // The pointer leads into the block, so the value is copied out at once. A property that is
    // absent reads as 0, the same as one stored with that value.
    return value != nullptr ? *value : 0.0f;
}

Vector4f MaterialPropertyBlock_CUSTOM_GetVector(MonoObject* self, int nameID)
{
    const Vector4f* value = BlockSelf(self).FindVector(BlockProperty(nameID));
    return value != nullptr ? *value : Vector4f(0, 0, 0, 0);
}

Matrix4x4f MaterialPropertyBlock_CUSTOM_GetMatrix(MonoObject* self, int nameID)
{
    const Matrix4x4f* value = BlockSelf(self).FindMatrix(BlockProperty(nameID));
    // An absent matrix reads as the identity, not as zeros as the vector getter would suggest.
    return value != nullptr ? *value : Matrix4x4f::identity;
}

// The texture behind the block's device handle, through the texture-ID map.
MonoObject* MaterialPropertyBlock_CUSTOM_GetTexture(MonoObject* self, int nameID)
{
    const TextureID id = BlockSelf(self).FindTexture(BlockProperty(nameID));
    // A handle of 0 means that the block has no texture under this name, and it returns null
    // without searching the map.
    return id == 0 ? nullptr : Scripting::ScriptingWrapperFor(Texture::FindTextureByID(id));
}

// Empties the block but keeps the native object and its reference count, so the wrapper can be
// filled again without a new InitBlock.
void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* self) { BlockSelf(self).Clear(); }
} // namespace

#include "artifacts/generated/common/runtime/KavriEngineGraphicsImmediate.cpp"
#include "artifacts/generated/common/runtime/KavriEngineGraphicsTrailsProbes.cpp"
#include "artifacts/generated/common/runtime/KavriEngineGraphicsStaticBatching.cpp"
#include "artifacts/generated/common/runtime/KavriEngineGraphicsRenderers.cpp"
#include "artifacts/generated/common/runtime/KavriEngineGraphicsDrawing.cpp"
#include "artifacts/generated/common/runtime/KavriEngineGraphicsFilters.cpp"
