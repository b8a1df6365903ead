// Textures of a game description: PNG and JPEG files decoded when the description is read,
// refused with their place and field when wrong, and stored as 2D textures that the player's own
// classes read back from the resources.
#include <gtest/gtest.h>
#include "Tests/Support/ConsoleCapture.h"
#include <sys/stat.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// Both arguments are whole JSON values pasted as they are, brackets included. This lets a test
// pass something that is not an array, and the default gives an empty list of text assets.
std::string DescriptionWithTextures(const std::string& textures, const std::string& textAssets = "[]")
{
    return R"({"companyName": "Studio", "productName": "Game", "textAssets": )" + textAssets + R"(, "textures": )" +
           textures + R"(, "scenes": [{"name": "Main", "objects": []}]})";
}

// A 4 x 2 picture, bottom row first: each pixel's red is 40 x its column, green 100 x its row.
std::string EncodedPicture(bool png)
{
    // The pixels are four bytes each, row by row. The pixel in column 3 of row 1, for example, has
    // red 120 and green 100. The alpha of 200 is used for the PNG alone, as JPEG stores no alpha.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 4; ++x)
            pixels.insert(pixels.end(), {uint8_t(40 * x), uint8_t(100 * y), 7, uint8_t(png ? 200 : 255)});
    }
    // The row length is 16 bytes: 4 pixels of 4 bytes, without padding. The image only refers to
    // the vector's memory, so the vector must stay alive and unchanged until the encoding is done.
    const ImageReference image(4, 2, 16, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(png ? EncodeImageToPNG(image, bytes) : EncodeImageToJPEG(image, bytes, 100));
    // The length is passed along because encoded images contain zero bytes, at which a string made
    // from the pointer alone would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
} // namespace

// Keeps input and output apart: the description and its pictures go into m_Source, the built game
// into the m_Folder of the base class. A test writes its pictures, calls Read, then
// WriteGameFiles, and only then loads the resource manager.
class TextureResourcesTest : public WrittenResourcesTest
{
protected:
    // Writes the description to disk and reads it from there, since the files it names are looked
    // up relative to its folder. Files the description needs must be in m_Source before the call.
    bool Read(const std::string& description, GameDescription& game, std::string& error)
    {
        TemporaryFolder::WriteFile(m_Source / "game.json", description);
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // Finds the manager by going through the objects listed in "mainData" and loads just the one
    // whose class matches. The result is null if there is none, so callers assert it before use.
    ResourceManager* LoadResourceManager()
    {
        // The two arrays run in parallel: the class at index i belongs to the object whose file ID
        // is at index i.
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (classIDs[i] == ClassID(ResourceManager))
                return dynamic_pptr_cast<ResourceManager>(
                    PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
        }
        return nullptr;
    }

    // Looks a texture up by its resource path, which the tests pass in lower case whatever the
    // case in the description.
    Texture2D* LoadTexture(ResourceManager& resources, const char* path)
    {
        const ResourceManager::range entries = resources.GetPathRange(path);
        // Null stands both for a path that is missing and for one stored more than once, so a
        // duplicate entry fails the caller's assertion as well.
        if (std::distance(entries.first, entries.second) != 1)
            return nullptr;
        return dynamic_pptr_cast<Texture2D>(PPtrToObject(entries.first->second.GetInstanceID()));
    }

    TemporaryFolder m_Source;
};

TEST_F(TextureResourcesTest, PngAndJpegFilesBecomeTexturesWithTheirSettingsBesideTheTextAssets)
{
    // The folder must exist before a file can be written into it. It also shows that a description
    // may name files in subfolders.
    mkdir((m_Source / "Art").c_str(), 0755);
    TemporaryFolder::WriteFile(m_Source / "Art/tiles.png", EncodedPicture(true));
    TemporaryFolder::WriteFile(m_Source / "photo.jpg", EncodedPicture(false));
    TemporaryFolder::WriteFile(m_Source / "notes.txt", "notes");
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(DescriptionWithTextures(R"([
        {"file": "Art/tiles.png", "path": "Art/Tiles", "format": "RGBA32", "mipmaps": true, "filter": "point",
         "wrap": "clamp", "aniso": 4},
        {"file": "photo.jpg", "path": "Photo", "format": "RGB24", "readable": false}])",
                                             R"([{"file": "notes.txt", "path": "Notes"}])"),
                     game, error))
        << error;
    // Writing uses what Read left in the game, so a failed read has to stop the test before this
    // point.
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    ResourceManager* resources = LoadResourceManager();
    ASSERT_NE(nullptr, resources);
    // Two textures and one text asset share the same container of resources.
    EXPECT_EQ(3u, resources->GetContainer().size());

    Texture2D* tiles = LoadTexture(*resources, "art/tiles");
    ASSERT_NE(nullptr, tiles);
    // The name is the last part of the path 'Art/Tiles', with its letter case kept, although the
    // lookup used lower case.
    EXPECT_STREQ("Tiles", tiles->GetName());
    EXPECT_EQ(4, tiles->GetDataWidth());
    EXPECT_EQ(2, tiles->GetDataHeight());
    EXPECT_EQ(kTexFormatRGBA32, tiles->GetTextureFormat());
    // The levels are 4 x 2, 2 x 1 and 1 x 1: each side is halved but does not go below 1.
    EXPECT_EQ(3, tiles->CountDataMipmaps());
    // The settings are stored as numbers: 0 here is the filter 'point', and 1 on the next line is
    // the wrap mode 'clamp'.
    EXPECT_EQ(0, tiles->GetFilterMode());
    EXPECT_EQ(1, tiles->GetWrapMode());
    EXPECT_EQ(4, tiles->GetAnisoLevel());
    EXPECT_TRUE(tiles->IsReadable());
    std::vector<ColorRGBA32> pixels(8);
    ASSERT_TRUE(tiles->GetPixels32(0, pixels.data(), 8));
    // Pixels come row by row from the bottom, four to a row. Index 3 is therefore column 3 of row
    // 0, with red 40 x 3 = 120, and index 4 is the start of row 1, with green 100. A picture
    // stored upside down would fail both.
    EXPECT_EQ(120, pixels[3].r) << "bottom row, last column";
    EXPECT_EQ(100, pixels[4].g) << "top row, first column";
    EXPECT_EQ(200, pixels[5].a);

    Texture2D* photo = LoadTexture(*resources, "photo");
    ASSERT_NE(nullptr, photo);
    EXPECT_EQ(kTexFormatRGB24, photo->GetTextureFormat());
    // The 'readable' flag is false for this texture and left out for the other, which came back
    // readable; so true is the default.
    EXPECT_FALSE(photo->IsReadable());
    // Without 'mipmaps' only the full-size level is stored.
    EXPECT_EQ(1, photo->CountDataMipmaps());

    // The layout is the engine's own, so the player reads it without converting.
    ExpectEngineLayouts("resources.assets", {ClassID(Texture2D)});
}

// Each format as the player reads it: its number, its colour space and its texels. The half and
// float formats keep the picture exactly (bottom row, last column red 120; top row, first column
// green 100; the one-channel formats read raw). The compressed ones are given a flat colour
// (200, 100, 50), which a block keeps within its base colour's steps: DXT's 5-6-5 endpoints
// within 4, ETC's 4-bit base 204, 102, 51 and the shared modifier -2 within 2, ASTC exactly.
TEST_F(TextureResourcesTest, CompressedHalfAndFloatFormatsAndLinearTexturesReachThePlayer)
{
    TemporaryFolder::WriteFile(m_Source / "tiles.png", EncodedPicture(true));
    {
        // Sixteen equal pixels make a 4 x 4 picture, exactly one block for DXT and ETC2. The
        // larger ASTC blocks of 6 x 6 and 12 x 12 cover it whole, so each format has a single
        // colour to encode.
        std::vector<uint8_t> flat;
        for (int i = 0; i < 16; ++i)
            flat.insert(flat.end(), {200, 100, 50, 255});
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(EncodeImageToPNG(ImageReference(4, 4, 16, kTexFormatRGBA32, flat.data()), bytes));
        TemporaryFolder::WriteFile(m_Source / "flat.png",
                                   std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // The rows mix linear and sRGB among both compressed and uncompressed formats, so the colour
    // space is checked apart from the kind of format.
    const struct
    {
        // The name is used twice: as the value of 'format' and as the resource path, so each
        // texture can be found again by its format.
        const char* format;
        int number;
        bool linear;
    } cases[] = {{"DXT1", kTexFormatDXT1, false},
                 {"DXT5", kTexFormatDXT5, true},
                 {"ETC2_RGB", kTexFormatETC2_RGB, true},
                 {"RGBAHalf", kTexFormatRGBAHalf, false},
                 {"RFloat", kTexFormatRFloat, true},
                 {"RHalf", kTexFormatRHalf, false},
                 {"RGBAFloat", kTexFormatRGBAFloat, false},
                 {"ASTC_RGB_6x6", kTexFormatASTC_RGB_6x6, false},
                 {"ASTC_RGBA_12x12", kTexFormatASTC_RGBA_12x12, true}};
    std::string textures = "[";
    // The size is compared with 1 because the string already holds the opening bracket; the first
    // entry thus gets no comma. The picture is chosen by format: the flat one for block
    // compression, the one with varied pixels for the rest.
    for (const auto& c : cases)
        textures += std::string(textures.size() > 1 ? ", " : "") + R"({"file": ")" +
                    (IsCompressedTextureFormat(c.number) ? "flat" : "tiles") + R"(.png", "path": ")" + c.format +
                    R"(", "format": ")" + c.format + R"(", "mipmaps": true, "colorSpace": ")" +
                    (c.linear ? "linear" : "sRGB") + "\"}";
    textures += "]";
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(DescriptionWithTextures(textures), game, error)) << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    ResourceManager* resources = LoadResourceManager();
    ASSERT_NE(nullptr, resources);
    for (const auto& c : cases)
    {
        // Adds the format's name to every failure below, as the checks themselves do not say which
        // row they belong to.
        SCOPED_TRACE(c.format);
        Texture2D* texture = LoadTexture(*resources, StringToLower(std::string(c.format)).c_str());
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.number, texture->GetTextureFormat());
        // The stored number is 0 for linear and 1 for sRGB.
        EXPECT_EQ(c.linear ? 0 : 1, texture->GetStoredColorSpace());
        // Both pictures are 4 pixels wide, so the chain is 4, 2, 1 for either, whether the height
        // is 4 or 2.
        EXPECT_EQ(3, texture->CountDataMipmaps());
        if (IsCompressedTextureFormat(c.number))
        {
            // The picture has one colour, so which texel is read does not matter. The tolerance of
            // 4.5 steps covers the rounding of the coarsest format: in the five bits of DXT1, red
            // 200 becomes 24 of 31, which is read back as about 197.
            const ColorRGBAf texel = texture->GetPixel(0, 2, 1);
            EXPECT_NEAR(200.0f / 255.0f, texel.r, 4.5f / 255.0f);
            EXPECT_NEAR(100.0f / 255.0f, texel.g, 4.5f / 255.0f);
            EXPECT_NEAR(50.0f / 255.0f, texel.b, 4.5f / 255.0f);
        }
        else if (c.number == kTexFormatRFloat || c.number == kTexFormatRHalf)
        {
            ImageReference image;
            ASSERT_TRUE(texture->GetImageReferenceInternal(&image, 0, 0));
            // Steps over three pixels to the last column of the bottom row: 12 bytes for RFloat
            // and 6 for RHalf. The stored value is compared directly, without passing through
            // GetPixel.
            const uint8_t* lastColumn = image.GetRowPtr(0) + 3 * BytesPerPixelForFormat(c.number);
            float red = 0.0f;
            if (c.number == kTexFormatRFloat)
                std::memcpy(&red, lastColumn, 4);
            else
            {
                Half half;
                std::memcpy(&half, lastColumn, 2);
                red = HalfToFloat(half);
            }
            // Half of one 8-bit step: close enough to tell 120 from 119 or 121, while leaving room
            // for the rounding of the half format.
            EXPECT_NEAR(120.0f / 255.0f, red, 0.5f / 255.0f);
        }
        else
        {
            // The arguments are the level, the column and the row. These two texels are the ones
            // whose red and green differ from zero on one axis only, so swapped axes or a flipped
            // picture would show.
            EXPECT_NEAR(120.0f / 255.0f, texture->GetPixel(0, 3, 0).r, 0.5f / 255.0f);
            EXPECT_NEAR(100.0f / 255.0f, texture->GetPixel(0, 0, 1).g, 0.5f / 255.0f);
        }
    }
}

namespace
{
// A 4 x 4 PNG of one colour.
std::string FlatPicture(uint8_t r, uint8_t g, uint8_t b)
{
    // Sixteen opaque pixels fill the 4 x 4 picture, whose rows are again 16 bytes long.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(EncodeImageToPNG(ImageReference(4, 4, 16, kTexFormatRGBA32, pixels.data()), bytes));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
} // namespace

// Six faces make a cubemap, each face its own colour (face n: red 40 x n); three slices make a
// volume texture, slice n green 100 x n.
TEST_F(TextureResourcesTest, FacesMakeCubemapsAndSlicesMakeVolumeTextures)
{
    // Collects the file names as the content of two JSON arrays; the brackets are added where the
    // description is put together.
    std::string faces, slices;
    for (int n = 0; n < 6; ++n)
    {
        const std::string name = "face" + std::to_string(n) + ".png";
        // The highest values are 40 x 5 = 200 here and 100 x 2 = 200 for the slices, so both fit
        // into a byte without wrapping.
        TemporaryFolder::WriteFile(m_Source / name, FlatPicture(uint8_t(40 * n), 0, 0));
        faces += std::string(n ? ", " : "") + "\"" + name + "\"";
    }
    for (int n = 0; n < 3; ++n)
    {
        const std::string name = "slice" + std::to_string(n) + ".png";
        TemporaryFolder::WriteFile(m_Source / name, FlatPicture(0, uint8_t(100 * n), 0));
        slices += std::string(n ? ", " : "") + "\"" + name + "\"";
    }
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(DescriptionWithTextures(R"([{"path": "Sky", "faces": [)" + faces +
                                             R"(], "mipmaps": true}, {"path": "Fog", "slices": [)" + slices + "]}]"),
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    ResourceManager* resources = LoadResourceManager();
    ASSERT_NE(nullptr, resources);
    // Returns the common base class so that one lookup serves the cubemap and the volume texture;
    // each caller casts to the class it expects. As in LoadTexture, anything but a single entry
    // gives null.
    const auto load = [&](const char* path) -> Object* {
        const ResourceManager::range entries = resources->GetPathRange(path);
        return std::distance(entries.first, entries.second) == 1 ? PPtrToObject(entries.first->second.GetInstanceID())
                                                                 : nullptr;
    };
    Cubemap* sky = dynamic_pptr_cast<Cubemap>(load("sky"));
    ASSERT_NE(nullptr, sky);
    EXPECT_EQ(kTexDimCube, sky->GetDimension());
    EXPECT_EQ(4, sky->GetDataWidth());
    // The faces are 4 x 4, which makes levels of 4, 2 and 1.
    EXPECT_EQ(3, sky->CountDataMipmaps());
    // Each face has its own red, so a pair of exchanged faces would be noticed, which a check of
    // one face could not do.
    for (int face = 0; face < 6; ++face)
        EXPECT_NEAR(40.0f * float(face) / 255.0f, sky->GetPixel(face, 1, 2).r, 0.5f / 255.0f) << "face " << face;

    Texture3D* fog = dynamic_pptr_cast<Texture3D>(load("fog"));
    ASSERT_NE(nullptr, fog);
    EXPECT_EQ(4, fog->GetDataWidth());
    EXPECT_EQ(3, fog->GetDepth());
    // Room for all slices at once: 4 x 4 texels in each of 3 slices, 48 in total.
    std::vector<ColorRGBAf> texels(4 * 4 * 3);
    ASSERT_TRUE(fog->GetPixels(texels.data(), 0));
    // A slice takes 16 texels, and 5 more lead to column 1 of row 1 within it. Slice 2 is thus
    // read at index 37 and must have green 200.
    for (int slice = 0; slice < 3; ++slice)
        EXPECT_NEAR(100.0f * float(slice) / 255.0f, texels[size_t(slice * 16 + 5)].g, 0.5f / 255.0f) << slice;

    // Faults name the texture, the field and the entry.
    TemporaryFolder::WriteFile(m_Source / "wide.png", EncodedPicture(true));
    // Rows about the fields themselves expect the texture's number alone, while the last four but
    // one and later rows that depend on the named files expect the path 'A' as well.
    const struct
    {
        const char* textures;
        const char* expected;
    } faults[] = {
        {R"([{"path": "A", "faces": ["face0.png"]}])",
         "texture #1: field 'faces' must be an array of six PNG or JPEG files (+x, -x, +y, -y, +z, -z)"},
        {R"([{"path": "A", "file": "face0.png", "slices": ["face0.png"]}])",
         "texture #1: needs one of 'file' (a 2D texture), 'faces' (a cubemap) and 'slices' (a volume texture)"},
        {R"([{"path": "A", "slices": ["face0.png"], "mipmaps": true}])",
         "texture #1: field 'mipmaps' must be false for a volume texture ('slices')"},
        {R"([{"path": "A", "slices": ["face0.png"], "format": "DXT1"}])",
         "texture #1: field 'format' must be \"RGBA32\", \"ARGB32\", \"RGB24\" or \"Alpha8\" for a volume texture"},
        {R"([{"path": "A", "format": "ASTC_RGBA_8x8", )"
         R"("faces": ["face0.png", "face0.png", "face0.png", "face0.png", "face0.png", "face0.png"]}])",
         "texture #1: field 'format' must not be an ASTC format for a cubemap ('faces')"},
        {R"([{"path": "A", "slices": ["face0.png", "wide.png"]}])",
         "texture #1 ('A'): field 'slices' entry #2 names 'wide.png', which is 4 x 2 pixels where entry #1 is 4 x 4"},
        {R"([{"path": "A", "faces": ["wide.png", "wide.png", "wide.png", "wide.png", "wide.png", "wide.png"]}])",
         "texture #1 ('A'): field 'faces' entry #1 names 'wide.png', which is 4 x 2 pixels; a cubemap's faces are "
         "square, a power of two on a side"},
        {R"([{"path": "A", "slices": ["face0.png", "none.png"]}])",
         "texture #1 ('A'): field 'slices' entry #2 names 'none.png', which is not a file"},
    };
    for (const auto& fault : faults)
    {
        // A new description for each row keeps the textures of one row out of the next.
        GameDescription wrong;
        EXPECT_FALSE(Read(DescriptionWithTextures(fault.textures), wrong, error)) << fault.textures;
        EXPECT_NE(std::string::npos, error.find(fault.expected)) << error;
    }
}

TEST_F(TextureResourcesTest, WrongTexturesAreRefusedWithTheirPlaceAndField)
{
    TemporaryFolder::WriteFile(m_Source / "tiles.png", EncodedPicture(true));
    // Half of the file keeps the signature at the start, so it is still recognised as a PNG and
    // fails only while being decoded. The text file has no such signature and gets a different
    // message.
    std::string broken = EncodedPicture(true);
    broken.resize(broken.size() / 2);
    TemporaryFolder::WriteFile(m_Source / "broken.png", broken);
    TemporaryFolder::WriteFile(m_Source / "notes.txt", "notes");
    struct Case
    {
        const char* what;
        std::string textures;
        std::string expected; // a part of the message
    };
    // Two rows depend on paths being compared without regard to letter case: 'notes' meets the
    // text asset 'Notes', and 'a' meets the texture 'A'. The aniso value of 17 is the first one
    // above the range.
    const Case cases[] = {
        {"not an array", R"({"file": "tiles.png"})", "field 'textures' must be an array of textures"},
        {"unknown key", R"([{"file": "tiles.png", "path": "A", "fromat": "RGB24"}])",
         "texture #1: unknown field 'fromat' (did you mean 'format'?)"},
        {"format", R"([{"file": "tiles.png", "path": "A", "format": "RGBA3"}])",
         "texture #1: field 'format' must be one of \"RGBA32\", \"ARGB32\", \"RGB24\", \"Alpha8\", \"DXT1\", "
         "\"DXT5\", \"ETC2_RGB\", \"RHalf\", \"RGBAHalf\", \"RFloat\", \"RGBAFloat\", \"ASTC_RGB_4x4\", "
         "\"ASTC_RGB_5x5\", \"ASTC_RGB_6x6\", \"ASTC_RGB_8x8\", \"ASTC_RGB_10x10\", \"ASTC_RGB_12x12\", "
         "\"ASTC_RGBA_4x4\", \"ASTC_RGBA_5x5\", \"ASTC_RGBA_6x6\", \"ASTC_RGBA_8x8\", \"ASTC_RGBA_10x10\", "
         "\"ASTC_RGBA_12x12\" (did you mean 'RGBA32'?)"},
        {"colour space", R"([{"file": "tiles.png", "path": "A", "colorSpace": "Linear"}])",
         "texture #1: field 'colorSpace' must be one of \"sRGB\", \"linear\" (did you mean 'linear'?)"},
        {"filter", R"([{"file": "tiles.png", "path": "A", "filter": 1}])", "texture #1: field 'filter' must be one of"},
        {"aniso", R"([{"file": "tiles.png", "path": "A", "aniso": 17}])",
         "texture #1: field 'aniso' must be an integer from 0 to 16"},
        {"path of a text asset", R"([{"file": "tiles.png", "path": "notes"}])",
         "texture #1: field 'path' names 'notes', which a text asset has already"},
        {"path twice", R"([{"file": "tiles.png", "path": "A"}, {"file": "tiles.png", "path": "a"}])",
         "texture #2: field 'path' names 'a', which another texture has already"},
        {"missing file", R"([{"file": "none.png", "path": "A"}])",
         "texture #1 ('A'): field 'file' names 'none.png', which is not a file"},
        {"not an image", R"([{"file": "notes.txt", "path": "A"}])",
         "texture #1 ('A'): field 'file' names 'notes.txt', which is neither a PNG nor a JPEG file"},
        // The codec's reason joins the builder's line; nothing else is printed.
        {"cut short", R"([{"file": "broken.png", "path": "A"}])",
         "texture #1 ('A'): field 'file' names 'broken.png', which cannot be decoded as a PNG file ("},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        std::string error;
        // Must be set up before the read so that it catches whatever the codecs print. It is made
        // anew for each row, so output from one row is not counted against another.
        ConsoleCapture console;
        EXPECT_FALSE(
            Read(DescriptionWithTextures(c.textures, R"([{"file": "notes.txt", "path": "Notes"}])"), game, error))
            << c.what;
        // The reason for a failure belongs in the error string alone, so the console has to stay
        // empty even when a decoder fails.
        EXPECT_EQ("", console.Text()) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.expected)) << c.what << ": " << error;
        // The name of the description file is checked apart from the rest, because the expected
        // texts begin after it.
        EXPECT_NE(std::string::npos, error.find("game.json")) << c.what << ": " << error;
    }
}

namespace
{
// The text asset is part of every description made here, so a test must write "notes.txt" before
// reading one. It provides the taken path for one of the refusals and the extra entry in the
// container.
std::string DescriptionWithRenderTextures(const std::string& renderTextures)
{
    return R"({"companyName": "Studio", "productName": "Game", "textAssets": [{"file": "notes.txt", "path": "Notes"}],
        "renderTextures": )" +
           renderTextures + R"(, "scenes": [{"name": "Main", "objects": []}]})";
}
} // namespace

TEST_F(TextureResourcesTest, RenderTexturesAreStoredWithTheirSettingsAfterTheOtherResources)
{
    TemporaryFolder::WriteFile(m_Source / "notes.txt", "notes");
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(DescriptionWithRenderTextures(R"([
        {"path": "Targets/Mirror", "width": 512, "height": 128, "format": "Half4", "depth": 16, "antiAliasing": 4,
         "mipmaps": true, "sRGB": true, "filter": "trilinear", "wrap": "repeat"},
        {"path": "Targets/Plain"},
        {"path": "Targets/Sky", "width": 64, "height": 64, "dimension": "cube"},
        {"path": "Targets/Fog", "width": 32, "height": 16, "dimension": "3D", "volumeDepth": 8}])"),
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    ResourceManager* resources = LoadResourceManager();
    ASSERT_NE(nullptr, resources);
    // Four render textures and the text asset 'Notes'.
    EXPECT_EQ(5u, resources->GetContainer().size());

    // The same lookup as LoadTexture but for render textures: a path that does not lead to exactly
    // one entry gives null.
    const auto load = [&](const char* path) {
        const ResourceManager::range entries = resources->GetPathRange(path);
        return std::distance(entries.first, entries.second) == 1
                   ? dynamic_pptr_cast<RenderTexture>(PPtrToObject(entries.first->second.GetInstanceID()))
                   : nullptr;
    };
    RenderTexture* mirror = load("targets/mirror");
    ASSERT_NE(nullptr, mirror);
    EXPECT_STREQ("Mirror", mirror->GetName());
    EXPECT_EQ(512, mirror->GetWidth());
    EXPECT_EQ(128, mirror->GetHeight());
    EXPECT_EQ(kRTFormatHalf4, mirror->GetColorFormat());
    EXPECT_EQ(kDepthFormat16, mirror->GetDepthFormat());
    EXPECT_EQ(4, mirror->GetAntiAliasing());
    EXPECT_TRUE(mirror->GetMipMap());
    EXPECT_TRUE(mirror->GetSRGBReadWrite()) << "stored as written; the player drops it outside linear rendering";
    // The number 2 is the filter 'trilinear', and 0 on the next line is the wrap mode 'repeat'.
    EXPECT_EQ(2, mirror->GetFilterMode());
    EXPECT_EQ(0, mirror->GetWrapMode());
    // Loading brings back the settings only; the surface to draw into does not exist until the
    // render texture is created.
    EXPECT_FALSE(mirror->IsCreated());

    // This entry gives nothing but a path, so the checks that follow fix the defaults: 256 pixels
    // wide, a colour format of four 8-bit channels, 24 bits of depth, no multisampling, no sRGB
    // and the wrap mode 1, clamp.
    RenderTexture* plain = load("targets/plain");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(256, plain->GetWidth());
    EXPECT_EQ(kRTFormatUNorm8x4, plain->GetColorFormat());
    EXPECT_EQ(kDepthFormat24, plain->GetDepthFormat());
    EXPECT_EQ(1, plain->GetAntiAliasing());
    EXPECT_FALSE(plain->GetSRGBReadWrite());
    EXPECT_EQ(1, plain->GetWrapMode());
    EXPECT_EQ(kTexDim2D, plain->GetDimension());
    EXPECT_EQ(1, plain->GetVolumeDepth());

    RenderTexture* sky = load("targets/sky");
    ASSERT_NE(nullptr, sky);
    // A cube needs equal sides that are a power of two, which 64 x 64 meets; the refusals in the
    // next test cover the sizes that do not.
    EXPECT_EQ(kTexDimCube, sky->GetDimension());
    EXPECT_EQ(64, sky->GetHeight());
    RenderTexture* fog = load("targets/fog");
    ASSERT_NE(nullptr, fog);
    EXPECT_EQ(kTexDim3D, fog->GetDimension());
    // The number of slices, 8, differs from the width of 32 and the height of 16, so values stored
    // in the wrong field would be noticed.
    EXPECT_EQ(8, fog->GetVolumeDepth());
    EXPECT_EQ(16, fog->GetHeight());

    ExpectEngineLayouts("resources.assets", {ClassID(RenderTexture)});
}

TEST_F(TextureResourcesTest, WrongRenderTexturesAreRefusedWithTheirPlaceAndField)
{
    TemporaryFolder::WriteFile(m_Source / "notes.txt", "notes");
    struct Case
    {
        const char* what;
        std::string renderTextures;
        std::string expected; // a part of the message
    };
    // Each row breaks one rule and keeps the others. A size of 64 x 32 is a power of two on both
    // sides but not square, while 48 x 48 is square but not a power of two. A 'volumeDepth' of 4
    // is within its range and is refused only because the dimension is 2D by default.
    const Case cases[] = {
        {"not an array", R"({"path": "A"})", "field 'renderTextures' must be an array of render textures"},
        {"unknown key", R"([{"path": "A", "widht": 4}])",
         "render texture #1: unknown field 'widht' (did you mean 'width'?)"},
        {"no path", R"([{"width": 4}])", "render texture #1: field 'path'"},
        {"width", R"([{"path": "A", "width": 0}])",
         "render texture #1: field 'width' must be an integer from 1 to 8192"},
        {"height", R"([{"path": "A", "height": 9000}])",
         "render texture #1: field 'height' must be an integer from 1 to 8192"},
        {"format", R"([{"path": "A", "format": "Half8"}])", "render texture #1: field 'format' must be one of"},
        {"depth", R"([{"path": "A", "depth": 32}])",
         "render texture #1: field 'depth' must be 0, 16 or 24 (bits of the depth buffer)"},
        {"anti-aliasing", R"([{"path": "A", "antiAliasing": 3}])",
         "render texture #1: field 'antiAliasing' must be 1, 2, 4 or 8"},
        {"dimension", R"([{"path": "A", "dimension": "2d"}])", "render texture #1: field 'dimension' must be one of"},
        {"cube not square", R"([{"path": "A", "width": 64, "height": 32, "dimension": "cube"}])",
         "render texture #1: field 'dimension' 'cube' needs a square size of a power of two"},
        {"cube not a power of two", R"([{"path": "A", "width": 48, "height": 48, "dimension": "cube"}])",
         "render texture #1: field 'dimension' 'cube' needs a square size of a power of two"},
        {"slices of a 2D texture", R"([{"path": "A", "volumeDepth": 4}])",
         "render texture #1: field 'volumeDepth' is only for render textures of dimension '3D'"},
        {"no slices", R"([{"path": "A", "dimension": "3D", "volumeDepth": 0}])",
         "render texture #1: field 'volumeDepth' must be an integer from 1 to 2048"},
        {"path of a text asset", R"([{"path": "notes"}])",
         "render texture #1: field 'path' names 'notes', which a text asset has already"},
        {"path twice", R"([{"path": "A"}, {"path": "a"}])",
         "render texture #2: field 'path' names 'a', which another render texture has already"},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(DescriptionWithRenderTextures(c.renderTextures), game, error)) << c.what;
        // The text may stand anywhere in the error, since the name of the description file comes
        // before it.
        EXPECT_NE(std::string::npos, error.find(c.expected)) << c.what << ": " << error;
        EXPECT_NE(std::string::npos, error.find("game.json")) << c.what << ": " << error;
    }
}
