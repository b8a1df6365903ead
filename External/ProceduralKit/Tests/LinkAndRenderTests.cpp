/*
 * Checks the way from a package to finished pixels. A package is written to bytes, pushed to a
 * Linker, given built outputs and linked; a Handle made from the linked bytes then renders it.
 * Session does this whole run for the runtime tests and is also the user pointer of its own
 * callbacks, so allocations, completions and image requests end up in its fields. The linker tests
 * drive Linker directly and look at its return codes, at the linked package read back, or at what
 * a handle lists. Expected pixels are worked out by hand from the fixture's inputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include "External/ProceduralKit/OutputEncoding.h"
#include "External/ProceduralKit/ProceduralLinker.h"
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "External/ProceduralKit/Tests/KitFixtures.h"

using namespace ProceduralKitTests;

namespace
{
// One call of the collision callback. The defaulted comparison goes member by member, so a whole
// recorded list can be compared with an expected one, order included.
struct Collision
{
    int kind;
    uint32_t previous, renamed;
    bool operator==(const Collision&) const = default;
};

// The user pointer must be the vector of Collision that was given to SetCollisionCallback; each
// call appends to it.
void RecordCollision(void* user, int kind, uint32_t previous, uint32_t renamed)
{
    static_cast<std::vector<Collision>*>(user)->push_back({kind, previous, renamed});
}

// A runtime with a counting allocator and a record of the completed outputs.
struct Session
{
    // Own copy of the linked bytes, because the linker that handed them out is local to the
    // constructor and gone when it returns.
    std::vector<uint8_t> linked;
    Handle* handle = nullptr;
    // Goes up in Allocate and down in Release, so zero means that each block taken through the
    // callbacks has been given back.
    int liveBlocks = 0;
    std::vector<uint32_t> completed;
    std::vector<uint8_t> image; // handed to image inputs when not empty
    int imageWidth = 0;

    // Static, so the session is reached through user, which the constructor sets to this.
    static void* Allocate(void* user, size_t size, size_t)
    {
        return ++static_cast<Session*>(user)->liveBlocks, std::malloc(size);
    }
    static void Release(void* user, void* p)
    {
        --static_cast<Session*>(user)->liveBlocks;
        std::free(p);
    }
    static void Completed(void* user, Handle*, uint32_t index)
    {
        static_cast<Session*>(user)->completed.push_back(index);
    }
    // Describes the image in place: d->data points into the vector, which must not be resized
    // while a render uses it. The height follows from four bytes per pixel, so 8 bytes at width 2
    // give height 1. Set imageWidth before rendering, since the height is divided by it.
    static void Image(void* user, Handle*, uint32_t, ImageDescriptor* d)
    {
        auto* s = static_cast<Session*>(user);
        d->data = s->image.data();
        d->width = uint16_t(s->imageWidth);
        d->height = uint16_t(s->image.size() / 4 / size_t(s->imageWidth));
    }

    // Writes, pushes and links the package, then creates the handle. Failures are EXPECTs with the
    // linker's or the runtime's own message, because a constructor cannot use the ASSERT macros.
    explicit Session(const Package& package, std::vector<BuiltOutput> built)
    {
        Linker linker;
        std::vector<uint8_t> bytes = WritePackage(package);
        EXPECT_EQ(linker.PushAssembly(bytes.data(), bytes.size()), 0) << linker.LastError();
        // Taken by reference because CreateOutput writes the UID it chose into b.uid. That is only
        // this constructor's copy of the list, so tests ask FirstBuiltUid for the UID instead.
        for (BuiltOutput& b : built)
            EXPECT_EQ(linker.CreateOutput(b.uid, b.format, b.mipCount, 2, b.channels), 0) << linker.LastError();
        const uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(linker.Link(data, size), 0) << linker.LastError();
        linked.assign(data, data + size);
        Callbacks callbacks{&Allocate, &Release, &Completed, &Image, this};
        std::string error;
        handle = Handle::Create(callbacks, linked.data(), linked.size(), error);
        EXPECT_NE(handle, nullptr) << error;
    }
    // The body runs before the members are destroyed, so callbacks made while the handle is
    // deleted still find a live session.
    ~Session() { delete handle; }

    // Renders one output and returns a copy of its pixels, all mip levels in a row. The steps
    // depend on each other: the output is pushed, the work started and flushed, and only then is
    // the result fetched.
    std::vector<uint8_t> Render(uint32_t uid, OutputResult* info = nullptr)
    {
        // Forgets earlier renders, so completed holds the indices of this one alone.
        completed.clear();
        EXPECT_EQ(handle->PushOutputs(kPushOutputUids, &uid, 1), 0);
        EXPECT_EQ(handle->Start(0), 0);
        handle->Flush();
        OutputResult result;
        EXPECT_EQ(handle->GetOutput(kPushOutputUids, uid, result), 0);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(result.data),
                                   static_cast<uint8_t*>(result.data) +
                                       ChainSize(result.pixelFormat, result.width, result.height, result.mipCount));
        // The result belongs to the caller and came from Allocate, so it goes back through
        // Release, which keeps liveBlocks balanced. It must follow the copy above. Callers may use
        // the sizes and format in info afterwards, but not its data pointer.
        Release(this, result.data);
        if (info)
            *info = result;
        return bytes;
    }
};

uint32_t FirstBuiltUid(const Session& s)
{
    OutputDescription d;
    s.handle->GetOutputDescription(0, d);
    return d.uid;
}

// Pushing the same bytes twice makes all five UIDs collide. The first push reports nothing; the
// second must rename its inputs and outputs and carry the new UIDs into its nodes.
TEST(ProceduralLinker, ReportsAndRenamesTheUidsOfASecondPushOfTheSamePackage)
{
    std::vector<Collision> collisions;
    Linker linker;
    linker.SetCollisionCallback(&RecordCollision, &collisions);
    std::vector<uint8_t> bytes = WritePackage(TwoOutputPackage());
    ASSERT_EQ(linker.PushAssembly(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(collisions.empty());
    ASSERT_EQ(linker.PushAssembly(bytes.data(), bytes.size()), 0);
    // New UIDs start above the highest UID held (101), inputs first, then outputs.
    std::vector<Collision> expected = {{kCollisionInput, 1, 102},
                                       {kCollisionInput, 2, 103},
                                       {kCollisionInput, 3, 104},
                                       {kCollisionOutput, 100, 105},
                                       {kCollisionOutput, 101, 106}};
    EXPECT_EQ(collisions, expected);

    uint32_t built = 0;
    ASSERT_EQ(linker.CreateOutput(built, kFormatRGBA8, 1, 2, Straight(105)), 0);
    // A UID of 0 asks the linker to choose one, and 106 was the last it gave out.
    EXPECT_EQ(built, 107u);
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(linker.Link(data, size), 0);
    Package linked;
    std::string error;
    ASSERT_TRUE(ReadPackage(data, size, linked, error)) << error;
    // The second copy's constant node reads the renamed colour input.
    EXPECT_EQ(linked.nodes[2].bindings[0].inputUid, 104u);
    EXPECT_EQ(linked.outputs[2].node, 2);
}

// Each call has one thing wrong, so the code it returns can only stand for that. Format 7 is
// paired with the existing output 100, for example, and the unknown output 55 with a format that
// is accepted elsewhere.
TEST(ProceduralLinker, RefusesWhatItCannotBuild)
{
    Linker linker;
    uint32_t uid = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(linker.Link(data, size), kLinkerNothingToLink);
    uint8_t junk[3] = {1, 2, 3};
    EXPECT_EQ(linker.PushAssembly(junk, 3), kLinkerBadPackage);
    std::vector<uint8_t> bytes = WritePackage(TwoOutputPackage());
    ASSERT_EQ(linker.PushAssembly(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(linker.CreateOutput(uid, 7, 1, 2, Straight(100)), kLinkerBadArgument);
    EXPECT_EQ(linker.CreateOutput(uid, 0, 1, 2, Straight(55)), kLinkerUnknownUid);
    EXPECT_EQ(linker.SelectOutputs(kSelectOutput, 12345), kLinkerUnknownUid);
    int32_t values[4] = {};
    EXPECT_EQ(linker.SetConstantInput(999, values), kLinkerUnknownUid);
}

// Two outputs are built and the seed input, UID 2, is fixed to 42. The linked package must then
// show one output and two inputs.
TEST(ProceduralLinker, KeepsOnlyTheSelectedOutputsAndHidesFixedInputs)
{
    Linker linker;
    std::vector<uint8_t> bytes = WritePackage(TwoOutputPackage());
    ASSERT_EQ(linker.PushAssembly(bytes.data(), bytes.size()), 0);
    uint32_t a = 0, b = 0;
    ASSERT_EQ(linker.CreateOutput(a, kFormatRGBA8, 1, 2, Straight(100)), 0);
    ASSERT_EQ(linker.CreateOutput(b, kFormatRGBA8, 1, 2, Straight(101)), 0);
    int32_t seed[4] = {42, 0, 0, 0};
    ASSERT_EQ(linker.SetConstantInput(2, seed), 0);
    // Clearing comes first, so that selecting b leaves b alone and not both outputs.
    ASSERT_EQ(linker.SelectOutputs(kSelectClear, 0), 0);
    ASSERT_EQ(linker.SelectOutputs(kSelectOutput, b), 0);
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(linker.Link(data, size), 0);
    Callbacks callbacks{&Session::Allocate, &Session::Release, nullptr, nullptr, nullptr};
    // Serves only as the user object behind Allocate and Release, which cast user to a Session.
    // The handle is deleted at the end of the test, before this object goes out of scope.
    Session counter(TwoOutputPackage(), {});
    callbacks.user = &counter;
    std::string error;
    Handle* handle = Handle::Create(callbacks, data, size, error);
    ASSERT_NE(handle, nullptr) << error;
    ASSERT_EQ(handle->OutputCount(), 1u);
    OutputDescription output;
    handle->GetOutputDescription(0, output);
    EXPECT_EQ(output.uid, b);
    ASSERT_EQ(handle->InputCount(), 2u);
    InputDescription input;
    // With the seed hidden the remaining inputs close up: "$outputsize" is index 0 and "tint"
    // moves from 2 to 1, which leaves index 2 out of range.
    handle->GetInputDescription(1, input);
    EXPECT_EQ(input.name, "tint");
    EXPECT_EQ(handle->GetInputDescription(2, input), kRuntimeBadIndex);
    delete handle;
}

// Renders with the declared input values first, then with pushed ones, on the same handle.
TEST(ProceduralRuntime, RendersRGBAOutputsFromPushedInputs)
{
    Session s(TwoOutputPackage(), {{0, kFormatRGBA8, 1, Straight(100)}});
    uint32_t uid = FirstBuiltUid(s);
    OutputResult info;
    std::vector<uint8_t> pixels = s.Render(uid, &info);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(s.completed, std::vector<uint32_t>{0});
    // 4 x 2 pixels of four bytes each.
    ASSERT_EQ(pixels.size(), 32u);
    // The tint is 1, 0.5, 0, 1; the half becomes 127.5 and rounds up to 128.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 128, 0, 255}));

    float green[4] = {0, 1, 0, 0.2f};
    // PushInput takes the input's index, not its UID: 2 is the tint, whose UID is 3.
    ASSERT_EQ(s.handle->PushInput(0, 2, kInputFloat4, green), 0);
    // Sizes are exponents of two, so 0 and 0 ask for 2^0 x 2^0, a single pixel.
    int32_t size[4] = {0, 0, 0, 0};
    ASSERT_EQ(s.handle->PushInput(0, 0, kInputInt2, size), 0);
    pixels = s.Render(uid, &info);
    EXPECT_EQ(info.width, 1);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 255, 0, 51}));
    EXPECT_EQ(s.liveBlocks, 0);
}

TEST(ProceduralRuntime, ChecksWhatIsPushed)
{
    Session s(TwoOutputPackage(), {{0, kFormatRGBA8, 1, Straight(100)}});
    float v[4] = {};
    EXPECT_EQ(s.handle->PushInput(0, 7, kInputFloat4, v), kRuntimeBadIndex);
    EXPECT_EQ(s.handle->PushInput(0, 2, kInputFloat1, v), kRuntimeBadType);
    // With the hint flag a null value is accepted.
    EXPECT_EQ(s.handle->PushInput(kPushHint, 2, kInputFloat4, nullptr), 0);
    uint32_t unknown = 5;
    EXPECT_EQ(s.handle->PushOutputs(kPushOutputUids, &unknown, 1), kRuntimeUnknownOutput);
    OutputResult result;
    // Nothing has been rendered yet, so even the UID of an existing output has no result to fetch.
    EXPECT_EQ(s.handle->GetOutput(kPushOutputUids, FirstBuiltUid(s), result), kRuntimeUnknownOutput);
    std::string error;
    uint8_t junk[8] = {};
    EXPECT_EQ(Handle::Create(Callbacks{&Session::Allocate, &Session::Release}, junk, 8, error), nullptr);
    EXPECT_EQ(error, "Procedural package refused: not a procedural package");
}

TEST(ProceduralRuntime, AppliesTheChannelDescriptor)
{
    // Red from the ramp's red, green from the colour's green inverted, blue zero through the
    // inverted alpha of the colour, alpha from the ramp's red: levels applied.
    ChannelDescriptor d;
    // A slot is output UID, channel, then the values that 0 and 1 are mapped to. The pair 1, 0
    // inverts: alpha 1 becomes 0.
    d.slots = {ChannelSource{101, 0, 0, 1}, ChannelSource{100, 1, 1, 0}, ChannelSource{100, 3, 1, 0},
               ChannelSource{101, 0, 0, 1}};
    d.levels = 1;
    Session s(TwoOutputPackage(), {{0, kFormatRGBA8, 1, d}});
    std::vector<uint8_t> pixels = s.Render(FirstBuiltUid(s));
    // Pixel 1 of the first row: ramp 0.375 -> 96; colour green 0.5 inverted -> 128; alpha 1 -> 0.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4, pixels.begin() + 8), (std::vector<uint8_t>{96, 128, 0, 96}));
}

TEST(ProceduralRuntime, BuildsTheMipChainAndCompressedLevels)
{
    Package package = TwoOutputPackage();
    package.inputs[0].value = {3, 3, 0, 0}; // 8 x 8
    // A mip count of 0 asks for the full chain, here 8, 4, 2 and 1 pixels wide.
    Session rgba(package, {{0, kFormatRGBA8, 0, Straight(101)}});
    OutputResult info;
    std::vector<uint8_t> chain = rgba.Render(FirstBuiltUid(rgba), &info);
    EXPECT_EQ(info.mipCount, 4);
    ASSERT_EQ(chain.size(), size_t(8 * 8 + 4 * 4 + 2 * 2 + 1) * 4);
    // Level 1 pixel 0 is the box of level 0's pixels 0 and 1 of rows 0 and 1:
    // (0.0625 -> 16, 0.1875 -> 48) gives (16 + 48 + 16 + 48 + 2) / 4 = 32.
    EXPECT_EQ(chain[8 * 8 * 4], 32);

    Session dxt5(package, {{0, kFormatDXT5, 2, Straight(101)}});
    std::vector<uint8_t> blocks = dxt5.Render(FirstBuiltUid(dxt5), &info);
    // Blocks cover 4 x 4 pixels and take 16 bytes in DXT5: four for the 8 x 8 level and one for
    // the 4 x 4 level, 80 bytes in all.
    EXPECT_EQ(blocks.size(), size_t(4 * 16 + 1 * 16));
    EXPECT_EQ(info.pixelFormat, kFormatDXT5);
    Session dxt1(package, {{0, kFormatDXT1, 1, Straight(100)}});
    blocks = dxt1.Render(FirstBuiltUid(dxt1));
    ASSERT_EQ(blocks.size(), 4u * 8u);
    // A solid colour gives four equal blocks.
    for (size_t i = 8; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i], blocks[i % 8]);
}

TEST(ProceduralRuntime, AsksForImageInputsWhileRendering)
{
    Package package;
    package.inputs = {MakeInput(1, kInputInt2, "$outputsize", {1, 0, 0, 0}), MakeInput(4, kInputImage, "albedo")};
    Node show = MakeNode(NodeKind::ImageInput);
    // Names the image input by its UID, not by its place in the input list.
    show.imageInputUid = 4;
    package.nodes = {show};
    package.outputs = {{10, 0, "shown"}};
    Session s(package, {{0, kFormatRGBA8, 1, Straight(10)}});
    // Set after the session is built, which is early enough because the callback reads it during
    // Render. Two RGBA pixels match the 2 x 1 output, so the bytes must come through unchanged.
    s.image = {1, 2, 3, 4, 5, 6, 7, 8};
    s.imageWidth = 2;
    EXPECT_EQ(s.Render(FirstBuiltUid(s)), s.image);
}

// Two separate sessions render a graph of two noises, a blend and a normal map, so equal bytes
// cannot come from a result kept inside one handle. Compression and the full mip chain are
// compared along with it.
TEST(ProceduralRuntime, GivesTheSameBytesEveryTime)
{
    Package package = TwoOutputPackage();
    package.inputs[0].value = {5, 5, 0, 0};
    package.nodes.push_back(MakeNode(NodeKind::PerlinNoise, {4, 1}));
    package.nodes.push_back(MakeNode(NodeKind::CellularNoise, {3, 2}));
    package.nodes.push_back(MakeNode(NodeKind::Blend, {5, 0.7f}, {2, 3, kNoSource, kNoSource}));
    package.nodes.push_back(MakeNode(NodeKind::HeightToNormal, {2}, {4, kNoSource, kNoSource, kNoSource}));
    package.outputs.push_back({102, 5, "normal"});
    Session a(package, {{0, kFormatDXT1, 0, Straight(102)}});
    Session b(package, {{0, kFormatDXT1, 0, Straight(102)}});
    EXPECT_EQ(a.Render(FirstBuiltUid(a)), b.Render(FirstBuiltUid(b)));
}
} // namespace
