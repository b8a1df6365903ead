// The stored forms of the shape, colour, size, rotation, velocity, force, external-force,
// velocity-limit and texture-sheet modules: each
// record written in both byte orders reads back with its values and its byte count.
#include <gtest/gtest.h>
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/ForceModules.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/UVModule.h"
#include "Runtime/Particles/VelocityModule.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

using namespace Particles;

namespace
{
// A flat two-key curve of the scalar in the mode: 4 + (4 + 2 × 16 + 8) × 2 + 4 bytes.
constexpr size_t kCurveBytes = 4 + 2 * (4 + 2 * 16 + 8) + 4;
// Two gradients, two colours and the padded mode: 148 bytes. A curve takes 4 + 2 × 44 + 4 = 96
// bytes. These sizes hold only for curves with two keys each, so a test that adds keys must not
// use kCurveBytes.
constexpr size_t kGradientBytes = 68 * 2 + 4 + 4 + 4;

// Reads into a fresh module, so a value that differs from its default can only have come from the
// bytes. The byte count catches a field that both the writer and the reader leave out, which a
// comparison of values alone might miss. The module must be enabled on entry, since the flag is
// checked after reading.
template<class Module> Module RoundTrip(Module& module, bool swap, size_t expectedBytes)
{
    Module read;
    const dynamic_array<uint8_t> bytes =
        swap ? TransferTest::WriteValue<true>(module) : TransferTest::WriteValue<false>(module);
    EXPECT_EQ(bytes.size(), expectedBytes) << Module::GetTypeString();
    if (swap)
        TransferTest::ReadValue<true>(bytes, read);
    else
        TransferTest::ReadValue<false>(bytes, read);
    EXPECT_TRUE(read.enabled) << Module::GetTypeString();
    return read;
}

TEST(ModuleStoredForms, RoundTripInBothByteOrders)
{
    for (bool swap : {false, true})
    {
        ColorModule color;
        color.enabled = true;
        color.gradient.maxColor = ColorRGBA32(9, 8, 7, 6);
        // The enabled flag is one byte padded to four, hence the 4 at the start of each expected
        // size; here the total is 4 + 148 = 152.
        EXPECT_EQ(RoundTrip(color, swap, 4 + kGradientBytes).gradient.maxColor, ColorRGBA32(9, 8, 7, 6));

        ColorBySpeedModule colorBySpeed;
        colorBySpeed.enabled = true;
        colorBySpeed.range = Vector2f(2, 7);
        // The speed range adds two floats, 8 bytes, after the gradient.
        EXPECT_EQ(RoundTrip(colorBySpeed, swap, 4 + kGradientBytes + 8).range, Vector2f(2, 7));

        SizeModule size;
        size.enabled = true;
        // Changes both the mode and the scalar, so neither can pass by keeping its default.
        size.curve.SetState(kMinMaxRandomConstants);
        size.curve.SetScalar(3.0f);
        const SizeModule sizeRead = RoundTrip(size, swap, 4 + kCurveBytes);
        EXPECT_EQ(sizeRead.curve.scalar, 3.0f);
        EXPECT_EQ(sizeRead.curve.minMaxState, kMinMaxRandomConstants);

        SizeBySpeedModule sizeBySpeed;
        sizeBySpeed.enabled = true;
        // A negative lower end shows that the range is stored as given and is not clamped at zero.
        sizeBySpeed.range = Vector2f(-1, 1);
        EXPECT_EQ(RoundTrip(sizeBySpeed, swap, 4 + kCurveBytes + 8).range, Vector2f(-1, 1));

        RotationModule rotation;
        rotation.enabled = true;
        rotation.curve.SetScalar(-2.0f);
        EXPECT_EQ(RoundTrip(rotation, swap, 4 + kCurveBytes).curve.scalar, -2.0f);

        RotationBySpeedModule rotationBySpeed;
        rotationBySpeed.enabled = true;
        rotationBySpeed.range = Vector2f(3, 4);
        EXPECT_EQ(RoundTrip(rotationBySpeed, swap, 4 + kCurveBytes + 8).range, Vector2f(3, 4));

        VelocityModule velocity;
        velocity.enabled = true;
        // z is the last of the three curves. If an earlier curve were read with the wrong length,
        // this value and the flag after it would come out wrong.
        velocity.z.SetScalar(5.0f);
        velocity.inWorldSpace = true;
        const VelocityModule velocityRead = RoundTrip(velocity, swap, 4 + 3 * kCurveBytes + 4);
        EXPECT_EQ(velocityRead.z.scalar, 5.0f);
        EXPECT_TRUE(velocityRead.inWorldSpace);

        ForceModule force;
        force.enabled = true;
        force.y.SetScalar(-9.81f);
        force.randomizePerFrame = true;
        // The two flags at the end share one group of four bytes, so the size is 4 + 3 × 96 + 4 =
        // 296, the same as for the velocity module with its single flag.
        const ForceModule forceRead = RoundTrip(force, swap, 4 + 3 * kCurveBytes + 4);
        EXPECT_EQ(forceRead.y.scalar, -9.81f);
        EXPECT_TRUE(forceRead.randomizePerFrame);
        // Only one of the neighbouring flags is set. Checking that the other is still false shows
        // that they are not read in swapped order.
        EXPECT_FALSE(forceRead.inWorldSpace);

        ExternalForcesModule external;
        external.enabled = true;
        external.multiplier = 2.5f;
        EXPECT_EQ(RoundTrip(external, swap, 4 + 4).multiplier, 2.5f);

        ClampVelocityModule clamp;
        clamp.enabled = true;
        clamp.magnitude.SetScalar(7.0f);
        clamp.separateAxis = true;
        clamp.dampen = 0.25f;
        // Four curves, namely three axes and the magnitude, then two flags sharing four bytes,
        // then the dampen float: 4 + 384 + 4 + 4 = 396 bytes.
        const ClampVelocityModule clampRead = RoundTrip(clamp, swap, 4 + 4 * kCurveBytes + 4 + 4);
        EXPECT_EQ(clampRead.magnitude.scalar, 7.0f);
        EXPECT_TRUE(clampRead.separateAxis);
        EXPECT_FALSE(clampRead.inWorldSpace);
        EXPECT_EQ(clampRead.dampen, 0.25f);

        // enabled is not set here, unlike for the other modules, so the check in RoundTrip also
        // requires that a shape module is enabled by default.
        ShapeModule shape;
        shape.type = kShapeCircle;
        shape.radius = 3.0f;
        shape.arc = 90.0f;
        shape.boxZ = 4.0f;
        shape.placementMode = kPlacementEdge;
        shape.randomDirection = true;
        // After the enabled flag come the type, seven floats, the placement mode, the 12-byte mesh
        // reference and the padded direction flag: 4 + 4 + 28 + 4 + 12 + 4 = 56 bytes.
        const ShapeModule shapeRead = RoundTrip(shape, swap, 4 + 4 + 7 * 4 + 4 + 12 + 4);
        EXPECT_EQ(shapeRead.type, kShapeCircle);
        EXPECT_EQ(shapeRead.radius, 3.0f);
        EXPECT_EQ(shapeRead.arc, 90.0f);
        EXPECT_EQ(shapeRead.boxZ, 4.0f);
        EXPECT_EQ(shapeRead.placementMode, kPlacementEdge);
        EXPECT_TRUE(shapeRead.randomDirection);

        UVModule sheet;
        sheet.enabled = true;
        sheet.tilesX = 3;
        sheet.tilesY = 5;
        sheet.animationType = kSheetOneRow;
        sheet.rowIndex = 4;
        sheet.cycles = 2.0f;
        sheet.randomRow = false;
        // The five 4-byte fields are the two tile counts, the animation type, the row index and
        // the cycles; with the curve and the two padded flags that makes 4 + 96 + 20 + 4 = 124
        // bytes.
        const UVModule sheetRead = RoundTrip(sheet, swap, 4 + kCurveBytes + 5 * 4 + 4);
        EXPECT_EQ(sheetRead.tilesX, 3);
        EXPECT_EQ(sheetRead.tilesY, 5);
        EXPECT_EQ(sheetRead.animationType, kSheetOneRow);
        EXPECT_EQ(sheetRead.rowIndex, 4);
        EXPECT_EQ(sheetRead.cycles, 2.0f);
        EXPECT_FALSE(sheetRead.randomRow);
    }
}
} // namespace

namespace
{
// The shape module as data of its first version stored it: the same fields, version 1.
struct ShapeModuleVersion1
{
    bool enabled = true;
    int32_t type = kShapeCone;
    // The angle 30 is checked after reading, to show that the other fields come through the
    // upgrade unchanged.
    float radius = 2.0f, angle = 30.0f, length = 5.0f, boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f, arc = 360.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> mesh;
    bool randomDirection = false;

    // Gives the name of the current module, so the stored type matches the one that later reads
    // it.
    static const char* GetTypeString() { return "ShapeModule"; }
    // The order of these calls is the layout of the stored bytes. The names matter too, because
    // SafeBinaryRead matches fields through the type tree; renaming one here would make the reader
    // miss it.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, where the current module's Transfer can find that
        // the data is old.
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        // A bool takes one byte; without the padding the type would start at offset 1 and not 4.
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(arc, "arc");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }
};

// Runs old data through the whole path: ProxyTransfer describes the old layout in a type tree,
// StreamedBinaryWrite produces the bytes, and SafeBinaryRead uses the tree to read them into the
// current ShapeModule. The sphere case guards against an upgrade that sets the flag for every
// shape.
TEST(ModuleStoredForms, ConesOfTheFirstShapeVersionEmitInRandomDirections)
{
    // Only a cone of version 1 is upgraded; other shapes keep their stored flag.
    const struct
    {
        int32_t type;
        bool stored, expected;
    } cases[] = {{kShapeCone, false, true}, {kShapeCone, true, true}, {kShapeSphere, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        ShapeModuleVersion1 old;
        old.type = c.type;
        old.randomDirection = c.stored;
        TypeTree tree;
        // Only builds the description; the values are written by the separate pass below. Both
        // passes run the same Transfer, which keeps the tree and the bytes in step.
        ProxyTransfer describe(tree, kNoTransferInstructionFlags, &old, sizeof(old));
        describe.Transfer(old, "Base");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ArrayCacheWriter writer(bytes);
        StreamedBinaryWrite<false> write;
        write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
        write.Transfer(old, "Base");
        // The writer is cached, so the bytes and their size are complete only after this call. It
        // must come before bytes.size() is passed to the reader.
        write.GetCachedWriter().FinishWriting();
        ArrayCacheReader reader(bytes);
        SafeBinaryRead read;
        // The tree of the old layout, not that of the current module, tells the reader what the
        // bytes contain.
        read.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
            .BeginReading(&reader, 0, bytes.size());
        ShapeModule shape;
        read.Transfer(shape, "Base");
        read.GetCachedReader().EndReading();
        EXPECT_EQ(c.type, shape.type);
        EXPECT_EQ(30.0f, shape.angle);
        EXPECT_EQ(c.expected, shape.randomDirection);
    }
}
} // namespace
