/*
 * Turns the description's textures and render textures into stored engine objects. For textures
 * this takes three steps that share the game description and must run in order: the JSON is
 * checked and its file names and settings recorded, the picture files are decoded and converted
 * into the stored pixel format, and the result is written as a Texture2D, Cubemap or Texture3D.
 * The writer relies on sizes and pixels that the second step fills in. Render textures have no
 * picture and go straight from reading to writing. Faults in the JSON are raised through Place,
 * while faults of the files come back as false with an error text.
 */
#include "Tools/GameBuilder/TextureAssets.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureFormat.h"
#include "External/ASTC/ASTCCodec.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The meta flags of the stored layout: sizes and flags 16, format, dimension and the pixel block
// inner fields.
constexpr uint32_t kTextureSizeFlags = 16;
constexpr uint32_t kTextureKindFlags = kMetaInnerField;

// Pairs a name accepted in the JSON with the number it stands for in the description.
struct NamedValue
{
    const char* name;
    int value;
};

// The ASTC names carry their block footprint; the RGB ones store opaque texels.
const NamedValue kFormats[] = {{"RGBA32", 4},           {"ARGB32", 5},          {"RGB24", 3},
                               {"Alpha8", 1},           {"DXT1", 10},           {"DXT5", 12},
                               {"ETC2_RGB", 45},        {"RHalf", 15},          {"RGBAHalf", 17},
                               {"RFloat", 18},          {"RGBAFloat", 20},      {"ASTC_RGB_4x4", 48},
                               {"ASTC_RGB_5x5", 49},    {"ASTC_RGB_6x6", 50},   {"ASTC_RGB_8x8", 51},
                               {"ASTC_RGB_10x10", 52},  {"ASTC_RGB_12x12", 53}, {"ASTC_RGBA_4x4", 54},
                               {"ASTC_RGBA_5x5", 55},   {"ASTC_RGBA_6x6", 56},  {"ASTC_RGBA_8x8", 57},
                               {"ASTC_RGBA_10x10", 58}, {"ASTC_RGBA_12x12", 59}};
// The reader folds these numbers into the flag "linear", and WriteTexture2DObject turns the flag
// back into the same 1 or 0.
const NamedValue kColorSpaces[] = {{"sRGB", 1}, {"linear", 0}};
// Stored unchanged as m_LightmapFormat.
const NamedValue kTextureUsages[] = {{"default", 0}, {"lightmapDoubleLDR", 1}, {"lightmapRGBM", 2}};
// The colour formats of render textures by their numbers.
const NamedValue kRenderTextureFormats[] = {
    {"UNorm8x4", 0},   {"Depth", 1},   {"Half4", 2},         {"Shadowmap", 3},  {"Packed565", 4},  {"Packed4444", 5},
    {"Packed1555", 6}, {"Default", 7}, {"Packed1010102", 8}, {"DefaultHdr", 9}, {"UNorm16x4", 10}, {"Float4", 11},
    {"Float2", 12},    {"Half2", 13},  {"Float1", 14},       {"Half1", 15},     {"UNorm8x1", 16},  {"Int4", 17},
    {"Int2", 18},      {"Int1", 19},   {"BGRA8", 20}};
// Shared by textures and render textures, as are the wrap modes, so a change here reaches both.
const NamedValue kFilterModes[] = {{"point", 0}, {"bilinear", 1}, {"trilinear", 2}};
const NamedValue kWrapModes[] = {{"repeat", 0}, {"clamp", 1}};
// ReadRenderTextureAssets tests for 3 and 4 by number, so these values cannot be changed here
// alone.
const NamedValue kRenderTextureDimensions[] = {{"2D", 2}, {"3D", 3}, {"cube", 4}};

// Maps the name under a key to its number, or gives the fallback when the key is absent. The
// function ends without a return after the last fault, so it relies on FailField not coming back.
template<size_t N>
int ReadChoice(const json& object, const char* key, const Place& place, const NamedValue (&choices)[N], int fallback)
{
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    std::vector<std::string> names;
    for (const NamedValue& choice : choices)
        names.push_back(choice.name);
    // Builds the quoted list for the fault text; for the filter modes it reads "point",
    // "bilinear", "trilinear".
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    // Has to precede the loop, because get<std::string>() throws on a value that is not a string.
    if (!value->is_string())
        place.FailField(key, "must be one of " + list);
    // Names match exactly, case included: "rgba32" is not "RGBA32" and ends in the fault below,
    // where DidYouMean gets the given name and all the accepted ones.
    for (const NamedValue& choice : choices)
    {
        if (value->get<std::string>() == choice.name)
            return choice.value;
    }
    place.FailField(key, "must be one of " + list + DidYouMean(value->get<std::string>(), names));
}

// The sampling settings every texture kind stores ("GLTextureSettings"), without mip bias.
void WriteTextureSettings(ObjectDataBuilder& out, int filterMode, int anisoLevel, int wrapMode)
{
    // Begin and End nest the four values under one field, and their order is part of the stored
    // layout of every texture kind that calls this.
    out.Begin("GLTextureSettings", "m_TextureSettings");
    out.Int("m_FilterMode", filterMode);
    out.Int("m_Aniso", anisoLevel);
    out.Float("m_MipBias", 0.0f);
    out.Int("m_WrapMode", wrapMode);
    out.End();
}

// One level into ASTC blocks of the format's footprint; the RGB formats store opaque texels.
bool CompressTextureLevelASTC(int width, int height, const uint8_t* rgba, int format, uint8_t* destination,
                              std::string& reason)
{
    // Works on a copy, because the alpha bytes may be overwritten below and the caller's pixels
    // are const. Widening to size_t before multiplying keeps the byte count of a large picture
    // from overflowing int.
    std::vector<uint8_t> pixels(rgba, rgba + size_t(width) * size_t(height) * 4);
    // Alpha is every fourth byte, starting at index 3. Setting it to 255 makes the texels opaque
    // whatever alpha the picture had.
    if (!HasAlphaTextureFormat(format))
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    // One number serves for both directions, since the ASTC formats offered here all have square
    // blocks.
    const int footprint = ASTCBlockSizeForFormat(format);
    std::vector<uint8_t> blocks;
    std::string error;
    // The footprints of the engine's formats are all valid ones: only a library fault fails here.
    if (!ASTC::Encode(pixels.data(), width, height, footprint, footprint, blocks, error))
    {
        reason = "cannot be compressed (" + error + ")";
        return false;
    }
    // The destination must have room for whole blocks of 16 bytes: a 10 x 10 level in 4 x 4 blocks
    // takes 3 x 3 blocks, 144 bytes, although the last row and column are partly filled.
    std::copy(blocks.begin(), blocks.end(), destination);
    return true;
}

// One level from its 32-bit pixels into the texture's format: blocks for the compressed
// formats, a converting copy for the others.
bool ConvertTextureLevel(int width, int height, const uint8_t* rgba, int format, uint8_t* destination,
                         std::string& reason)
{
    // A footprint of 0 marks a format that is not ASTC. The ASTC path is the one that can fail and
    // set the reason; the branches below end in true.
    if (ASTCBlockSizeForFormat(format) != 0)
        return CompressTextureLevelASTC(width, height, rgba, format, destination, reason);
    // The two DXT formats share one compressor; the comparison passed to it is true for DXT5,
    // which stores alpha blocks of its own.
    if (format == kTexFormatDXT1 || format == kTexFormatDXT5)
        CompressImageDXT(width, height, rgba, destination, format == kTexFormatDXT5, false);
    else if (format == kTexFormatETC2_RGB)
        CompressImageETC2RGB(width, height, rgba, destination);
    else
    {
        // This reference wraps the destination memory itself, so the blit converts straight into
        // the texture's pixels with no buffer in between.
        ImageReference level(width, height, RowBytesForFormat(width, format), format, destination);
        level.BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba)),
                        kImageBlitCopy);
    }
    return true;
}

// The decoded picture as 32-bit pixels with the chain (each level the average of the one
// above), then every level in the texture's format; false with the reason when a level cannot be.
bool ConvertTextureLevels(const ImageReference& source, TextureAssetDescription& texture, std::string& reason)
{
    const int width = texture.width, height = texture.height;
    // With mipmaps the buffer holds the whole chain from the start, because CreateMipMap adds the
    // smaller levels behind the top one in the same memory.
    std::vector<uint8_t> rgba(size_t(texture.mipmaps ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32)
                                                     : CalculateImageSize(width, height, kTexFormatRGBA32)));
    ImageReference top(width, height, width * 4, kTexFormatRGBA32, rgba.data());
    // The decoded picture may have another pixel layout; the blit brings it to 32 bits, the form
    // the chain and the converters below work from.
    top.BlitImage(source, kImageBlitCopy);
    // The chain is built before any conversion, since compressed blocks cannot be averaged and
    // each level should come from uncompressed texels.
    if (texture.mipmaps)
        CreateMipMap(rgba.data(), width, height, 1, kTexFormatRGBA32);
    const int format = texture.format;
    // Sized for the stored format this time, with the same choice between the whole chain and one
    // level as the 32-bit buffer.
    texture.pixels.assign(size_t(texture.mipmaps ? CalculateImageMipMapSize(width, height, format)
                                                 : CalculateImageSize(width, height, format)),
                          0);
    // The chain runs down to 1 x 1: an 8 x 2 texture has the four levels 8 x 2, 4 x 1, 2 x 1 and 1
    // x 1.
    const int levels = texture.mipmaps ? CalculateMipMapCount3D(width, height, 1) : 1;
    // The shorter side reaches zero first when shifted, hence the lower limit of 1. Source and
    // destination offsets are worked out separately because levels differ in size between formats:
    // an 8 x 8 top level takes 256 bytes in RGBA32 but 32 in DXT1.
    for (int level = 0; level < levels; ++level)
        if (!ConvertTextureLevel(std::max(width >> level, 1), std::max(height >> level, 1),
                                 rgba.data() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level), format,
                                 texture.pixels.data() + CalculateMipMapOffset(width, height, format, level), reason))
            return false;
    return true;
}

// Exactly one of "file", "faces" (six) and "slices" (one or more), each entry a file name.
void ReadTextureFiles(const json& given, const Place& place, TextureAssetDescription& texture)
{
    const json* faces = Find(given, "faces");
    const json* slices = Find(given, "slices");
    // Each comparison counts as 0 or 1, so the sum is the number of source keys present; both none
    // and two of them are refused.
    const int sourceCount = (Find(given, "file") != nullptr) + (faces != nullptr) + (slices != nullptr);
    if (sourceCount != 1)
        place.Fail("needs one of 'file' (a 2D texture), 'faces' (a cubemap) and 'slices' (a volume texture)");
    if (faces == nullptr && slices == nullptr)
    {
        texture.file = ReadString(given, "file", place, true);
        if (texture.file.empty())
            place.FailField("file", "must name a PNG or JPEG file");
        return;
    }
    // From here exactly one of the two lists is present, so testing "faces" alone settles the key,
    // the list, the target and the wording.
    const char* key = faces != nullptr ? "faces" : "slices";
    const json& list = faces != nullptr ? *faces : *slices;
    std::vector<std::string>& files = faces != nullptr ? texture.faces : texture.slices;
    const char* what = faces != nullptr ? "must be an array of six PNG or JPEG files (+x, -x, +y, -y, +z, -z)"
                                        : "must be a non-empty array of PNG or JPEG files (bottom slice first)";
    // A cubemap needs exactly six entries because WriteTexture2DObject stores an image count of 6
    // and divides the pixel bytes by 6. Slices may be any number from one up.
    if (!list.is_array() || list.empty() || (faces != nullptr && list.size() != 6))
        place.FailField(key, what);
    for (const json& file : list)
    {
        if (!file.is_string() || file.get<std::string>().empty())
            place.FailField(key, what);
        // The order of the array is kept, and DecodeTextureImages stacks the pixels in that order.
        files.push_back(file.get<std::string>());
    }
}

// The file's pixels in the texture's format with its chain, or a reason.
// Collects the first line the engine logs while it exists (the codecs report through the log).
class ScopedCodecMessageCapture
{
public:
    // The message string belongs to the caller and must outlive this object.
    explicit ScopedCodecMessageCapture(std::string& message) : m_Message(message)
    {
        // The handler in place has to be fetched before it is replaced, or the destructor would
        // have nothing to put back.
        GetConsoleCapture(m_PreviousFunction, m_PreviousUserData);
        SetConsoleCapture(&Capture, this);
    }
    // Puts back whatever handler was there before, so nested captures must end in the reverse
    // order of their start.
    ~ScopedCodecMessageCapture() { SetConsoleCapture(m_PreviousFunction, m_PreviousUserData); }
    // Copying is ruled out because the console holds this object's address, and a copy would
    // restore the old handler a second time.
    ScopedCodecMessageCapture(const ScopedCodecMessageCapture&) = delete;
    ScopedCodecMessageCapture& operator=(const ScopedCodecMessageCapture&) = delete;

private:
    // Static, to fit the console's plain function pointer; the object comes back through the user
    // data.
    static void Capture(LogType, const char* text, void* userData)
    {
        std::string& message = static_cast<ScopedCodecMessageCapture*>(userData)->m_Message;
        // Later records are ignored once a text has been kept. A record whose first line is empty
        // leaves the message empty, so the next one still gets its turn.
        if (!message.empty() || text == nullptr)
            return;
        message = text;
        // The record's first line, without the engine's prefix.
        message = message.substr(0, message.find_first_of("\r\n"));
        // DecodeTextureFile already says that the PNG cannot be decoded, so the prefix would
        // repeat it: "Could not decode the PNG image: bad header" is cut to "bad header".
        const std::string prefix = "Could not decode the PNG image: ";
        if (message.rfind(prefix, 0) == 0)
            message = message.substr(prefix.size());
    }

    std::string& m_Message;
    ConsoleCaptureFunction m_PreviousFunction = nullptr;
    void* m_PreviousUserData = nullptr;
};

bool DecodeTextureFile(const std::vector<uint8_t>& bytes, TextureAssetDescription& texture, std::string& reason)
{
    // The first byte picks the codec: a PNG signature starts with 0x89 and a JPEG with 0xFF. The
    // rest of the signature is left to the codec, and the test for an empty file comes first so
    // that bytes[0] exists.
    if (bytes.empty() || (bytes[0] != 0x89 && bytes[0] != 0xFF))
    {
        reason = "is neither a PNG nor a JPEG file";
        return false;
    }
    ImageDecodeBuffer decoded;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    const bool png = bytes[0] == 0x89;
    // The codec's own complaint becomes part of the builder's one fault line instead of a log
    // record of the engine's printed before it.
    std::string codecMessage;
    bool ok;
    {
        // The inner block ends the capture right after decoding, so anything logged during the
        // conversion below reaches the console as usual.
        ScopedCodecMessageCapture capture(codecMessage);
        ok = png ? DecodePNGIntoTarget(decoded, bytes.data(), bytes.size(), false, temporary)
                 : DecodeJPEGIntoTarget(decoded, bytes.data(), bytes.size(), false, temporary);
    }
    const ImageReference source = decoded.GetImage();
    // A codec's success is not enough by itself; there must also be pixels to convert.
    if (!ok || !source.HasPixels())
    {
        reason = std::string("cannot be decoded as a ") + (png ? "PNG" : "JPEG") + " file";
        if (!codecMessage.empty())
            reason += " (" + codecMessage + ")";
        return false;
    }
    // The size must be set before the call below, because ConvertTextureLevels takes it from the
    // texture and not from the source image.
    texture.width = source.GetWidth();
    texture.height = source.GetHeight();
    return ConvertTextureLevels(source, texture, reason);
}
} // namespace

// The stored name is the last part of the resource path: "Textures/Wall/Brick" gives "Brick", and
// a path without a slash is used whole.
std::string ResourceAssetName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens no picture file: it checks each entry and records names and settings, leaving size and
// pixels to ReadTextureAssetFiles.
void ReadTextureAssets(const json& textures, GameDescription& game)
{
    if (!textures.is_array())
        Place().FailField("textures", "must be an array of textures");
    for (const json& given : textures)
    {
        // Counts from one, as the fault texts of ReadTextureAssetFiles do, so both name the same
        // entry alike.
        const Place place("texture #" + std::to_string(game.textures.size() + 1));
        RequireObject(given, place, "every entry of 'textures'");
        // Every key read below must be listed in kTextureList, since the entry's keys are checked
        // against that table.
        CheckKeys(given, place, KeyTables::kTexture);
        TextureAssetDescription texture;
        ReadTextureFiles(given, place, texture);
        texture.path = ReadString(given, "path", place, true);
        // Runs while the texture is not yet in the game, so the path is not compared with its own
        // entry.
        CheckResourcePath(game, texture.path, "texture", place);
        texture.format = ReadChoice(given, "format", place, kFormats, texture.format);
        // Without the key the fallback 1 stands for sRGB, so a texture is linear only when the
        // description says so.
        texture.linear = ReadChoice(given, "colorSpace", place, kColorSpaces, 1) == 0;
        texture.usage = ReadChoice(given, "usage", place, kTextureUsages, 0);
        texture.mipmaps = ReadBool(given, "mipmaps", place, texture.mipmaps);
        texture.filterMode = ReadChoice(given, "filter", place, kFilterModes, texture.filterMode);
        texture.wrapMode = ReadChoice(given, "wrap", place, kWrapModes, texture.wrapMode);
        texture.anisoLevel = int(ReadInteger(given, "aniso", place, texture.anisoLevel, 0, 16));
        texture.readable = ReadBool(given, "readable", place, texture.readable);
        // Tests the final value, so a default counts as much as a given key. WriteTexture3DObject
        // stores a single level and a fixed false for m_MipMap.
        if (!texture.slices.empty() && texture.mipmaps)
            place.FailField("mipmaps", "must be false for a volume texture ('slices')");
        // The range 1 to 5 covers Alpha8 (1), RGB24 (3), RGBA32 (4) and ARGB32 (5); no name in
        // kFormats maps to 2.
        if (!texture.slices.empty() && !(texture.format >= 1 && texture.format <= 5))
            place.FailField("format", "must be \"RGBA32\", \"ARGB32\", \"RGB24\" or \"Alpha8\" for a volume texture");
        // Cubemaps reach the device as stored: only 2D textures are decoded for a device without ASTC.
        if (!texture.faces.empty() && ASTCBlockSizeForFormat(texture.format) != 0)
            place.FailField("format", "must not be an ASTC format for a cubemap ('faces'): only 2D textures decode "
                                      "where the device lacks ASTC");
        game.textures.push_back(texture);
    }
}

namespace
{
// One file's pixels in the texture's format, or a fault naming the description, the texture and
// the field (with the entry of a list).
bool DecodeTextureAssetFile(const std::filesystem::path& folder, const std::string& file, const std::string& place,
                            TextureAssetDescription& texture, std::string& error)
{
    namespace fs = std::filesystem;
    // A relative name is looked up from the description's folder, while an absolute one replaces
    // the folder. Normalising tidies the path as text, so "a/../b.png" becomes "b.png" under that
    // folder.
    const fs::path path = (folder / file).lexically_normal();
    // The opening of one sentence that each fault below completes, for example "names 'brick.png',
    // which cannot be read".
    const std::string names = place + " names '" + file + "', which ";
    std::error_code failure;
    // The overload with an error code returns false for a path that cannot be examined, where the
    // other one would throw.
    if (!fs::is_regular_file(path, failure))
    {
        error = names + "is not a file (looked for '" + path.string() + "')";
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    // The stream buffer iterators copy raw bytes, whitespace included, which the formatted stream
    // iterators would skip.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    // A file that would not open leaves the bytes empty; without this test it would be reported as
    // neither PNG nor JPEG.
    if (stream.bad() || !stream.is_open())
    {
        error = names + "cannot be read";
        return false;
    }
    std::string reason;
    if (!DecodeTextureFile(bytes, texture, reason))
    {
        error = names + reason;
        return false;
    }
    return true;
}

// Every face or slice decoded and stacked; each of the first one's size (faces square, a power
// of two on a side).
bool DecodeTextureImages(const std::filesystem::path& folder, const std::string& place, const char* key,
                         const std::vector<std::string>& files, TextureAssetDescription& texture, std::string& error)
{
    std::vector<uint8_t> stacked;
    const bool cube = std::string(key) == "faces";
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Each file is decoded into a copy that brings along the format and mipmap settings, so
        // the size in "texture" stays that of the earlier entries for the comparison below.
        TextureAssetDescription image = texture;
        const std::string entry = place + "field '" + key + "' entry #" + std::to_string(i + 1);
        if (!DecodeTextureAssetFile(folder, files[i], entry, image, error))
            return false;
        // The first entry has nothing to be compared with; it sets the size the others must match.
        if (i > 0 && (image.width != texture.width || image.height != texture.height))
        {
            error = entry + " names '" + files[i] + "', which is " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " pixels where entry #1 is " + std::to_string(texture.width) +
                    " x " + std::to_string(texture.height);
            return false;
        }
        // A power of two shares no bit with the number below it: 256 & 255 is 0 and passes, while
        // 96 & 95 is 64 and is refused.
        if (cube && (image.width != image.height || (image.width & (image.width - 1)) != 0))
        {
            error = entry + " names '" + files[i] + "', which is " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " pixels; a cubemap's faces are square, a power of two on a side";
            return false;
        }
        texture.width = image.width;
        texture.height = image.height;
        // Each entry is appended with its whole chain, so a cubemap holds all levels of the first
        // face, then all levels of the second, and so on.
        stacked.insert(stacked.end(), image.pixels.begin(), image.pixels.end());
    }
    // The pixels are handed over once every entry has passed, so a failed list leaves the
    // texture's old pixels as they were.
    texture.pixels.swap(stacked);
    return true;
}
} // namespace

// Fills in size and pixels for every texture that ReadTextureAssets recorded, and must run before
// WriteTextureAssets. It stops at the first fault, leaving later textures without pixels.
bool ReadTextureAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    namespace fs = std::filesystem;
    // For a bare "game.json" the parent path is empty, and relative picture names are then looked
    // up from the working directory.
    const fs::path folder = fs::path(descriptionPath).parent_path();
    for (size_t i = 0; i < game.textures.size(); ++i)
    {
        TextureAssetDescription& texture = game.textures[i];
        const std::string place =
            descriptionPath + ": texture #" + std::to_string(i + 1) + " ('" + texture.path + "'): ";
        // ReadTextureFiles allows one kind of source, so at most one of the two lists is filled
        // and the choice below is clear.
        if (!texture.faces.empty() || !texture.slices.empty())
        {
            if (!DecodeTextureImages(folder, place, texture.faces.empty() ? "slices" : "faces",
                                     texture.faces.empty() ? texture.slices : texture.faces, texture, error))
                return false;
        }
        else if (!DecodeTextureAssetFile(folder, texture.file, place + "field 'file'", texture, error))
            return false;
    }
    return true;
}

// Reads the entries of "renderTextures"; with no files to decode, what is recorded here is all
// that WriteRenderTextureAssets needs.
void ReadRenderTextureAssets(const json& renderTextures, GameDescription& game)
{
    if (!renderTextures.is_array())
        Place().FailField("renderTextures", "must be an array of render textures");
    for (const json& given : renderTextures)
    {
        const Place place("render texture #" + std::to_string(game.renderTextures.size() + 1));
        RequireObject(given, place, "every entry of 'renderTextures'");
        CheckKeys(given, place, KeyTables::kRenderTexture);
        RenderTextureAssetDescription texture;
        texture.path = ReadString(given, "path", place, true);
        CheckResourcePath(game, texture.path, "render texture", place);
        texture.width = int(ReadInteger(given, "width", place, texture.width, 1, 8192));
        texture.height = int(ReadInteger(given, "height", place, texture.height, 1, 8192));
        texture.colorFormat = ReadChoice(given, "format", place, kRenderTextureFormats, texture.colorFormat);
        if (const json* depth = Find(given, "depth"))
        {
            // The type is tested first, so a fraction such as 16.0 is refused as well.
            if (!depth->is_number_integer() || (*depth != 0 && *depth != 16 && *depth != 24))
                place.FailField("depth", "must be 0, 16 or 24 (bits of the depth buffer)");
            // The description keeps a format number in place of the bits: 0 stays 0, 16 becomes 1
            // and 24 becomes 2. Without the key the record's default stays.
            texture.depthFormat = *depth == 0 ? 0 : (*depth == 16 ? 1 : 2);
        }
        texture.antiAliasing = int(ReadInteger(given, "antiAliasing", place, texture.antiAliasing, 1, 8));
        // The range check above still lets 3, 5, 6 and 7 through; this one removes them, as in 6 &
        // 5, which is 4 and not zero.
        if ((texture.antiAliasing & (texture.antiAliasing - 1)) != 0)
            place.FailField("antiAliasing", "must be 1, 2, 4 or 8");
        texture.mipmaps = ReadBool(given, "mipmaps", place, texture.mipmaps);
        texture.sRGB = ReadBool(given, "sRGB", place, texture.sRGB);
        texture.filterMode = ReadChoice(given, "filter", place, kFilterModes, texture.filterMode);
        texture.wrapMode = ReadChoice(given, "wrap", place, kWrapModes, texture.wrapMode);
        texture.dimension = ReadChoice(given, "dimension", place, kRenderTextureDimensions, texture.dimension);
        // The player refuses to create a cube target that is not a square of a power of two.
        if (texture.dimension == 4 && (texture.width != texture.height || (texture.width & (texture.width - 1)) != 0))
            place.FailField("dimension", "'cube' needs a square size of a power of two (width and height equal)");
        // The mere presence of the key is the fault, even with the value 1, so the dimension has
        // to be read before this test.
        if (Find(given, "volumeDepth") != nullptr && texture.dimension != 3)
            place.FailField("volumeDepth", "is only for render textures of dimension '3D'");
        texture.volumeDepth = int(ReadInteger(given, "volumeDepth", place, texture.volumeDepth, 1, 2048));
        game.renderTextures.push_back(texture);
    }
}

// The position in the list gives each object its path ID, so the list must not be reordered
// between writing these objects and writing links to them.
void WriteRenderTextureAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.renderTextures.size(); ++i)
    {
        const RenderTextureAssetDescription& texture = game.renderTextures[i];
        ObjectDataBuilder out("RenderTexture");
        out.String("m_Name", ResourceAssetName(texture.path), kMetaInnerField);
        out.Int("m_Width", texture.width);
        out.Int("m_Height", texture.height);
        out.Int("m_AntiAliasing", texture.antiAliasing);
        out.Int("m_DepthFormat", texture.depthFormat);
        out.Int("m_ColorFormat", texture.colorFormat);
        out.Bool("m_MipMap", texture.mipmaps);
        // Fixed, as the description has no key for it.
        out.Bool("m_GenerateMips", true);
        out.Bool("m_SRGB", texture.sRGB);
        // Three one-byte flags come before this, so padding is needed before the integers of the
        // sampling settings.
        out.Align();
        // Render textures have no "aniso" key; the level is fixed at 1.
        WriteTextureSettings(out, texture.filterMode, 1, texture.wrapMode);
        out.Int("m_Dimension", texture.dimension);
        out.Int("m_VolumeDepth", texture.volumeDepth);
        AddBuiltObject(file, RenderTextureAssetPathID(game, i), kClassIDRenderTexture, out, kClassIDRenderTexture);
    }
}

// Writes both flat textures and cubemaps, which share one layout up to the pixel block. The pixels
// must have been decoded, as sizes are stored from them without a further check.
void WriteTexture2DObject(const TextureAssetDescription& texture, const std::string& name, int64_t pathID,
                          SerializedFileWriter& file)
{
    const bool cube = !texture.faces.empty();
    ObjectDataBuilder out(cube ? "Cubemap" : "Texture2D");
    out.String("m_Name", name, kMetaInnerField);
    out.Int("m_Width", texture.width, kTextureSizeFlags);
    out.Int("m_Height", texture.height, kTextureSizeFlags);
    // The size of one image with its chain, not of the whole block: six 256 x 256 RGBA32 faces
    // without mipmaps take 1572864 bytes and store 262144. The division is exact because all faces
    // have the same size and format.
    out.Int("m_CompleteImageSize", int32_t(texture.pixels.size() / (cube ? 6 : 1)), kTextureSizeFlags);
    out.Int("m_TextureFormat", texture.format, kTextureKindFlags);
    out.Bool("m_MipMap", texture.mipmaps, kTextureSizeFlags);
    out.Bool("m_IsReadable", texture.readable);
    out.Bool("m_ReadAllowed", true, kTextureSizeFlags);
    out.Align();
    out.Int("m_ImageCount", cube ? 6 : 1, kTextureSizeFlags);
    // The same numbers as in kRenderTextureDimensions: 4 for a cube, 2 for a flat texture.
    out.Int("m_TextureDimension", cube ? 4 : 2, kTextureKindFlags);
    WriteTextureSettings(out, texture.filterMode, texture.anisoLevel, texture.wrapMode);
    out.Int("m_LightmapFormat", texture.usage);
    out.Int("m_ColorSpace", texture.linear ? 0 : 1);
    out.TypelessData("image data", texture.pixels, kTextureKindFlags);
    // The pixel block can end at any byte, so it is padded before the next field or the end of the
    // object.
    out.Align();
    if (cube)
    {
        // A cubemap's layout ends in this list. It is stored with no elements, and the callback
        // states what an element would be: a link to a Texture2D.
        out.Array("vector", "m_SourceTextures", 0, [&](size_t) { out.PPtr("Texture2D", "data", 0, 0); });
        AddBuiltObject(file, pathID, kClassIDCubemap, out, kClassIDCubemap);
        return;
    }
    AddBuiltObject(file, pathID, kClassIDTexture2D, out, kClassIDTexture2D);
}

namespace
{
// A volume texture: the slices stacked, one level.
void WriteTexture3DObject(const TextureAssetDescription& texture, const std::string& name, int64_t pathID,
                          SerializedFileWriter& file)
{
    ObjectDataBuilder out("Texture3D");
    out.String("m_Name", name, kMetaInnerField);
    out.Int("m_Width", texture.width, kTextureSizeFlags);
    out.Int("m_Height", texture.height, kTextureSizeFlags);
    // The depth is the number of slice files; DecodeTextureImages has made sure that they share
    // one width and height.
    out.Int("m_Depth", int32_t(texture.slices.size()), kTextureSizeFlags);
    out.Int("m_Format", texture.format);
    out.Bool("m_MipMap", false, kTextureSizeFlags);
    out.Align();
    // Counts the bytes of all slices together, unlike m_CompleteImageSize of a cubemap, which
    // covers one face.
    out.UInt("m_DataSize", uint32_t(texture.pixels.size()), kTextureSizeFlags);
    WriteTextureSettings(out, texture.filterMode, texture.anisoLevel, texture.wrapMode);
    out.TypelessData("image data", texture.pixels);
    out.Align();
    AddBuiltObject(file, pathID, kClassIDTexture3D, out, kClassIDTexture3D);
}
} // namespace

// Slices decide for Texture3D here, while the choice between a flat texture and a cubemap is made
// inside WriteTexture2DObject. Path IDs follow the position in the list, as for render textures.
void WriteTextureAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.textures.size(); ++i)
    {
        const TextureAssetDescription& texture = game.textures[i];
        if (!texture.slices.empty())
            WriteTexture3DObject(texture, ResourceAssetName(texture.path), TextureAssetPathID(game, i), file);
        else
            WriteTexture2DObject(texture, ResourceAssetName(texture.path), TextureAssetPathID(game, i), file);
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Serves the check of given keys as well as the key reference, so a key that ReadTextureAssets
// learns to read must be added here too.
constexpr KeyInfo kTextureList[] = {
    {"file", "file", "PNG or JPEG file, relative to the description"},
    {"faces", "array of files", "six files of a cube map"},
    {"slices", "array of files", "files of a texture array's slices"},
    {"path", "resource path", "the name scripts load it by"},
    {"format", "name", "stored pixel format (\"RGBA32\", \"DXT5\", ...)"},
    {"colorSpace", "one of \"sRGB\", \"linear\"", "colours (\"sRGB\") or data (\"linear\")"},
    {"mipmaps", "boolean", "store the mipmap chain"},
    {"filter", "one of \"point\", \"bilinear\", \"trilinear\"", "texture filtering"},
    {"wrap", "one of \"repeat\", \"clamp\"", "how coordinates beyond 0-1 wrap"},
    {"aniso", "integer", "0-16: anisotropic filtering level"},
    {"readable", "boolean", "keep the pixels readable by scripts"},
    {"usage", "one of \"default\", \"lightmapDoubleLDR\", \"lightmapRGBM\"", "how shaders decode the texture"},
};
// The same holds for ReadRenderTextureAssets and this list.
constexpr KeyInfo kRenderTextureList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"width", "integer", "width in pixels"},
    {"height", "integer", "height in pixels"},
    {"format", "name", "pixel format"},
    {"depth", "integer", "depth buffer bits (0, 16 or 24)"},
    {"antiAliasing", "integer", "samples per pixel"},
    {"mipmaps", "boolean", "has mipmaps"},
    {"sRGB", "boolean", "sRGB reads and writes"},
    {"filter", "one of \"point\", \"bilinear\", \"trilinear\"", "texture filtering"},
    {"wrap", "one of \"repeat\", \"clamp\"", "how coordinates beyond 0-1 wrap"},
    {"dimension", "one of \"2D\", \"3D\", \"cube\"", "the texture's shape"},
    {"volumeDepth", "integer", "depth of a 3D texture"},
};
} // namespace
// The count is taken from the array itself, so adding a row needs no change here.
const KeyTable KeyTables::kTexture = {"texture", "an entry of \"textures\"", kTextureList, std::size(kTextureList)};
const KeyTable KeyTables::kRenderTexture = {"render texture", "an entry of \"renderTextures\"", kRenderTextureList,
                                            std::size(kRenderTextureList)};
