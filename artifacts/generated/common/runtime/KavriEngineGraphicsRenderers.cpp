// Part of the graphics binding file (included by KavriEngineGraphics.cpp, never compiled alone):
// KavriEngine.Renderer, MeshRenderer, SkinnedMeshRenderer, MeshFilter and LineRenderer, and the
// small rendering components Skybox, LensFlare, OcclusionArea and OcclusionPortal. Fields
// without setters of their own are written directly, as the components keep them.

namespace
{
// --- Shared by the renderer classes ---
// A managed array of the class of `classID` as long as the list, each element the wrapper of the
// object its reference names (loaded when needed; null for none).
template<class T> MonoArray* RendererReferencesToManaged(const dynamic_array<PPtr<T>>& references, int classID)
{
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(classID), references.size());
    // Without an array there is nothing to fill, so the references are not resolved at all.
    if (array == nullptr)
        return nullptr;
    // The references are first resolved into a temporary native list, in order, and then copied in
    // one go. An empty reference still takes a place, so element i matches reference i.
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.reserve(references.size());
    for (const PPtr<T>& reference : references)
        objects.push_back(static_cast<T*>(reference));
    CopyObjectArrayToManaged(array, objects.data(), int(objects.size()), 0);
    return array;
}

// The instance ID of an engine-object argument's native object, 0 for a null or destroyed one.
int RendererArgumentInstanceID(MonoObject* argument)
{
    // The ID comes from the live native object and not from the wrapper. A destroyed object
    // therefore gives 0, an empty reference, instead of an ID that no longer names anything.
    const Object* object = static_cast<const Object*>(GetCachedPtrFromScriptingWrapper(argument));
    return object != nullptr ? object->GetInstanceID() : 0;
}

// --- Renderer ---
Renderer& RendererSelf(MonoObject* self) { return ScriptingSelf<Renderer>(self); }

MonoObject* Renderer_Get_Custom_PropStaticBatchRootTransform(MonoObject* self)
{
    // The batch root is held as a reference; the cast resolves it to a pointer before the wrapper
    // is looked up.
    return Scripting::ScriptingWrapperFor(static_cast<Transform*>(RendererSelf(self).GetStaticBatchRoot()));
}
void Renderer_Set_Custom_PropStaticBatchRootTransform(MonoObject* self, MonoObject* root)
{
    // The root is handed over as an instance ID, so this binding needs no native pointer for it.
    RendererSelf(self).SetStaticBatchRoot(PPtr<Transform>(GetInstanceIDFromScriptingWrapper(root)));
}
int Renderer_Get_Custom_PropStaticBatchIndex(MonoObject* self) { return RendererSelf(self).GetStaticBatchIndex(); }
bool Renderer_Get_Custom_PropIsPartOfStaticBatch(MonoObject* self)
{
    // Index 0 means "in no static batch", so any other index counts as being part of one.
    return RendererSelf(self).GetStaticBatchIndex() != 0;
}

// Grows the material list to hold the slot first. A slot beyond the sub-meshes any mesh can hold
// is refused: it would grow the list by gigabytes (and index + 1 overflows at the top).
void Renderer_CUSTOM_SetSubsetIndex(MonoObject* self, int index, int subSetIndexForMaterial)
{
    // The limit itself is refused, so the highest accepted index is kMaxSubMeshCount - 1. This
    // runs before the renderer is resolved, so a bad index is reported first.
    if (index >= int(kMaxSubMeshCount))
        Scripting::RaiseArgumentException("Material index %d is out of range: a renderer has at most %d materials.",
                                          index, int(kMaxSubMeshCount));
    Renderer& renderer = RendererSelf(self);
    // The list only grows here: with one material and index 3 it becomes four long, while a longer
    // list keeps its length. The slot has to exist before SetSubsetIndex writes to it.
    if (renderer.GetMaterialCount() < index + 1)
        renderer.SetMaterialCount(index + 1);
    renderer.SetSubsetIndex(index, subSetIndexForMaterial);
}

void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = RendererSelf(self).GetWorldToLocalMatrix();
}
void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = RendererSelf(self).GetLocalToWorldMatrix();
}

bool Renderer_Get_Custom_PropEnabled(MonoObject* self) { return RendererSelf(self).GetEnabled(); }
void Renderer_Set_Custom_PropEnabled(MonoObject* self, bool value) { RendererSelf(self).SetEnabled(value); }
int Renderer_Get_Custom_PropShadowCastingMode(MonoObject* self) { return RendererSelf(self).GetShadowCastingMode(); }
// Only the low byte of the value is kept.
void Renderer_Set_Custom_PropShadowCastingMode(MonoObject* self, int value)
{
    // The cast to a byte wraps, so 257 is stored as mode 1.
    RendererSelf(self).SetShadowCastingMode(ShadowCastingMode(uint8_t(value)));
}
bool Renderer_Get_Custom_PropCastShadows(MonoObject* self)
{
    // Every mode other than off reads as true. Writing that true back through the setter stores
    // kShadowCastingOn, so a different casting mode is lost in the round trip.
    return RendererSelf(self).GetShadowCastingMode() != kShadowCastingOff;
}
void Renderer_Set_Custom_PropCastShadows(MonoObject* self, bool value)
{
    RendererSelf(self).SetShadowCastingMode(value ? kShadowCastingOn : kShadowCastingOff);
}
bool Renderer_Get_Custom_PropReceiveShadows(MonoObject* self) { return RendererSelf(self).GetReceiveShadows(); }
void Renderer_Set_Custom_PropReceiveShadows(MonoObject* self, bool value)
{
    RendererSelf(self).SetReceiveShadows(value);
}

// The renderer's own copy of the material in the slot, made once and put in the slot. A slot
// that does not exist yet is made (an empty slot gives a copy of the default material).
Kavri::Material* RendererInstantiatedMaterial(Renderer& renderer, int slot)
{
    // The slot must exist before it is read. On an empty list, slot 0 makes the list one long.
    if (renderer.GetMaterialCount() <= slot)
        renderer.SetMaterialCount(slot + 1);
    Kavri::Material* shared = renderer.GetMaterial(slot);
    Kavri::Material* own = Kavri::Material::GetInstantiatedMaterial(shared, &renderer, false);
    // Getting the same pointer back means no new copy was made, so the slot already holds the
    // right material and is not written again.
    if (own != shared)
        renderer.SetMaterial(PPtr<Kavri::Material>(own), slot);
    return own;
}

MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reading this property can change the renderer: slot 0 may be created, and its shared
    // material may be replaced by the renderer's own copy. The shared getter below has neither
    // effect.
    return Scripting::ScriptingWrapperFor(RendererInstantiatedMaterial(RendererSelf(self), 0));
}

// Both setters: the first slot, made when the list is empty.
void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    Renderer& renderer = RendererSelf(self);
    // Only an empty list is resized, so a renderer with several materials keeps its other slots.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Kavri::Material>(GetInstanceIDFromScriptingWrapper(material)), 0);
}

MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    const Renderer& renderer = RendererSelf(self);
    // An empty list answers null and stays empty, whereas the instantiating getter would create
    // the slot.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(static_cast<Kavri::Material*>(renderer.GetMaterial(0)));
}

MonoArray* Renderer_Get_Custom_PropMaterials(MonoObject* self)
{
    Renderer& renderer = RendererSelf(self);
    // The count is read once. Every slot visited below it already exists, so the helper does not
    // grow the list during the loop.
    const int count = renderer.GetMaterialCount();
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(Material)), size_t(count));
    // The array is tested in the loop condition, so a failed allocation returns null without
    // instantiating any material.
    for (int slot = 0; array != nullptr && slot < count; ++slot)
        scripting_array_set_ref(array, size_t(slot),
                                Scripting::ScriptingWrapperFor(RendererInstantiatedMaterial(renderer, slot)));
    return array;
}

// Both setters: the list becomes as long as the array.
void Renderer_Set_Custom_PropMaterials(MonoObject* self, MonoArray* materials)
{
    // Null is an error here, unlike an empty array, which is accepted and leaves the renderer
    // without materials.
    if (materials == nullptr)
        Scripting::RaiseNullException("material array is null");
    Renderer& renderer = RendererSelf(self);
    const int count = int(mono_array_length_safe_wrapper(materials));
    // The resize comes first so that each slot exists when it is written. Going from three
    // materials to an array of two drops the third.
    renderer.SetMaterialCount(count);
    // Each element goes through its live native object, so a null or destroyed material leaves an
    // empty slot and the later ones keep their positions.
    for (int slot = 0; slot < count; ++slot)
        renderer.SetMaterial(
            PPtr<Kavri::Material>(RendererArgumentInstanceID(*scripting_array_ref_ptr(materials, size_t(slot)))), slot);
}

MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self)
{
    // The slots are returned as they are; no copies are made, unlike in the getter for materials.
    return RendererReferencesToManaged(RendererSelf(self).GetMaterialArray(), ClassID(Material));
}

// The world bounds of the game object's renderer; zero bounds without one.
AABB RendererGameObjectBounds(Renderer& renderer)
{
    // The bounds are computed from the game object and not asked of the renderer itself. The
    // reflection probe search below uses the same bounds.
    Kavri::GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr ? CalculateWorldAABB(*gameObject) : AABB(Vector3f::zero, Vector3f::zero);
}
AABB Renderer_Get_Custom_PropBounds(MonoObject* self) { return RendererGameObjectBounds(RendererSelf(self)); }

int Renderer_Get_Custom_PropLightmapIndex(MonoObject* self)
{
    // Lightmap indices and scale-offsets are kept per lightmap type. The plain properties use
    // kStaticLightmap and the realtime ones LightmapType(1), so changing one set does not address
    // the other.
    return RendererSelf(self).GetLightmapIndexInt(kStaticLightmap);
}
void Renderer_Set_Custom_PropLightmapIndex(MonoObject* self, int index)
{
    RendererSelf(self).SetLightmapIndexInt(index, kStaticLightmap);
}
int Renderer_Get_Custom_PropRealtimeLightmapIndex(MonoObject* self)
{
    return RendererSelf(self).GetLightmapIndexInt(LightmapType(1));
}
void Renderer_CUSTOM_INTERNAL_get_lightmapScaleOffset(MonoObject* self, Vector4f& value)
{
    value = RendererSelf(self).GetLightmapST(kStaticLightmap);
}
void Renderer_CUSTOM_INTERNAL_set_lightmapScaleOffset(MonoObject* self, const Vector4f& value)
{
    RendererSelf(self).SetLightmapST(value, kStaticLightmap);
}
void Renderer_CUSTOM_INTERNAL_get_realtimeLightmapScaleOffset(MonoObject* self, Vector4f& value)
{
    value = RendererSelf(self).GetLightmapST(LightmapType(1));
}
void Renderer_CUSTOM_INTERNAL_set_realtimeLightmapScaleOffset(MonoObject* self, const Vector4f& value)
{
    RendererSelf(self).SetLightmapST(value, LightmapType(1));
}

bool Renderer_Get_Custom_PropIsVisible(MonoObject* self) { return RendererSelf(self).IsVisibleInScene(); }
bool Renderer_Get_Custom_PropUseLightProbes(MonoObject* self)
{
    // Only the blend mode reads as true; any other probe mode the renderer holds is reported as
    // false.
    return RendererSelf(self).GetLightProbeMode() == kLightProbeModeBlend;
}
void Renderer_Set_Custom_PropUseLightProbes(MonoObject* self, bool value)
{
    RendererSelf(self).SetUseLightProbes(value);
}
MonoObject* Renderer_Get_Custom_PropProbeAnchor(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Transform*>(RendererSelf(self).GetProbeAnchor()));
}
void Renderer_Set_Custom_PropProbeAnchor(MonoObject* self, MonoObject* anchor)
{
    // Like the batch root, the anchor is stored by instance ID and resolved when the getter reads
    // it.
    RendererSelf(self).SetProbeAnchor(PPtr<Transform>(GetInstanceIDFromScriptingWrapper(anchor)));
}
int Renderer_Get_Custom_PropReflectionProbeUsage(MonoObject* self)
{
    return RendererSelf(self).GetReflectionProbeUsage();
}
void Renderer_Set_Custom_PropReflectionProbeUsage(MonoObject* self, int value)
{
    RendererSelf(self).SetReflectionProbeUsage(value);
}

// A block without its native side counts as none: the renderer's own values are removed.
void Renderer_CUSTOM_SetPropertyBlock(MonoObject* self, MonoObject* properties)
{
    // The managed block wraps a ScriptingPropertyBlock, and the renderer is given the block inside
    // it. A null argument and a wrapper without a native side both give null here.
    const ScriptingPropertyBlock* native =
        properties != nullptr ? static_cast<const ScriptingPropertyBlock*>(GetWrappedNativeValue(properties)) : nullptr;
    Renderer& renderer = RendererSelf(self);
    // Passing null is thus the way for a script to remove the renderer's overrides.
    if (native != nullptr)
        renderer.SetPropertyBlock(native->block);
    else
        renderer.ClearPropertyBlock();
}

// The destination is tested before the renderer.
void Renderer_CUSTOM_GetPropertyBlock(MonoObject* self, MonoObject* dest)
{
    ScriptingPropertyBlock* native =
        dest != nullptr ? static_cast<ScriptingPropertyBlock*>(GetWrappedNativeValue(dest)) : nullptr;
    // The native block is dereferenced below, so this raise must leave the function.
    if (native == nullptr)
        Scripting::RaiseNullException("dest property block is null");
    // The caller's existing block is filled in place; no new managed object is created.
    RendererSelf(self).GetPropertyBlock(native->block);
}

MonoString* Renderer_Get_Custom_PropSortingLayerName(MonoObject* self)
{
    return scripting_string_new(RendererSelf(self).GetSortingLayerName().c_str());
}
void Renderer_Set_Custom_PropSortingLayerName(MonoObject* self, ICallString name)
{
    RendererSelf(self).SetSortingLayerName(name.AsUTF8());
}
int Renderer_Get_Custom_PropSortingLayerID(MonoObject* self) { return RendererSelf(self).GetSortingLayerID(); }
void Renderer_Set_Custom_PropSortingLayerID(MonoObject* self, int id) { RendererSelf(self).SetSortingLayerID(id); }
int Renderer_Get_Custom_PropSortingOrder(MonoObject* self) { return RendererSelf(self).GetSortingOrder(); }
// Cut to 16 bits.
void Renderer_Set_Custom_PropSortingOrder(MonoObject* self, int order)
{
    // The value wraps modulo 65536 and is not clamped: 40000 is stored as -25536 and 70000 as
    // 4464.
    RendererSelf(self).SetSortingOrder(int16_t(uint16_t(uint32_t(order))));
}

// The managed KavriEngine.Rendering.ReflectionProbeBlendInfo as arrays hold it.
struct ManagedReflectionProbeBlendInfo
{
    // The fields must keep the order and size of the managed struct, because array elements are
    // reinterpreted as this type. With 8-byte pointers it takes 16 bytes: 8 for the probe, 4 for
    // the weight and 4 of padding.
    MonoObject* probe;
    float weight;
};

// Stores a reference through the collector's write barrier (the list and its array may be in the
// old generation).
void StoreRendererManagedReference(void* slot, MonoObject* value)
{
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    // The runtime's entry point is cast to a typed function pointer so it can be called with a
    // slot and an object. A plain assignment would hide the new reference from a generational
    // collector.
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}

// Refills the managed List<ReflectionProbeBlendInfo> with the probes that reach the renderer's
// world bounds (or its anchor) under its usage. The list is written directly: its items array
// (replaced by one of the result's length when shorter; slots past the count cleared), its count
// and its version. Usage 0, or no probe manager, leaves it empty.
void Renderer_CUSTOM_GetClosestReflectionProbesInternal(MonoObject* self, MonoObject* result)
{
    // The renderer is resolved before the list is tested, so an invalid renderer is reported ahead
    // of a null list.
    Renderer& renderer = RendererSelf(self);
    if (result == nullptr)
        Scripting::RaiseNullException("result list is null");
    MonoClass* elementClass = GraphicsCommonClass(&CommonScriptingClasses::reflectionProbeBlendInfo);
    MonoClass* listClass = scripting_object_get_class(result);
    // The fields are looked up by name on the object's actual class, so the code depends on the
    // private field names of the managed List.
    MonoClassField* itemsField = scripting_class_get_field_from_name(listClass, "_items");
    MonoClassField* sizeField = scripting_class_get_field_from_name(listClass, "_size");
    MonoClassField* versionField = scripting_class_get_field_from_name(listClass, "_version");
    // These checks guard the raw writes below: the offsets need both fields, and the element
    // stride must equal the native struct's size. The version field is left out because it is
    // optional and tested where it is used.
    if (elementClass == nullptr || itemsField == nullptr || sizeField == nullptr ||
        scripting_class_array_element_size(elementClass) != int32_t(sizeof(ManagedReflectionProbeBlendInfo)))
        Scripting::RaiseArgumentException("The result is not a list of ReflectionProbeBlendInfo.");

    std::vector<ReflectionProbeBlendInfo> probes;
    // Without a manager the vector stays empty, and the code below then clears the list like any
    // other empty result.
    if (const ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->GetClosestReflectionProbes(RendererGameObjectBounds(renderer), renderer.GetProbeAnchor(),
                                            renderer.GetReflectionProbeUsage(), probes);

    char* list = reinterpret_cast<char*>(result);
    // This is the address of the field inside the managed object, so storing through it replaces
    // the list's own array.
    MonoArray** items = reinterpret_cast<MonoArray**>(list + scripting_field_get_offset(itemsField));
    // With room for 4 and 6 probes found, a new array of exactly 6 is stored. With room for 8, the
    // array is kept and slots 6 and 7 are cleared below.
    if (mono_array_length_safe_wrapper(*items) < probes.size())
        StoreRendererManagedReference(items,
                                      reinterpret_cast<MonoObject*>(scripting_array_new(elementClass, probes.size())));
    // The length is read again because the array may just have been replaced.
    const uintptr_t capacity = mono_array_length_safe_wrapper(*items);
    // The loop covers the whole capacity and not just the results, so entries left from an
    // earlier, longer fill do not keep their probes alive.
    for (uintptr_t i = 0; i < capacity; ++i)
    {
        ManagedReflectionProbeBlendInfo& element = *static_cast<ManagedReflectionProbeBlendInfo*>(
            scripting_array_element_ptr(*items, i, sizeof(ManagedReflectionProbeBlendInfo)));
        const bool written = i < probes.size();
        // The reference needs the write barrier; the weight below is a plain number and is
        // assigned directly.
        StoreRendererManagedReference(&element.probe,
                                      written ? Scripting::ScriptingWrapperFor(probes[i].probe) : nullptr);
        element.weight = written ? probes[i].weight : 0.0f;
    }
    *reinterpret_cast<int32_t*>(list + scripting_field_get_offset(sizeField)) = int32_t(probes.size());
    // Enumerators of a managed List compare this number, so raising it makes a running enumeration
    // notice that the contents changed.
    if (versionField != nullptr)
        ++*reinterpret_cast<int32_t*>(list + scripting_field_get_offset(versionField));
}

// --- MeshRenderer ---
MonoObject* MeshRenderer_Get_Custom_PropAdditionalVertexStreams(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ScriptingSelf<MeshRenderer>(self).GetAdditionalVertexStreams());
}
void MeshRenderer_Set_Custom_PropAdditionalVertexStreams(MonoObject* self, MonoObject* mesh)
{
    ScriptingSelf<MeshRenderer>(self).SetAdditionalVertexStreams(ScriptingObjectArgument<Mesh>(mesh));
}

// --- MeshFilter ---
MonoObject* MeshFilter_Get_Custom_PropMesh(MonoObject* self)
{
    // This getter asks for the filter's instantiated mesh, while sharedMesh reads the stored
    // reference and requests no instance.
    return Scripting::ScriptingWrapperFor(ScriptingSelf<MeshFilter>(self).GetInstantiatedMesh());
}
void MeshFilter_Set_Custom_PropMesh(MonoObject* self, MonoObject* mesh)
{
    ScriptingSelf<MeshFilter>(self).SetInstantiatedMesh(ScriptingObjectArgument<Mesh>(mesh));
}
MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Mesh*>(ScriptingSelf<MeshFilter>(self).GetSharedMesh()));
}
void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    // The shared mesh is stored as a reference built from the instance ID, whereas the mesh setter
    // above passes a native pointer.
    ScriptingSelf<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(GetInstanceIDFromScriptingWrapper(mesh)));
}

// --- SkinnedMeshRenderer ---
SkinnedMeshRenderer& SkinnedSelf(MonoObject* self) { return ScriptingSelf<SkinnedMeshRenderer>(self); }

MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(MonoObject* self)
{
    // The result is as long as the bone list, with null where a bone reference names no object, so
    // indices still match the bones.
    return RendererReferencesToManaged(SkinnedSelf(self).GetBones(), ClassID(Transform));
}

// A null array clears the bones; null elements stay empty slots.
void SkinnedMeshRenderer_Set_Custom_PropBones(MonoObject* self, MonoArray* bones)
{
    dynamic_array<PPtr<Transform>> list(kMemTempAlloc);
    const size_t count = mono_array_length_safe_wrapper(bones);
    list.reserve(count);
    // Positions carry meaning, so nothing is skipped: an array of a, null, b gives three entries
    // and b stays at index 2. The IDs come from the wrappers, without the live-object lookup used
    // for material arrays.
    for (size_t index = 0; index < count; ++index)
        list.push_back(PPtr<Transform>(GetInstanceIDFromScriptingWrapper(*scripting_array_ref_ptr(bones, index))));
    // The renderer is resolved only after the list is complete, and the whole list is set in one
    // call.
    SkinnedSelf(self).SetBones(list);
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropRootBone(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(SkinnedSelf(self).GetRootBone());
}
// A destroyed transform stores no root bone.
void SkinnedMeshRenderer_Set_Custom_PropRootBone(MonoObject* self, MonoObject* root)
{
    SkinnedSelf(self).SetRootBone(ScriptingObjectArgument<Transform>(root));
}
int SkinnedMeshRenderer_Get_Custom_PropQuality(MonoObject* self) { return SkinnedSelf(self).GetQuality(); }
void SkinnedMeshRenderer_Set_Custom_PropQuality(MonoObject* self, int quality)
{
    SkinnedSelf(self).SetQuality(quality);
}
MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(SkinnedSelf(self).GetMesh());
}
void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    SkinnedSelf(self).SetMesh(ScriptingObjectArgument<Mesh>(mesh));
}
bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(MonoObject* self)
{
    return SkinnedSelf(self).GetUpdateWhenOffscreen();
}
void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(MonoObject* self, bool value)
{
    SkinnedSelf(self).SetUpdateWhenOffscreen(value);
}
void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB& value)
{
    // The renderer writes the bounds straight into the caller's value.
    SkinnedSelf(self).GetSkinnedMeshLocalAABB(value);
}
void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB& value)
{
    SkinnedSelf(self).SetLocalAABB(value);
}
void SkinnedMeshRenderer_CUSTOM_BakeMesh(MonoObject* self, MonoObject* meshObject)
{
    SkinnedMeshRenderer& renderer = SkinnedSelf(self);
    Mesh* mesh = ScriptingObjectArgument<Mesh>(meshObject);
    // A destroyed mesh converts to null just like a missing one. The original managed object is
    // passed on to the raise, since the native pointer can no longer tell the two apart. BakeMesh
    // takes a reference, so this must come first.
    if (mesh == nullptr)
        Scripting::RaiseNullExceptionObject(meshObject);
    renderer.BakeMesh(*mesh);
}
float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(MonoObject* self, int index)
{
    // The index is reinterpreted as unsigned, so -1 reaches the renderer as 4294967295 and not as
    // a negative number.
    return SkinnedSelf(self).GetBlendShapeWeight(uint32_t(index));
}
void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(MonoObject* self, int index, float weight)
{
    // The index is converted the same way as in the getter, so both address the same blend shape
    // for a given number.
    SkinnedSelf(self).SetBlendShapeWeight(uint32_t(index), weight);
}

// --- LineRenderer ---
LineRenderer& LineSelf(MonoObject* self) { return ScriptingSelf<LineRenderer>(self); }

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
{
    LineSelf(self).SetWidth(start, end);
}

// Each component clamped to 0..1 and rounded to a byte; nothing else is updated.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(MonoObject* self, const ColorRGBAf& start, const ColorRGBAf& end)
{
    // This is a reference to the line's own parameters, so the two assignments take effect without
    // a setter. A component of 1.5 is stored as 255 and one of -0.2 as 0.
    LineParameters& parameters = LineSelf(self).GetParameters();
    parameters.startColor = ColorRGBA32(start);
    parameters.endColor = ColorRGBA32(end);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(MonoObject* self, int count)
{
    LineSelf(self).SetVertexCount(count);
}
void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(MonoObject* self, int index, const Vector3f& position)
{
    LineSelf(self).SetPosition(index, position);
}
bool LineRenderer_Get_Custom_PropUseWorldSpace(MonoObject* self) { return LineSelf(self).GetUseWorldSpace(); }
void LineRenderer_Set_Custom_PropUseWorldSpace(MonoObject* self, bool value) { LineSelf(self).SetUseWorldSpace(value); }

// --- Skybox, LensFlare, OcclusionArea, OcclusionPortal ---
MonoObject* Skybox_Get_Custom_PropMaterial(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ScriptingSelf<Skybox>(self).GetMaterial());
}
// A destroyed material stores none.
void Skybox_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    ScriptingSelf<Skybox>(self).SetMaterial(ScriptingObjectArgument<Kavri::Material>(material));
}

// The setters update the flare's record with the flare manager when it has one.
LensFlare& LensFlareSelf(MonoObject* self) { return ScriptingSelf<LensFlare>(self); }
MonoObject* LensFlare_Get_Custom_PropFlare(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Flare*>(LensFlareSelf(self).GetFlare()));
}
void LensFlare_Set_Custom_PropFlare(MonoObject* self, MonoObject* flare)
{
    // The ID is taken from the live object, so setting a destroyed flare stores an empty
    // reference.
    LensFlareSelf(self).SetFlare(PPtr<Flare>(RendererArgumentInstanceID(flare)));
}
float LensFlare_Get_Custom_PropBrightness(MonoObject* self) { return LensFlareSelf(self).GetBrightness(); }
void LensFlare_Set_Custom_PropBrightness(MonoObject* self, float value) { LensFlareSelf(self).SetBrightness(value); }
float LensFlare_Get_Custom_PropFadeSpeed(MonoObject* self) { return LensFlareSelf(self).GetFadeSpeed(); }
void LensFlare_Set_Custom_PropFadeSpeed(MonoObject* self, float value) { LensFlareSelf(self).SetFadeSpeed(value); }
void LensFlare_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf& value)
{
    value = LensFlareSelf(self).GetColor();
}
void LensFlare_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf& value)
{
    LensFlareSelf(self).SetColor(value);
}

void OcclusionArea_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    value = ScriptingSelf<OcclusionArea>(self).GetCenter();
}
void OcclusionArea_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    ScriptingSelf<OcclusionArea>(self).SetCenter(value);
}
void OcclusionArea_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f& value)
{
    value = ScriptingSelf<OcclusionArea>(self).GetSize();
}
void OcclusionArea_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f& value)
{
    ScriptingSelf<OcclusionArea>(self).SetSize(value);
}
bool OcclusionPortal_Get_Custom_PropOpen(MonoObject* self) { return ScriptingSelf<OcclusionPortal>(self).GetOpen(); }
// The occlusion data sees the portal open while its game object is inactive.
void OcclusionPortal_Set_Custom_PropOpen(MonoObject* self, bool open)
{
    ScriptingSelf<OcclusionPortal>(self).SetOpen(open);
}
} // namespace
