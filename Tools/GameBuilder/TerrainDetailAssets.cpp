/*
 * Turns the detail layers of a terrain description, grass quads or meshes scattered by density
 * images, into the settings and per-sample counts of the terrain's DetailDatabase. All stages
 * share the TerrainAssetDescription: ReadTerrainDetails checks the JSON and fills it,
 * ResolveTerrainDetailPrefabs then turns prefab names into object indices, ReadTerrainDetailFiles
 * decodes the density images into counts, and WriteTerrainDetails needs the results of all three.
 * Faults in the JSON are raised through Place with the layer's number, while faults in files come
 * back as false and a text. A separate path, DecodeTerrainHeightsPNG, drives libpng directly to
 * turn a greyscale image into heights at full 16-bit precision.
 */
#include "Tools/GameBuilder/TerrainDetailAssets.h"
#include <png.h>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
// Lower bound of 'detailResolutionPerPatch'. It is above 0, so a value within the bounds can be
// the divisor in ReadTerrainDetails.
constexpr int kDetailMinimumPerPatch = 8;
constexpr int kDetailMaximumPerPatch = 128;
// At this bound one layer holds 4096 x 4096 = 16,777,216 counts, and the int buffer in
// WriteTerrainDetails takes 64 MiB.
constexpr int kDetailMaximumResolution = 4096;

// Overwrites out only when the key is given, so an absent colour keeps the default already in the
// description.
void ReadColor(const json& entry, const char* key, const Place& at, float (&out)[4])
{
    if (const json* value = Find(entry, key))
    {
        ReadNumbers(*value, key, at, out, 4);
        // The test is written as a negated range so that a NaN, which fails both comparisons, is
        // refused too.
        for (float channel : out)
            if (!(channel >= 0 && channel <= 1))
                at.FailField(key, "must be four numbers from 0 to 1 (red, green, blue, alpha)");
    }
}

// A grass layer's texture: a readable 2D texture of the game.
void ReadDetailTexture(const json& entry, const Place& at, const GameDescription& game,
                       TerrainDetailDescription& detail)
{
    detail.texture = ReadString(entry, "texture", at, true);
    // A negative index means no texture has that path. FailField must not return here, because the
    // code after the check indexes game.textures with the value.
    detail.textureIndex = FindTextureIndex(game, detail.texture);
    if (detail.textureIndex < 0)
    {
        // The paths are gathered only on failure, to give DidYouMean its candidates.
        std::vector<std::string> paths;
        for (const TextureAssetDescription& texture : game.textures)
            paths.push_back(texture.path);
        at.FailField("texture", "names '" + detail.texture + "', which is not the path of one of the game's textures" +
                                    DidYouMean(detail.texture, paths));
    }
    const TextureAssetDescription& texture = game.textures[size_t(detail.textureIndex)];
    // Textures with faces or slices are refused along with unreadable ones, since a layer needs
    // one plain image.
    if (!texture.readable || !texture.faces.empty() || !texture.slices.empty())
        at.FailField("texture", "names '" + detail.texture +
                                    "', which must be a readable 2D texture (\"readable\": true): the detail atlas "
                                    "is packed from its pixels");
}

// Fills one layer from its JSON entry. Fields that are not given keep the values detail arrives
// with, which is why the readers below take the current member as their fallback.
void ReadDetail(const json& entry, const Place& at, const GameDescription& game, TerrainDetailDescription& detail)
{
    RequireObject(entry, at, "every entry of 'details'");
    CheckKeys(entry, at, KeyTables::kTerrainDetail);
    const bool fromPrefab = Find(entry, "prefab") != nullptr;
    // The two flags are equal when both keys are given and when neither is, so one comparison
    // refuses both cases.
    if (fromPrefab == (Find(entry, "texture") != nullptr))
        at.Fail("needs exactly one of 'texture' (grass) and 'prefab' (a mesh)");
    if (fromPrefab)
    {
        // Resolved once the prefabs are read (ResolveTerrainDetailPrefabs).
        detail.prefab = ReadString(entry, "prefab", at, true);
        // Set before 'renderMode' is read, where it serves as the fallback: a mesh without the key
        // becomes vertexLit, while a grass layer keeps the description's own default.
        detail.renderMode = 1;
    }
    else
        ReadDetailTexture(entry, at, game, detail);
    detail.renderMode =
        ReadNamedChoice(entry, "renderMode", at, detail.renderMode, {{"billboard", 0}, {"vertexLit", 1}, {"grass", 2}});
    if (fromPrefab && detail.renderMode == 0)
        at.FailField("renderMode", "must be \"vertexLit\" or \"grass\" for a mesh: a billboard is a grass quad");
    detail.minWidth = ReadFloat(entry, "minWidth", at, detail.minWidth, 0, 1e4);
    detail.maxWidth = ReadFloat(entry, "maxWidth", at, detail.maxWidth, 0, 1e4);
    detail.minHeight = ReadFloat(entry, "minHeight", at, detail.minHeight, 0, 1e4);
    detail.maxHeight = ReadFloat(entry, "maxHeight", at, detail.maxHeight, 0, 1e4);
    // Compared once both ends are read, so giving only 'minWidth' can fail as well, when it lies
    // above the default 'maxWidth'.
    if (detail.maxWidth < detail.minWidth)
        at.FailField("maxWidth", "must not be below 'minWidth'");
    if (detail.maxHeight < detail.minHeight)
        at.FailField("maxHeight", "must not be below 'minHeight'");
    detail.noiseSpread = ReadFloat(entry, "noiseSpread", at, detail.noiseSpread, 0, 1e4);
    ReadColor(entry, "healthyColor", at, detail.healthyColor);
    ReadColor(entry, "dryColor", at, detail.dryColor);
    // Only the name is kept here; ReadTerrainDetailFiles opens it later, relative to the folder it
    // is given.
    detail.densityFile = ReadString(entry, "density", at, true);
    if (detail.densityFile.empty())
        at.FailField("density", "must name a PNG file");
}

// Without the object the terrain keeps its default wave settings, and WriteTerrainDetails stores
// those all the same.
void ReadWavingGrass(const json& given, const Place& place, TerrainAssetDescription& terrain)
{
    const json* waving = Find(given, "wavingGrass");
    if (waving == nullptr)
        return;
    const Place at = place.Inside("wavingGrass");
    RequireObject(*waving, at, "'wavingGrass'");
    CheckKeys(*waving, at, KeyTables::kTerrainWavingGrass);
    terrain.wavingGrassStrength = ReadFloat(*waving, "strength", at, terrain.wavingGrassStrength, 0, 1e3);
    terrain.wavingGrassAmount = ReadFloat(*waving, "amount", at, terrain.wavingGrassAmount, 0, 1e3);
    terrain.wavingGrassSpeed = ReadFloat(*waving, "speed", at, terrain.wavingGrassSpeed, 0, 1e3);
    ReadColor(*waving, "tint", at, terrain.wavingGrassTint);
}

// An empty file counts as read and yields no bytes; IsPNGFile then refuses it by its length.
bool ReadDetailFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

// libpng reads from memory through this cursor.
struct PngGreyInput
{
    // Borrowed from the caller's byte vector, which has to outlive the decoding.
    const uint8_t* data;
    size_t size;
    // Stays at or below size, because ReadPngGreyBytes checks before it advances; the subtraction
    // there therefore cannot wrap.
    size_t offset;
};

void ReadPngGreyBytes(png_structp png, png_bytep out, png_size_t count)
{
    PngGreyInput* input = static_cast<PngGreyInput*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding count to offset, which could overflow. With
    // size 100 and offset 90, a request for 16 bytes exceeds the 10 left and fails. png_error does
    // not return, so the copy is never reached then.
    if (count > input->size - input->offset)
        png_error(png, "the file ends early");
    std::memcpy(out, input->data + input->offset, count);
    input->offset += count;
}

// libpng requires its error handler not to return. This one jumps to the setjmp in DecodeGrey, so
// it is valid only while that function is running; the library's message is dropped, and the
// caller reports a general reason.
void FailPngGrey(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void IgnorePngGreyWarning(png_structp, png_const_charp) {}

// The outcomes are kept apart because DecodeTerrainHeightsPNG words a different reason for each
// failure.
enum class GreyDecode
{
    kDecoded,
    kDamaged,
    kNotGrey,
    kWrongSize
};

// The image's samples, raw (16-bit ones big-endian), rows from the file's first; nothing here may
// need a destructor between setjmp and the library's jumps.
GreyDecode DecodeGrey(png_structp png, png_infop info, PngGreyInput* input, int resolution, uint8_t* samples,
                      int* bitDepthOut, unsigned* widthOut, unsigned* heightOut)
{
    // Returns 0 when first called and 1 when FailPngGrey jumps back. Locals changed since then may
    // hold indeterminate values after the jump, so this branch reads none and only returns;
    // samples may be partly filled by then.
    if (setjmp(png_jmpbuf(png)))
        return GreyDecode::kDamaged;
    png_set_read_fn(png, input, ReadPngGreyBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    // The header values are handed out before they are checked, since the wrong-size reason quotes
    // the width and height found.
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    *widthOut = width;
    *heightOut = height;
    *bitDepthOut = bitDepth;
    // Greyscale with alpha is a different colour type and is refused, as are depths of 1, 2 and 4
    // bits. Each sample is thus one or two whole bytes, which the row size below depends on.
    if (colorType != PNG_COLOR_TYPE_GRAY || (bitDepth != 8 && bitDepth != 16))
        return GreyDecode::kNotGrey;
    // Has to come before any row is read: samples was allocated for resolution x resolution, and a
    // larger image would write past its end.
    if (width != png_uint_32(resolution) || height != png_uint_32(resolution))
        return GreyDecode::kWrongSize;
    // Gives 7 passes for an interlaced image and 1 otherwise. It must be called before
    // png_read_update_info, which puts the setting into effect.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are packed without padding: 33 samples take 66 bytes at 16 bits and 33 bytes at 8.
    const size_t rowBytes = size_t(resolution) * size_t(bitDepth / 8);
    // Every pass visits all rows with the same row memory, because an interlaced pass fills in
    // only some pixels and relies on those of earlier passes being kept.
    for (int pass = 0; pass < passes; ++pass)
        for (int row = 0; row < resolution; ++row)
            png_read_row(png, samples + size_t(row) * rowBytes, nullptr);
    return GreyDecode::kDecoded;
}
} // namespace

// The length is tested first, as png_sig_cmp reads 8 bytes.
bool IsPNGFile(const std::vector<uint8_t>& bytes) { return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; }

// Owns the libpng structures and the sample buffer, so a jump inside DecodeGrey skips no
// destructor and cleanup happens here on success and failure alike. heights is changed only on
// success, reason only on failure.
bool DecodeTerrainHeightsPNG(const std::vector<uint8_t>& bytes, int resolution, std::vector<float>& heights,
                             std::string& reason)
{
    PngGreyInput input{bytes.data(), bytes.size(), 0};
    // Two bytes per sample, because the depth is unknown until the header is read; an 8-bit image
    // uses just the first half.
    std::vector<uint8_t> samples(size_t(resolution) * size_t(resolution) * 2);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailPngGrey, IgnorePngGreyWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    int bitDepth = 0;
    unsigned width = 0, height = 0;
    const GreyDecode result =
        info != nullptr ? DecodeGrey(png, info, &input, resolution, samples.data(), &bitDepth, &width, &height)
                        : GreyDecode::kDamaged;
    // Runs before the switch so that no return can leak the structures. A failed creation leaves
    // null pointers, which libpng accepts here.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    switch (result)
    {
        case GreyDecode::kDamaged: reason = "cannot be decoded as a PNG file"; return false;
        case GreyDecode::kNotGrey:
            reason = "is not a greyscale PNG of 8 or 16 bits per sample (colour or palette images are refused)";
            return false;
        case GreyDecode::kWrongSize:
            reason = "is " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, but the heightmap has " + std::to_string(resolution) + " samples a side ('resolution')";
            return false;
        case GreyDecode::kDecoded: break;
    }
    const size_t count = size_t(resolution) * size_t(resolution);
    heights.resize(count);
    // Dividing by the largest sample value maps it to exactly 1, so white is the full height at
    // either depth.
    const float largest = bitDepth == 16 ? 65535.0f : 255.0f;
    // Flips the rows: at resolution 33, z = 0 takes image row 32 and z = 32 takes row 0.
    for (int z = 0; z < resolution; ++z)
    {
        // The image's bottom row is z = 0.
        const size_t row = size_t(resolution - 1 - z);
        for (int x = 0; x < resolution; ++x)
        {
            const size_t at = row * size_t(resolution) + size_t(x);
            // 16-bit samples are still big-endian, so the high byte comes first: bytes 0x80 0x00
            // give 32768, a height of about 0.5.
            const unsigned value = bitDepth == 16 ? unsigned(samples[2 * at] << 8 | samples[2 * at + 1]) : samples[at];
            heights[size_t(z) * size_t(resolution) + size_t(x)] = float(value) / largest;
        }
    }
    return true;
}

// Has to run after the tree prefabs are read and before WriteTerrainDetails, which recognises a
// mesh layer by a prefabIndex of 0 or more.
void ResolveTerrainDetailPrefabs(const GameDescription& game, const Place& place, TerrainAssetDescription& terrain)
{
    std::vector<std::string> names;
    // Only root objects, those without a parent, can be named; children are left out of the
    // suggestions as well.
    for (const GameObjectDescription& object : game.treePrefabs.objects)
        if (object.parent < 0)
            names.push_back(object.name);
    for (size_t i = 0; i < terrain.details.size(); ++i)
    {
        TerrainDetailDescription& detail = terrain.details[i];
        // Grass layers have no prefab name and keep their negative index.
        if (detail.prefab.empty())
            continue;
        // The search does not stop at a match, so of two roots with the same name the later one is
        // taken.
        for (size_t o = 0; o < game.treePrefabs.objects.size(); ++o)
            if (game.treePrefabs.objects[o].parent < 0 && game.treePrefabs.objects[o].name == detail.prefab)
                detail.prefabIndex = int(o);
        if (detail.prefabIndex < 0)
            place.Inside("detail layer #" + std::to_string(i + 1))
                .FailField("prefab", "names '" + detail.prefab + "', which is not a root object of 'treePrefabs'" +
                                         DidYouMean(detail.prefab, names));
    }
}

// Reads and checks everything about details that needs no file access. The prefab indices and the
// counts are still unset when it returns.
void ReadTerrainDetails(const json& given, const Place& place, const GameDescription& game,
                        TerrainAssetDescription& terrain)
{
    // Read before 'detailResolution', which is checked against it.
    terrain.detailResolutionPerPatch =
        int(ReadInteger(given, "detailResolutionPerPatch", place, terrain.detailResolutionPerPatch,
                        kDetailMinimumPerPatch, kDetailMaximumPerPatch));
    terrain.detailResolution =
        int(ReadInteger(given, "detailResolution", place, terrain.detailResolution, 0, kDetailMaximumResolution));
    // With 8 samples per patch, 96 passes and 100 fails with a remainder of 4. A resolution of 0,
    // meaning no detail grid, passes with any patch size.
    if (terrain.detailResolution % terrain.detailResolutionPerPatch != 0)
        place.FailField("detailResolution", "must be a multiple of 'detailResolutionPerPatch' (" +
                                                std::to_string(terrain.detailResolutionPerPatch) + "), not " +
                                                std::to_string(terrain.detailResolution));
    // Comes before the return for missing 'details', so the wave settings are read and checked
    // even for a terrain without layers.
    ReadWavingGrass(given, place, terrain);
    const json* details = Find(given, "details");
    if (details == nullptr)
        return;
    if (!details->is_array())
        place.FailField("details", "must be an array of detail layers");
    if (details->size() > 255)
        place.FailField("details", "holds " + std::to_string(details->size()) + " layers; a terrain has at most 255");
    if (!details->empty() && terrain.detailResolution == 0)
        place.FailField("detailResolution", "must be given (above 0) for the terrain's 'details'");
    for (size_t i = 0; i < details->size(); ++i)
    {
        TerrainDetailDescription detail;
        // Messages number the layers from 1, while the vector and the engine's layer indices start
        // at 0.
        ReadDetail((*details)[i], place.Inside("detail layer #" + std::to_string(i + 1)), game, detail);
        terrain.details.push_back(detail);
    }
}

// Fills each layer's counts, one byte per grid sample, and stops at the first fault with error
// set; layers decoded before it keep their counts. detailResolution must already be final, since
// every image is measured against it.
bool ReadTerrainDetailFiles(const std::filesystem::path& folder, const std::string& place,
                            TerrainAssetDescription& terrain, std::string& error)
{
    const int resolution = terrain.detailResolution;
    for (size_t i = 0; i < terrain.details.size(); ++i)
    {
        TerrainDetailDescription& detail = terrain.details[i];
        // A relative name is resolved against folder; an absolute one replaces it, as the path
        // operator does.
        const std::filesystem::path path = (folder / detail.densityFile).lexically_normal();
        const std::string names = place + ", detail layer #" + std::to_string(i + 1) + ": field 'density' names '" +
                                  detail.densityFile + "', which ";
        std::vector<uint8_t> bytes;
        std::error_code failure;
        // The overload taking an error code reports a missing or inaccessible path as false
        // instead of throwing, so it ends in the same message as a failed read.
        if (!std::filesystem::is_regular_file(path, failure) || !ReadDetailFile(path, bytes))
        {
            error = names + "is not a readable file (looked for '" + path.string() + "')";
            return false;
        }
        ImageDecodeBuffer decoded;
        dynamic_array<uint8_t> temporary(kMemTempAlloc);
        // The signature is checked first, so data of another format never reaches the PNG decoder.
        const bool ok = IsPNGFile(bytes) && DecodePNGIntoTarget(decoded, bytes.data(), bytes.size(), false, temporary);
        const ImageReference image = decoded.GetImage();
        if (!ok || !image.HasPixels())
        {
            error = names + "cannot be decoded as a PNG file";
            return false;
        }
        // The copy below reads resolution texels from each of resolution rows, so a smaller image
        // would be read past its end.
        if (image.GetWidth() != resolution || image.GetHeight() != resolution)
        {
            error = names + "is " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight()) +
                    " pixels, but the detail grid is " + std::to_string(resolution) +
                    " samples square ('detailResolution')";
            return false;
        }
        // ARGB32 texels from the image's bottom row: red, the count, is each texel's second byte.
        detail.counts.resize(size_t(resolution) * size_t(resolution));
        for (int y = 0; y < resolution; ++y)
        {
            // Asking for each row's pointer avoids assuming that the rows lie back to back.
            const uint8_t* row = image.GetRowPtr(y);
            // Each texel is four bytes with alpha first, so the red of x = 3 is byte 13. The other
            // channels are ignored.
            for (int x = 0; x < resolution; ++x)
                detail.counts[size_t(y) * size_t(resolution) + size_t(x)] = row[4 * x + 1];
        }
    }
    return true;
}

// Copies the description into the terrain's DetailDatabase. prefabPathIDs runs parallel to
// terrain.details, so the entry at a layer's index is that layer's prefab.
void WriteTerrainDetails(const GameDescription& game, const TerrainAssetDescription& terrain,
                         const std::vector<int64_t>& prefabPathIDs, PlaceholderReferences& references,
                         TerrainData& data)
{
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetWavingGrassStrength(terrain.wavingGrassStrength);
    details.SetWavingGrassAmount(terrain.wavingGrassAmount);
    details.SetWavingGrassSpeed(terrain.wavingGrassSpeed);
    const float* tint = terrain.wavingGrassTint;
    details.SetWavingGrassTint(ColorRGBAf(tint[0], tint[1], tint[2], tint[3]));
    // The wave settings above are stored for every terrain; without a grid there are no
    // prototypes, atlas list or counts to add.
    if (terrain.detailResolution == 0)
        return;
    // The grid gets its size before SetLayer fills it below.
    details.SetDetailResolution(terrain.detailResolution, terrain.detailResolutionPerPatch);
    // The textures of an all-grass atlas are listed so the loading thread can pack it; a mesh
    // layer's texture is its material's, known only once loaded: then the main thread packs.
    std::vector<PPtr<Texture2D>> atlasTextures;
    // Cleared by the first mesh layer. It stays true for a terrain with a grid but no layers,
    // which then stores an empty atlas list.
    bool allGrass = true;
    for (size_t layer = 0; layer < terrain.details.size(); ++layer)
    {
        const TerrainDetailDescription& detail = terrain.details[layer];
        DetailPrototype prototype;
        if (detail.prefabIndex >= 0 && layer < prefabPathIDs.size())
        {
            // The reference is made from the path ID alone; no prefab object is loaded while
            // writing.
            prototype.prototype = PPtr<Kavri::GameObject>(references.Add(0, prefabPathIDs[layer]));
            prototype.usePrototypeMesh = 1;
            allGrass = false;
        }
        else
        {
            prototype.prototypeTexture =
                PPtr<Texture2D>(references.Add(0, TextureAssetPathID(game, size_t(detail.textureIndex))));
            // Collected in layer order, and dropped again if any layer turns out to be a mesh.
            atlasTextures.push_back(prototype.prototypeTexture);
        }
        prototype.renderMode = detail.renderMode;
        prototype.minWidth = detail.minWidth;
        prototype.maxWidth = detail.maxWidth;
        prototype.minHeight = detail.minHeight;
        prototype.maxHeight = detail.maxHeight;
        prototype.noiseSpread = detail.noiseSpread;
        const float* healthy = detail.healthyColor;
        const float* dry = detail.dryColor;
        prototype.healthyColor = ColorRGBAf(healthy[0], healthy[1], healthy[2], healthy[3]);
        prototype.dryColor = ColorRGBAf(dry[0], dry[1], dry[2], dry[3]);
        details.GetDetailPrototypes().push_back(prototype);
    }
    if (allGrass)
        details.SetPreloadTextureAtlasData(atlasTextures);
    const int resolution = terrain.detailResolution;
    // The description keeps counts as bytes but SetLayer takes ints, so one widened buffer is
    // shared by all layers.
    std::vector<int> counts(size_t(resolution) * size_t(resolution));
    // A second loop, so that every prototype is in place before counts are stored under its index.
    for (size_t layer = 0; layer < terrain.details.size(); ++layer)
    {
        const std::vector<unsigned char>& given = terrain.details[layer].counts;
        // A layer whose counts do not cover the grid, such as one whose density image was not
        // read, is left without counts; passing it on would give SetLayer too few samples.
        if (given.size() != counts.size())
            continue;
        // Replaces every value and keeps the size, so nothing of the previous layer remains.
        counts.assign(given.begin(), given.end());
        details.SetLayer(0, 0, resolution, resolution, int(layer), counts.data());
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadDetail passes this list to CheckKeys before it reads a field, so a key newly read there has
// to be listed here too.
constexpr KeyInfo kTerrainDetailList[] = {
    {"texture", "texture path", "grass: a readable texture of the game, packed into the detail atlas"},
    {"prefab", "string", "or a mesh: a root object of \"treePrefabs\" (mesh filter, renderer of one material)"},
    {"renderMode", "string",
     "\"billboard\" (turned to the camera), \"grass\" (waving) or \"vertexLit\" (a mesh's default)"},
    {"minWidth", "number", "the narrowest object"},
    {"maxWidth", "number", "the widest object"},
    {"minHeight", "number", "the lowest object"},
    {"maxHeight", "number", "the tallest object"},
    {"noiseSpread", "number", "the frequency of the noise that picks size and colour"},
    {"healthyColor", "[r, g, b, a]", "one end of the colour range, each 0-1"},
    {"dryColor", "[r, g, b, a]", "the other end of the colour range, each 0-1"},
    {"density", "file", "PNG of detailResolution pixels a side: red is the count per sample"},
};
// The same pairing holds between this list and ReadWavingGrass.
constexpr KeyInfo kTerrainWavingGrassList[] = {
    {"strength", "number", "how fast the wave moves on"},
    {"amount", "number", "how far the grass sways"},
    {"speed", "number", "the wave's speed"},
    {"tint", "[r, g, b, a]", "the waving grass's tint"},
};
} // namespace
// The length is taken from the array, so rows can be added to the list without touching the table.
const KeyTable KeyTables::kTerrainDetail = {"terrain detail layer", "an entry of a terrain's \"details\"",
                                            kTerrainDetailList, std::size(kTerrainDetailList)};
const KeyTable KeyTables::kTerrainWavingGrass = {"waving grass", "a terrain's \"wavingGrass\"", kTerrainWavingGrassList,
                                                 std::size(kTerrainWavingGrassList)};
