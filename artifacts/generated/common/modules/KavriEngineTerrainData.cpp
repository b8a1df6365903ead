// KavriEngine.TerrainData: terrain assets made by scripts and the calls on their heightmap and
// splat layers. Heights cross as float[rows, columns] (element [j, i] is sample (xBase + i,
// yBase + j), normalized 0 .. 1), weights as float[rows, columns, layers]. A rectangle outside
// the heightmap or the alphamap, or with a negative size, raises System.ArgumentException and
// reads or writes nothing; an array shorter than its rectangle does too.
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Both the height reads and the height writes raise with this text. It goes in as an argument to a
// "%s" format, so it is not itself parsed as a format string.
const char* const kOutOfBoundsHeights = "Trying to access out-of-bounds terrain height information.";

// Resolves the managed TerrainData to its native object for the bindings in this file.
// Internal_Create does not use it, because its wrapper has no native object connected yet.
TerrainData& TerrainDataSelf(MonoObject* self) { return ScriptingSelf<TerrainData>(self); }

// Element class for the managed float arrays that carry heights and alphamap weights. Null when
// there is no scripting manager.
MonoClass* FloatClass()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().floatSingle : nullptr;
}

// Reduces a managed game object to its instance ID, the form in which the user calls pass it on.
// An argument that resolves to no native object becomes ID 0 instead of being dereferenced.
int GameObjectID(MonoObject* gameObject)
{
    const Kavri::GameObject* object = ScriptingObjectArgument<Kavri::GameObject>(gameObject);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Builds the native asset behind a TerrainData that a script has just constructed. The wrapper is
// connected last, so self leads to the native object only after Reset and AwakeFromLoad have run
// on it.
void TerrainData_CUSTOM_Internal_Create(MonoObject* self)
{
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
    // No stored data is read for an asset made by a script, so Reset stands where loading would
    // have filled the fields, and AwakeFromLoad then runs on that state.
    data->Reset();
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    ConnectScriptingWrapperToObject(self, data);
}

bool TerrainData_CUSTOM_HasUser(MonoObject* self, MonoObject* user)
{
    return TerrainDataSelf(self).HasUser(GameObjectID(user));
}
void TerrainData_CUSTOM_AddUser(MonoObject* self, MonoObject* user)
{
    TerrainDataSelf(self).AddUser(GameObjectID(user));
}
void TerrainData_CUSTOM_RemoveUser(MonoObject* self, MonoObject* user)
{
    TerrainDataSelf(self).RemoveUser(GameObjectID(user));
}

int TerrainData_Get_Custom_PropHeightmapWidth(MonoObject* self)
{
    return TerrainDataSelf(self).GetHeightmap().GetWidth();
}
int TerrainData_Get_Custom_PropHeightmapHeight(MonoObject* self)
{
    return TerrainDataSelf(self).GetHeightmap().GetHeight();
}
// The largest heightmap a script may ask for: 4097 x 4097 samples. The grid's own bound, 32769 a
// side, is two gigabytes of samples, which a script's int.MaxValue would allocate at once.
constexpr int kMaxScriptHeightmapResolution = 4097;

// Too large a request is cut down with a warning rather than raised, so the script carries on.
// Asking for 5000 logs the warning and sets 4097; asking for exactly 4097 passes silently. Only
// the upper bound is handled here, and smaller values go to SetResolution as given.
void TerrainData_Set_Custom_PropHeightmapResolution(MonoObject* self, int value)
{
    TerrainData& data = TerrainDataSelf(self);
    if (value > kMaxScriptHeightmapResolution)
    {
        // The instance ID ties the log entry to this asset. The message has to be formatted before
        // value is overwritten below, since it reports the number the script asked for.
        WarningStringObject(Format("TerrainData '%s': heightmapResolution of %d is more than the %d a script may ask "
                                   "for; %d is used.",
                                   data.GetName(), value, kMaxScriptHeightmapResolution, kMaxScriptHeightmapResolution)
                                .c_str(),
                            data.GetInstanceID());
        value = kMaxScriptHeightmapResolution;
    }
    data.GetHeightmap().SetResolution(value);
}
Vector3f TerrainData_Get_Custom_PropHeightmapScale(MonoObject* self)
{
    return TerrainDataSelf(self).GetHeightmap().GetScale();
}
// The vector crosses by reference here and in the setter, while the heightmap scale above is
// returned by value. The managed declarations have to match these signatures.
void TerrainData_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f& value)
{
    value = TerrainDataSelf(self).GetHeightmap().GetSize();
}
void TerrainData_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f& value)
{
    TerrainDataSelf(self).GetHeightmap().SetSize(value);
}
float TerrainData_Get_Custom_PropThickness(MonoObject* self)
{
    return TerrainDataSelf(self).GetHeightmap().GetThickness();
}
void TerrainData_Set_Custom_PropThickness(MonoObject* self, float value)
{
    TerrainDataSelf(self).GetHeightmap().SetThickness(value);
}
float TerrainData_CUSTOM_GetHeight(MonoObject* self, int x, int y)
{
    return TerrainDataSelf(self).GetHeightmap().GetHeight(x, y);
}
float TerrainData_CUSTOM_GetInterpolatedHeight(MonoObject* self, float x, float y)
{
    return TerrainDataSelf(self).GetHeightmap().GetInterpolatedHeight(x, y);
}
float TerrainData_CUSTOM_GetSteepness(MonoObject* self, float x, float y)
{
    return TerrainDataSelf(self).GetHeightmap().GetSteepness(x, y);
}
Vector3f TerrainData_CUSTOM_GetInterpolatedNormal(MonoObject* self, float x, float y)
{
    return TerrainDataSelf(self).GetHeightmap().GetInterpolatedNormal(x, y);
}

// Returns a new float[height, width] that the heightmap fills as one contiguous block, rows first.
// With width 3 and height 2, element [1, 2] is the sixth float (1 * 3 + 2 = 5, counting from 0)
// and holds sample (xBase + 2, yBase + 1).
MonoArray* TerrainData_CUSTOM_GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
{
    // Negative sizes must be stopped before the casts to uintptr_t below, where -1 would turn into
    // an enormous array length.
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0)
        Scripting::RaiseArgumentException("%s", kOutOfBoundsHeights);
    const Heightmap& heightmap = TerrainDataSelf(self).GetHeightmap();
    if (!heightmap.ContainsRectangle(xBase, yBase, width, height))
        Scripting::RaiseArgumentException("%s", kOutOfBoundsHeights);
    // Height comes first because managed rectangular arrays are stored row by row; swapping the
    // two would transpose every rectangle that is not square.
    MonoArray* array = scripting_array_new_2d(FloatClass(), uintptr_t(height), uintptr_t(width));
    // An empty rectangle inside the heightmap still returns an array, one with no elements. It has
    // no element 0 whose address could be taken, so the fill is skipped.
    if (array != nullptr && width > 0 && height > 0)
        heightmap.GetHeights(xBase, yBase, width, height,
                             static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))));
    return array;
}

// Common body of the two height setters, which differ only in the delayLOD flag handed to the
// heightmap. Null, rectangle and length are checked in that order, and nothing is written until
// all three have passed.
void SetHeights(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values, bool delayLOD)
{
    if (values == nullptr)
        Scripting::RaiseNullException("%s", "heights");
    Heightmap& heightmap = TerrainDataSelf(self).GetHeightmap();
    // This has to stay ahead of the length check, whose casts to uintptr_t make sense only for
    // sizes that are not negative.
    if (!heightmap.ContainsRectangle(xBase, yBase, width, height))
        Scripting::RaiseArgumentException("%s", kOutOfBoundsHeights);
    // Only the total number of elements is compared, not the array's shape. For a rectangle 4 wide
    // and 3 high, a float[2, 6] passes with its 12 values, which are then taken in storage order
    // as three rows of four. A longer array passes too. The product is formed in uintptr_t rather
    // than int, so large sizes do not overflow 32 bits where pointers are 64-bit.
    if (mono_array_length_safe_wrapper(values) < uintptr_t(width) * uintptr_t(height))
        Scripting::RaiseArgumentException("The heights array holds fewer than %d x %d values.", width, height);
    // Writing an empty rectangle is a valid request that does nothing. The return comes after the
    // checks, so a null array or a rectangle out of bounds still raises.
    if (width == 0 || height == 0)
        return;
    heightmap.SetHeights(xBase, yBase, width, height,
                         static_cast<const float*>(scripting_array_element_ptr(values, 0, sizeof(float))), delayLOD);
}
void TerrainData_CUSTOM_Internal_SetHeights(MonoObject* self, int xBase, int yBase, int width, int height,
                                            MonoArray* values)
{
    SetHeights(self, xBase, yBase, width, height, values, false);
}
void TerrainData_CUSTOM_Internal_SetHeightsDelayLOD(MonoObject* self, int xBase, int yBase, int width, int height,
                                                    MonoArray* values)
{
    SetHeights(self, xBase, yBase, width, height, values, true);
}

// The int counterpart of FloatClass, used for the detail layer arrays. It is null under the same
// condition.
MonoClass* IntClass()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().int32 : nullptr;
}

// Samples along one side of the whole detail grid, computed from the patches on each call: 64
// patches a side of 16 samples each give 1024. A grid without patches gives 0.
int TerrainData_Get_Custom_PropDetailResolution(MonoObject* self)
{
    const DetailDatabase& details = TerrainDataSelf(self).GetDetailDatabase();
    return details.GetPatchCount() * details.GetPatchSamples();
}
int TerrainData_Get_Custom_PropDetailResolutionPerPatch(MonoObject* self)
{
    return TerrainDataSelf(self).GetDetailDatabase().GetPatchSamples();
}
// The resolution reads back as patch count times patch samples, so it is a multiple of the patch
// size. A request of 100 with 16 per patch cannot read back as 100 while the patch size stays 16.
void TerrainData_CUSTOM_SetDetailResolution(MonoObject* self, int resolution, int perPatch)
{
    TerrainDataSelf(self).GetDetailDatabase().SetDetailResolution(resolution, perPatch);
}
void TerrainData_CUSTOM_ResetDirtyDetails(MonoObject* self)
{
    TerrainDataSelf(self).GetDetailDatabase().ResetDirtyDetails();
}

// A rectangle of the detail grid: negative sizes raise instead of reaching the array's creation.
void CheckDetailRectangle(int width, int height)
{
    // Zero is let through, as an empty rectangle is a legal request.
    if (width < 0 || height < 0)
        Scripting::RaiseArgumentException("Invalid argument for the detail layer rectangle: %d x %d", width, height);
}

// The length of the returned array is whatever number of layers the database reports for the
// rectangle, so a caller must not assume one entry per detail prototype.
MonoArray* TerrainData_CUSTOM_GetSupportedLayers(MonoObject* self, int xBase, int yBase, int width, int height)
{
    CheckDetailRectangle(width, height);
    const std::vector<int> layers =
        TerrainDataSelf(self).GetDetailDatabase().GetSupportedLayers(xBase, yBase, width, height);
    MonoArray* array = scripting_array_new(IntClass(), layers.size());
    // With no layers found there is no element 0 to address and data() may be null, so the copy is
    // skipped and the empty array is returned.
    if (array != nullptr && !layers.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(int)), layers.data(), layers.size() * sizeof(int));
    return array;
}
// A rectangle the detail layer calls read or paint: it lies wholly inside the detail grid, as the
// height and alphamap rectangles do. An empty grid is left to the database, which names it.
void CheckDetailLayerRectangle(const DetailDatabase& details, int x, int y, int width, int height)
{
    CheckDetailRectangle(width, height);
    if (details.GetPatchCount() <= 0)
        return;
    // The sums are formed in 64 bits because x + width can exceed an int: x = 2147483647 with
    // width 1 would wrap in 32 bits and slip under the limit. A rectangle may end exactly at the
    // edge, so on a grid of 1024, x = 1000 passes with width 24 and raises with width 25.
    const int64_t resolution = int64_t(details.GetPatchCount()) * details.GetPatchSamples();
    if (x < 0 || y < 0 || int64_t(x) + width > resolution || int64_t(y) + height > resolution)
        Scripting::RaiseArgumentException("Trying to access out-of-bounds detail layer information: %d x %d samples at "
                                          "(%d, %d) of a %lld x %lld grid.",
                                          width, height, x, y, static_cast<long long>(resolution),
                                          static_cast<long long>(resolution));
}

// Returns a new int[height, width], rows first as in GetHeights. The rectangle is checked before
// the array is created, so a bad request allocates nothing. The layer index goes to the database
// as given.
MonoArray* TerrainData_CUSTOM_GetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height, int layer)
{
    const DetailDatabase& details = TerrainDataSelf(self).GetDetailDatabase();
    CheckDetailLayerRectangle(details, xBase, yBase, width, height);
    MonoArray* array = scripting_array_new_2d(IntClass(), uintptr_t(height), uintptr_t(width));
    if (array != nullptr && width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer,
                         static_cast<int*>(scripting_array_element_ptr(array, 0, sizeof(int))));
    return array;
}
void TerrainData_CUSTOM_Internal_SetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height,
                                                int layer, MonoArray* values)
{
    if (values == nullptr)
        Scripting::RaiseNullException("%s", "details");
    CheckDetailLayerRectangle(TerrainDataSelf(self).GetDetailDatabase(), xBase, yBase, width, height);
    // As with heights, only the element count is compared, not the shape of the array.
    if (mono_array_length_safe_wrapper(values) < uintptr_t(width) * uintptr_t(height))
        Scripting::RaiseArgumentException("The details array holds fewer than %d x %d values.", width, height);
    if (width == 0 || height == 0)
        return;
    TerrainDataSelf(self).GetDetailDatabase().SetLayer(
        xBase, yBase, width, height, layer,
        static_cast<const int*>(scripting_array_element_ptr(values, 0, sizeof(int))));
}

// The container's size is narrowed to int, the type the managed property has.
int TerrainData_Get_Custom_PropTreeInstanceCount(MonoObject* self)
{
    return static_cast<int>(TerrainDataSelf(self).GetTreeDatabase().GetInstances().size());
}

// This depth is also the third dimension of the arrays that GetAlphamaps returns and SetAlphamaps
// expects.
int TerrainData_Get_Custom_PropAlphamapLayers(MonoObject* self)
{
    return TerrainDataSelf(self).GetSplatDatabase().GetDepth();
}

// A rectangle of alphamap texels: raises for a negative argument or one past the alphamap.
void CheckAlphamapRectangle(const SplatDatabase& splats, int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        Scripting::RaiseArgumentException("Invalid argument for GetAlphaMaps");
    // One resolution serves both axes, so the alphamap is square. The sums are widened to 64 bits
    // for the same reason as in the detail check.
    const int64_t resolution = splats.GetAlphamapResolution();
    if (int64_t(x) + width > resolution || int64_t(y) + height > resolution)
        Scripting::RaiseArgumentException("Trying to access out-of-bounds alphamap information.");
}

// Returns a new float[height, width, layers] in which the weights of one texel lie next to each
// other. With height 2, width 3 and 4 layers, element [1, 2, 3] sits at offset (1 * 3 + 2) * 4 + 3
// = 23, the last of the 24 floats.
MonoArray* TerrainData_CUSTOM_GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
{
    // Bad arguments raise here before self is resolved; CheckAlphamapRectangle applies the same
    // test again for the callers it shares.
    if (x < 0 || y < 0 || width < 0 || height < 0)
        Scripting::RaiseArgumentException("Invalid argument for GetAlphaMaps");
    const SplatDatabase& splats = TerrainDataSelf(self).GetSplatDatabase();
    CheckAlphamapRectangle(splats, x, y, width, height);
    const int layers = splats.GetDepth();
    MonoArray* array = scripting_array_new_3d(FloatClass(), uintptr_t(height), uintptr_t(width), uintptr_t(layers));
    // A terrain without splat layers gives an array of depth 0, which has nothing to fill even
    // when width and height are positive.
    if (array != nullptr && width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height,
                            static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))));
    return array;
}

void TerrainData_CUSTOM_Internal_SetAlphamaps(MonoObject* self, int x, int y, int width, int height, MonoArray* values)
{
    if (values == nullptr)
        Scripting::RaiseNullException("%s", "map");
    SplatDatabase& splats = TerrainDataSelf(self).GetSplatDatabase();
    CheckAlphamapRectangle(splats, x, y, width, height);
    const int layers = splats.GetDepth();
    // The layer count comes from the database and not from the array, so an array built for fewer
    // layers than the terrain has now is rejected. A rectangle of 2 x 2 texels with 4 layers needs
    // 16 floats.
    if (mono_array_length_safe_wrapper(values) < uintptr_t(width) * uintptr_t(height) * uintptr_t(layers))
        Scripting::RaiseArgumentException("The alphamap array holds fewer than %d x %d x %d values.", height, width,
                                          layers);
    // With no layers the required count above is 0, so an array of any length gets this far and
    // nothing is written.
    if (width == 0 || height == 0 || layers == 0)
        return;
    splats.SetAlphamaps(x, y, width, height,
                        static_cast<const float*>(scripting_array_element_ptr(values, 0, sizeof(float))));
}

int TerrainData_Get_Custom_PropAlphamapResolution(MonoObject* self)
{
    return TerrainDataSelf(self).GetSplatDatabase().GetAlphamapResolution();
}
void TerrainData_Set_Custom_PropAlphamapResolution(MonoObject* self, int value)
{
    TerrainDataSelf(self).GetSplatDatabase().SetAlphamapResolution(value);
}
int TerrainData_Get_Custom_PropBaseMapResolution(MonoObject* self)
{
    return TerrainDataSelf(self).GetSplatDatabase().GetBaseMapResolution();
}
void TerrainData_Set_Custom_PropBaseMapResolution(MonoObject* self, int value)
{
    TerrainDataSelf(self).GetSplatDatabase().SetBaseMapResolution(value);
}
void TerrainData_CUSTOM_RecalculateBasemapIfDirty(MonoObject* self)
{
    TerrainDataSelf(self).GetSplatDatabase().RecalculateBasemapIfDirty();
}
void TerrainData_CUSTOM_SetBasemapDirty(MonoObject* self, bool dirty)
{
    TerrainDataSelf(self).GetSplatDatabase().SetBasemapDirty(dirty);
}
MonoObject* TerrainData_CUSTOM_GetAlphamapTexture(MonoObject* self, int index)
{
    return Scripting::ScriptingWrapperFor(TerrainDataSelf(self).GetSplatDatabase().GetAlphaTexture(index));
}
int TerrainData_Get_Custom_PropAlphamapTextureCount(MonoObject* self)
{
    return TerrainDataSelf(self).GetSplatDatabase().GetAlphaTextureCount();
}
} // namespace
