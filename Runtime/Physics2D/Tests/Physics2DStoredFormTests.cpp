// The stored forms of the 2D physics settings, 2D physics materials, 2D rigid bodies, colliders,
// constant forces, joints and effectors: defaults, field order and flags, data files of both byte orders, clamping
// of loaded values, the settings' older name of the callbacks switch and the older name of the
// box's and circle's offset.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using namespace Physics2DTests;

namespace
{
// One stored field, copied out of a type tree. The strings own their text, so a node stays valid
// after the tree it came from is gone.
struct FieldNode
{
    std::string name, type;
    int metaFlags;
};

// Builds the object's type tree and collects the root's direct children in stored order. Nested
// members are not visited, so a motor or a polygon counts as a single field here.
template<class T> std::vector<FieldNode> StoredFields(T& object)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    std::vector<FieldNode> fields;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        fields.push_back({field.Name(), field.Type(), static_cast<int>(field->m_MetaFlag)});
    return fields;
}

// Writes the objects to a data file of the byte order and loads them back through the
// persistent manager.
class Physics2DDataFileTest : public PersistentManagerTest
{
protected:
    // The physics classes are registered before the base fixture is set up, so their types are
    // known by the time a test writes or loads an object.
    void SetUp() override
    {
        EnsurePhysics2DClassesRegistered();
        PersistentManagerTest::SetUp();
    }
    // The loaded copies are destroyed while the base fixture is still up, and only then is that
    // fixture taken down.
    void TearDown() override
    {
        for (Object* object : m_Loaded)
            DestroySingleObject(object);
        PersistentManagerTest::TearDown();
    }

    // Writes the objects under path IDs 1, 2, ... and returns the loaded copies in that order.
    std::vector<Object*> WriteAndLoad(std::initializer_list<Object*> objects, SerializedFileEndianess endianess,
                                      const char* name)
    {
        SerializedFileWriter writer;
        // The counter ends one past the last ID used. Two objects get path IDs 1 and 2 and leave
        // it at 3, which is why the lookup below runs while id is less than pathID.
        int64_t pathID = 1;
        for (Object* object : objects)
            writer.AddObject(*object, pathID++);
        // EXPECT is used instead of ASSERT because a fatal googletest assertion returns without a
        // value, which a function returning a vector cannot do.
        EXPECT_TRUE(writer.WriteToFile(At(name), 14, endianess));
        std::vector<int> ids;
        {
            // The lock covers the ID lookups alone. It is released at the end of this block,
            // before the pointers below are resolved.
            PersistentManagerAutoLock lock(Manager());
            for (int64_t id = 1; id < pathID; ++id)
                ids.push_back(Manager().GetInstanceIDFromPathAndFileID(KavriStr(name), id));
        }
        std::vector<Object*> loaded;
        for (int id : ids)
        {
            // Turning the PPtr into a plain pointer resolves the instance ID, and this is the step
            // that brings the object in from the file.
            Object* object = PPtr<Object>(id);
            EXPECT_NE(object, nullptr);
            loaded.push_back(object);
            m_Loaded.push_back(object);
        }
        return loaded;
    }

    // Holds the copies from each WriteAndLoad call of the test, so a loop over both byte orders
    // leaves both sets here for TearDown to destroy.
    std::vector<Object*> m_Loaded;
};

// The byte orders to try. The name serves both as the trace label and as the data file's name, so
// the second round neither overwrites the first file nor finds the first round's objects under the
// same path.
const struct ByteOrder
{
    SerializedFileEndianess endianess;
    const char* file;
} kByteOrders[] = {{kLittleEndian, "little"}, {kBigEndian, "big"}};

// Settings as an older version stored them: the callbacks switch under its first name.
struct StoredOldSettings
{
    Vector2f gravity{0, -2};
    bool deleteStopsCallbacks = true;
    // The old layout answers with the current class's name, as its data would, so it can be read
    // into a Physics2DSettings.
    static const char* GetTypeString() { return "Physics2DSettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        // The stored value is true while the switch defaults to false, so a reader that ignores
        // this older name is noticed.
        transfer.Transfer(deleteStopsCallbacks, "m_DeleteStopsCallbacks");
    }
};
// A box or circle as version 1 stored it: the offset under the name "m_Center".
template<const char* TypeName> struct StoredOlderCollider
{
    Vector2f center{0.25f, -2};
    // The type name comes from the template argument, so one layout stands for both the old box
    // and the old circle.
    static const char* GetTypeString() { return TypeName; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(center, "m_Center");
    }
};
// A polygon collider as older versions stored it: its paths under the name "m_Poly".
struct StoredOlderPolygon
{
    // Holds the paths in the same Polygon2D type the current collider uses; the older form differs
    // in the field's name.
    Polygon2D poly;
    static const char* GetTypeString() { return "PolygonCollider2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(poly, "m_Poly"); }
};
// A slider as version 1 stored it: the angle measured from the y axis.
struct StoredOlderSlider
{
    float angle = 0;
    static const char* GetTypeString() { return "SliderJoint2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    // The name and type are the same as those of the current field, so a reader cannot tell the
    // older meaning from the field itself. The stored version has to decide whether the angle is
    // converted.
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(angle, "m_Angle"); }
};
// A wheel whose suspension version 1 stored the axis as a vector.
struct StoredOlderSuspension
{
    float dampingRatio = 0.5f, frequency = 3;
    // The older form keeps a direction vector where the current suspension has an angle in
    // degrees. The default (0, 1) points along y, which is 90 degrees.
    Vector2f axis{0, 1};
    static const char* GetTypeString() { return "JointSuspension2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(dampingRatio, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
        // Damping ratio and frequency have names of their own that the upgrade carries over; this
        // vector has to be turned into m_Angle.
        transfer.Transfer(axis, "m_LocalAxis");
    }
};
struct StoredOlderWheel
{
    // The older part is nested inside the wheel, so the upgrade has to happen when the suspension
    // is read as a field, not at the root of the object.
    StoredOlderSuspension suspension;
    static const char* GetTypeString() { return "WheelJoint2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(suspension, "m_Suspension");
    }
};
// These are named arrays with static storage because a string literal cannot be a template
// argument of type const char*.
constexpr char kBoxName[] = "BoxCollider2D";
constexpr char kCircleName[] = "CircleCollider2D";
} // namespace

// Gravity, the callbacks switch and one layer pair are first moved off their defaults, so each of
// them shows whether Reset really restores it. The remaining checks pin down default values that
// other tests rely on.
TEST(Physics2DSettingsObject, ResetGivesTheDefaultsAndEveryLayerCollides)
{
    Scoped<Physics2DSettings> settings;
    settings->SetGravity(Vector2f(3, 4));
    settings->SetChangeStopsCallbacks(true);
    settings->IgnoreLayerCollision(2, 7, true);
    settings->Reset();
    EXPECT_FLOAT_EQ(settings->GetGravity().x, 0);
    EXPECT_FLOAT_EQ(settings->GetGravity().y, -9.81f);
    EXPECT_TRUE(settings->GetRaycastsHitTriggers());
    EXPECT_TRUE(settings->GetRaycastsStartInColliders());
    EXPECT_FALSE(settings->GetChangeStopsCallbacks());
    EXPECT_EQ(settings->GetSolverSettings().velocityIterations, 8);
    // A set bit means the two layers collide, so 32 words of ones is a matrix that ignores
    // nothing, including the pair (2, 7) ignored above.
    EXPECT_EQ(settings->GetLayerMatrix().GetWords(), std::vector<uint32_t>(32, 0xFFFFFFFFu));
}

// Pins the stored layout by name and position. The test that damages stored bytes patches fixed
// offsets, so moving, adding or resizing a field ahead of those means changing its offsets too.
TEST(Physics2DSettingsObject, StoredFieldsKeepTheirOrderTypesAndFlags)
{
    Scoped<Physics2DSettings> settings;
    const std::vector<FieldNode> fields = StoredFields(*settings);
    const char* const names[] = {"m_Gravity",
                                 "m_DefaultMaterial",
                                 "m_VelocityIterations",
                                 "m_PositionIterations",
                                 "m_VelocityThreshold",
                                 "m_MaxLinearCorrection",
                                 "m_MaxAngularCorrection",
                                 "m_MaxTranslationSpeed",
                                 "m_MaxRotationSpeed",
                                 "m_MinPenetrationForPenalty",
                                 "m_BaumgarteScale",
                                 "m_BaumgarteTimeOfImpactScale",
                                 "m_TimeToSleep",
                                 "m_LinearSleepTolerance",
                                 "m_AngularSleepTolerance",
                                 "m_RaycastsHitTriggers",
                                 "m_RaycastsStartInColliders",
                                 "m_ChangeStopsCallbacks",
                                 "m_LayerCollisionMatrix"};
    // This must stop the test on a mismatch, because the loop below indexes names by the number of
    // fields found.
    ASSERT_EQ(fields.size(), std::size(names));
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].name, names[i]) << i;
    // The types are sampled by index: 0 is the gravity, 1 the default material, 2 an iteration
    // count, 4 the velocity threshold, 15 the first switch and 18 the matrix.
    EXPECT_EQ(fields[0].type, "Vector2f");
    EXPECT_EQ(fields[1].type, "PPtr<PhysicsMaterial2D>");
    EXPECT_EQ(fields[2].type, "int");
    EXPECT_EQ(fields[4].type, "float");
    EXPECT_EQ(fields[15].type, "bool");
    EXPECT_EQ(fields[18].type, "vector");
    // The matrix follows the three switches at a 4-byte boundary.
    EXPECT_TRUE(fields[17].metaFlags & kMetaAlignAfter);
    EXPECT_TRUE(fields[18].metaFlags & 1);
}

TEST_F(Physics2DDataFileTest, SettingsAndMaterialsComeBackFromDataFilesOfBothByteOrders)
{
    Scoped<Physics2DSettings> source;
    Scoped<PhysicsMaterial2D> material;
    material->SetName("Ice");
    material->SetFriction(0.05f);
    material->SetBounciness(0.75f);
    source->SetGravity(Vector2f(1.5f, -3.0f));
    // The default material is a reference by instance ID. The material is therefore written to the
    // same file below, so that the reference has a stored object to point to.
    source->SetDefaultMaterial(PPtr<PhysicsMaterial2D>(material->GetInstanceID()));
    // The values set here lie within their clamped ranges, so what is read back can be compared
    // with what was given. The velocity threshold is left alone and must come back as its default,
    // 1.
    Physics2D::Physics2DSolverSettings solver;
    solver.velocityIterations = 12;
    solver.positionIterations = 5;
    solver.maxAngularCorrection = 9;
    solver.minPenetrationForPenalty = 0.05f;
    solver.angularSleepTolerance = 3;
    source->SetSolverSettings(solver);
    source->SetRaycastsHitTriggers(false);
    source->SetChangeStopsCallbacks(true);
    source->IgnoreLayerCollision(3, 5, true);
    // This pair touches the outermost bits, bit 31 of word 0 and bit 0 of word 31, which a matrix
    // read in the wrong byte order would misplace.
    source->IgnoreLayerCollision(31, 0, true);

    for (const ByteOrder& order : kByteOrders)
    {
        SCOPED_TRACE(order.file);
        // The list order decides the path IDs and the result order: the settings are loaded[0] and
        // the material loaded[1].
        const std::vector<Object*> loaded = WriteAndLoad({&*source, &*material}, order.endianess, order.file);
        auto* settings = dynamic_cast<Physics2DSettings*>(loaded[0]);
        auto* loadedMaterial = dynamic_cast<PhysicsMaterial2D*>(loaded[1]);
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(loadedMaterial, nullptr);
        EXPECT_FLOAT_EQ(settings->GetGravity().x, 1.5f);
        EXPECT_FLOAT_EQ(settings->GetGravity().y, -3.0f);
        // The reference must lead to the loaded copy of the material. Comparing with the source's
        // instance ID would be wrong, as the copy is a separate object with its own ID.
        EXPECT_EQ(settings->GetDefaultMaterial().GetInstanceID(), loadedMaterial->GetInstanceID());
        const Physics2D::Physics2DSolverSettings& stored = settings->GetSolverSettings();
        EXPECT_EQ(stored.velocityIterations, 12);
        EXPECT_EQ(stored.positionIterations, 5);
        EXPECT_FLOAT_EQ(stored.velocityThreshold, 1.0f);
        EXPECT_FLOAT_EQ(stored.maxAngularCorrection, 9.0f);
        EXPECT_FLOAT_EQ(stored.minPenetrationForPenalty, 0.05f);
        EXPECT_FLOAT_EQ(stored.angularSleepTolerance, 3.0f);
        EXPECT_FALSE(settings->GetRaycastsHitTriggers());
        EXPECT_TRUE(settings->GetRaycastsStartInColliders());
        EXPECT_TRUE(settings->GetChangeStopsCallbacks());
        EXPECT_EQ(settings->GetLayerMatrix().GetWords(), source->GetLayerMatrix().GetWords());
        EXPECT_STREQ(loadedMaterial->GetName(), "Ice");
        EXPECT_FLOAT_EQ(loadedMaterial->GetFriction(), 0.05f);
        EXPECT_FLOAT_EQ(loadedMaterial->GetBounciness(), 0.75f);
    }
}

// Writes valid default settings, overwrites chosen bytes, reads them into another object and lets
// CheckConsistency repair it. Patching the bytes is what gets bad values past the setters.
TEST(Physics2DSettingsObject, LoadedValuesAreKeptInRangeAndShortMatricesCompleted)
{
    Scoped<Physics2DSettings> source;
    Physics2D::Physics2DSolverSettings solver;
    source->SetSolverSettings(solver);
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source);
    // Damage the stored iteration counts and penetration (fields 3, 4 and 10, after the gravity
    // and the 12-byte pointer) as a hostile file would, and cut the matrix to two words.
    auto put = [&](size_t offset, const void* value) { memcpy(bytes.data() + offset, value, 4); };
    // The offsets follow from the layout: gravity takes 8 bytes and the pointer 12, so the
    // iteration counts are at 20 and 24 and the velocity threshold at 28. Four more floats fill 32
    // to 47, which puts the minimum penetration at 48.
    const int32_t negative = -7;
    const float tooLarge = 50, notANumber = NAN;
    put(20, &negative);
    put(24, &negative);
    put(28, &notANumber);
    put(48, &tooLarge);
    // The matrix ends the data as a 4-byte count followed by 32 words of 4 bytes, so its count
    // sits 132 bytes before the end.
    const size_t matrixAt = bytes.size() - 4 - 32 * 4;
    // The new count is 2. Word 0 becomes ~0x6, with bits 1 and 2 cleared, so layer 0 ignores
    // layers 1 and 2; word 1 keeps its stored ones.
    const uint32_t two = 2, ignoreOneAndTwo = ~0x6u;
    put(matrixAt, &two);
    put(matrixAt + 4, &ignoreOneAndTwo);
    // Cuts the data after the count and two words. The count and the length have to agree, or the
    // reader would look for words that are gone.
    bytes.resize(matrixAt + 4 + 2 * 4);

    Scoped<Physics2DSettings> copy;
    TransferTest::ReadValue<false>(bytes, *copy);
    // The read brings in the raw values; the checks below look at the settings after this repair,
    // so it has to come between the two.
    copy->CheckConsistency();
    const Physics2D::Physics2DSolverSettings& loaded = copy->GetSolverSettings();
    // Each bad value goes to the nearest bound: -7 iterations become 1 and a penetration of 50
    // becomes 1. NaN has no nearest bound and takes the lower one, 0.0001.
    EXPECT_EQ(loaded.velocityIterations, 1);
    EXPECT_EQ(loaded.positionIterations, 1);
    EXPECT_FLOAT_EQ(loaded.velocityThreshold, 0.0001f);
    EXPECT_FLOAT_EQ(loaded.minPenetrationForPenalty, 1);
    ASSERT_EQ(copy->GetLayerMatrix().GetWords().size(), 32u);
    // Words 0 and 1 disagree about this pair, since word 1 still has bit 0 set. The pair must be
    // reported as ignored.
    EXPECT_TRUE(copy->GetIgnoreLayerCollision(0, 1));
    EXPECT_TRUE(copy->GetIgnoreLayerCollision(2, 0)); // mirrored
    // Neither layer has a stored word, so completing the matrix must leave the pair colliding.
    EXPECT_FALSE(copy->GetIgnoreLayerCollision(30, 31));
}

// The old form is read through its own type tree, which matches fields by name. True and -2 differ
// from the defaults false and -9.81, so both checks prove that the values came from the stored
// data.
TEST(Physics2DSettingsObject, OlderSettingsKeepTheirCallbacksSwitchUnderItsFirstName)
{
    StoredOldSettings stored;
    Scoped<Physics2DSettings> settings;
    TransferTest::ReadStoredThroughTypeTree(stored, *settings);
    EXPECT_TRUE(settings->GetChangeStopsCallbacks());
    EXPECT_FLOAT_EQ(settings->GetGravity().y, -2);
}

TEST(PhysicsMaterial2DObject, ValuesAreKeptWithinTheirRange)
{
    Scoped<PhysicsMaterial2D> material;
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0);
    struct Case
    {
        float given, stored;
    };
    // Friction and bounciness share the range 0 to 100000, so one table serves both setters. NaN
    // becomes 0, infinity the upper bound, and 0.25 passes unchanged.
    const Case cases[] = {{-1, 0}, {200000, 100000}, {NAN, 0}, {INFINITY, 100000}, {0.25f, 0.25f}};
    for (const Case& c : cases)
    {
        material->SetFriction(c.given);
        material->SetBounciness(c.given);
        EXPECT_FLOAT_EQ(material->GetFriction(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(material->GetBounciness(), c.stored) << c.given;
    }
}

TEST(PhysicsMaterial2DObject, StoredFieldsKeepTheirFlagsAndLoadedValuesAreClamped)
{
    Scoped<PhysicsMaterial2D> source;
    const std::vector<FieldNode> fields = StoredFields(*source);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1].name, "friction");
    EXPECT_EQ(fields[2].name, "bounciness");
    EXPECT_TRUE(fields[1].metaFlags & kMetaStoredHint);
    EXPECT_TRUE(fields[2].metaFlags & kMetaStoredHint);

    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source);
    const float negative = -3, huge = 1e9f;
    // Friction and bounciness are the last two floats of the material, so they sit 8 and 4 bytes
    // before the end whatever the length of the name stored ahead of them.
    memcpy(bytes.data() + bytes.size() - 8, &negative, 4);
    memcpy(bytes.data() + bytes.size() - 4, &huge, 4);
    Scoped<PhysicsMaterial2D> damaged;
    TransferTest::ReadValue<false>(bytes, *damaged);
    // The range the setters keep must also hold after loading: -3 becomes 0 and 1e9 becomes
    // 100000.
    damaged->CheckConsistency();
    EXPECT_FLOAT_EQ(damaged->GetFriction(), 0);
    EXPECT_FLOAT_EQ(damaged->GetBounciness(), 100000);
}

TEST(Rigidbody2DObject, StoredFieldsKeepTheirOrderAndTypesAndEndAligned)
{
    Scoped<Rigidbody2D> body;
    const std::vector<FieldNode> fields = StoredFields(*body);
    // The pointer and four floats take 28 bytes and the five one-byte fields run to 33. The align
    // flag on the last one pads the body to 36, so whatever follows starts on a 4-byte boundary.
    const FieldNode expected[] = {{"m_GameObject", "PPtr<GameObject>", 0},
                                  {"m_Mass", "float", 0},
                                  {"m_LinearDrag", "float", 0},
                                  {"m_AngularDrag", "float", 0},
                                  {"m_GravityScale", "float", 0},
                                  {"m_FixedAngle", "bool", 0},
                                  {"m_IsKinematic", "bool", 0},
                                  {"m_Interpolate", "UInt8", 0},
                                  {"m_SleepingMode", "UInt8", 0},
                                  {"m_CollisionDetection", "UInt8", kMetaAlignAfter}};
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(fields[i].name, expected[i].name) << i;
        EXPECT_EQ(fields[i].type, expected[i].type) << i;
    }
    EXPECT_TRUE(fields.back().metaFlags & kMetaAlignAfter);
}

TEST(Rigidbody2DObject, ValuesAreKeptWithinTheirRanges)
{
    struct Case
    {
        const char* what;
        void (Rigidbody2D::*set)(float);
        float (Rigidbody2D::*get)() const;
        float given, stored;
    };
    // Mass has a positive lower bound, 0.0001, so zero and NaN both end there, while drag may be
    // 0. Gravity scale is bounded on both sides of zero, so -3 is kept and -2e6 becomes -1e6.
    const Case cases[] = {
        {"mass 0", &Rigidbody2D::SetMass, &Rigidbody2D::GetMass, 0, 0.0001f},
        {"mass NaN", &Rigidbody2D::SetMass, &Rigidbody2D::GetMass, NAN, 0.0001f},
        {"mass 2e6", &Rigidbody2D::SetMass, &Rigidbody2D::GetMass, 2e6f, 1e6f},
        {"drag -1", &Rigidbody2D::SetDrag, &Rigidbody2D::GetDrag, -1, 0},
        {"angular drag inf", &Rigidbody2D::SetAngularDrag, &Rigidbody2D::GetAngularDrag, INFINITY, 1e6f},
        {"gravity scale -2e6", &Rigidbody2D::SetGravityScale, &Rigidbody2D::GetGravityScale, -2e6f, -1e6f},
        {"gravity scale -3", &Rigidbody2D::SetGravityScale, &Rigidbody2D::GetGravityScale, -3, -3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh body for each row keeps one row's value from passing for the next one's result.
        Scoped<Rigidbody2D> body;
        ((*body).*c.set)(c.given);
        EXPECT_FLOAT_EQ(((*body).*c.get)(), c.stored);
    }

    Scoped<Rigidbody2D> body;
    EXPECT_FLOAT_EQ(body->GetMass(), 1);
    EXPECT_FLOAT_EQ(body->GetAngularDrag(), 0.05f);
    EXPECT_EQ(body->GetSleepingMode(), Rigidbody2D::kStartAwake);
    // A mode outside its enumeration falls back to the default instead of being clamped to the
    // nearest value: 200 gives kNoInterpolation, not the last mode.
    const int modes[] = {-1, 3, 200};
    for (int mode : modes)
    {
        body->SetInterpolation(mode);
        body->SetSleepingMode(mode);
        body->SetCollisionDetection(mode);
        EXPECT_EQ(body->GetInterpolation(), Rigidbody2D::kNoInterpolation) << mode;
        EXPECT_EQ(body->GetSleepingMode(), Rigidbody2D::kStartAwake) << mode;
        EXPECT_EQ(body->GetCollisionDetection(), Rigidbody2D::kDiscrete) << mode;
    }
    // The same number is judged by each field's own range. 2 is no collision detection mode and
    // falls back to kDiscrete, but it is a valid interpolation, kExtrapolate.
    body->SetCollisionDetection(2);
    EXPECT_EQ(body->GetCollisionDetection(), Rigidbody2D::kDiscrete);
    body->SetInterpolation(2);
    EXPECT_EQ(body->GetInterpolation(), Rigidbody2D::kExtrapolate);
}

TEST(Rigidbody2DObject, DamagedLoadedValuesAreBroughtIntoRange)
{
    Scoped<Rigidbody2D> source;
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source);
    // After the 12-byte game object pointer: mass, drags, gravity scale, then the five bytes.
    const float negative = -5, notANumber = NAN;
    // Mass is at 12, drag at 16, angular drag at 20 and gravity scale at 24. Angular drag is left
    // intact.
    memcpy(bytes.data() + 12, &negative, 4);
    memcpy(bytes.data() + 16, &notANumber, 4);
    memcpy(bytes.data() + 24, &notANumber, 4);
    // The one-byte fields start at 28 with the fixed angle and kinematic switches, so 30, 31 and
    // 32 are interpolation, sleeping mode and collision detection. 9 is outside each of these
    // enumerations.
    bytes[30] = 9;
    bytes[31] = 9;
    bytes[32] = 9;
    Scoped<Rigidbody2D> copy;
    TransferTest::ReadValue<false>(bytes, *copy);
    // The capture starts after the read and before the check, so the count below covers the
    // messages of CheckConsistency.
    TransferTest::LogCapture log;
    copy->CheckConsistency();
    EXPECT_FLOAT_EQ(copy->GetMass(), 0.0001f);
    EXPECT_FLOAT_EQ(copy->GetDrag(), 0);
    EXPECT_FLOAT_EQ(copy->GetGravityScale(), 1) << "a NaN takes the default";
    // Two warnings are expected, one for each NaN. The negative mass and the three bad modes are
    // corrected without one.
    EXPECT_EQ(2, log.Count("Rigidbody2D '")) << log.Text();
    EXPECT_TRUE(log.Contains("the stored linearDrag (nan) is not a finite number; using 0.")) << log.Text();
    EXPECT_TRUE(log.Contains("the stored gravityScale (nan) is not a finite number; using 1.")) << log.Text();
    EXPECT_EQ(copy->GetInterpolation(), Rigidbody2D::kNoInterpolation);
    EXPECT_EQ(copy->GetSleepingMode(), Rigidbody2D::kStartAwake);
    EXPECT_EQ(copy->GetCollisionDetection(), Rigidbody2D::kDiscrete);
}

// The values are moved off the defaults and stay inside their ranges, so a field that was skipped,
// swapped or read in the wrong byte order would show. The body belongs to no game object, which
// loading has to accept.
TEST_F(Physics2DDataFileTest, RigidBodiesComeBackFromDataFilesOfBothByteOrders)
{
    Scoped<Rigidbody2D> source;
    source->SetMass(2.5f);
    source->SetDrag(0.3f);
    source->SetAngularDrag(0.7f);
    source->SetGravityScale(-0.5f);
    source->SetFixedAngle(true);
    source->SetIsKinematic(true);
    source->SetInterpolation(Rigidbody2D::kExtrapolate);
    source->SetSleepingMode(Rigidbody2D::kStartAsleep);
    source->SetCollisionDetection(Rigidbody2D::kContinuous);
    for (const ByteOrder& order : kByteOrders)
    {
        SCOPED_TRACE(order.file);
        auto* body = dynamic_cast<Rigidbody2D*>(WriteAndLoad({&*source}, order.endianess, order.file)[0]);
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetMass(), 2.5f);
        EXPECT_FLOAT_EQ(body->GetDrag(), 0.3f);
        EXPECT_FLOAT_EQ(body->GetAngularDrag(), 0.7f);
        EXPECT_FLOAT_EQ(body->GetGravityScale(), -0.5f);
        EXPECT_TRUE(body->GetFixedAngle());
        EXPECT_TRUE(body->GetIsKinematic());
        EXPECT_EQ(body->GetInterpolation(), Rigidbody2D::kExtrapolate);
        EXPECT_EQ(body->GetSleepingMode(), Rigidbody2D::kStartAsleep);
        EXPECT_EQ(body->GetCollisionDetection(), Rigidbody2D::kContinuous);
    }
}

// Every collider stores the behaviour's fields, its material, trigger and effector switches
// (aligned after), its offset, then its own; the box and circle declare version 2.
TEST(Collider2DObject, StoredFieldsKeepTheirOrderTypesAndFlags)
{
    // The six fields shared by the four collider kinds, in stored order. A field added to the base
    // class belongs here once, not in each row.
    const std::vector<FieldNode> common = {
        {"m_GameObject", "PPtr<GameObject>", 0},       {"m_Enabled", "UInt8", kMetaAlignAfter},
        {"m_Material", "PPtr<PhysicsMaterial2D>", 0},  {"m_IsTrigger", "bool", 0},
        {"m_UsedByEffector", "bool", kMetaAlignAfter}, {"m_Offset", "Vector2f", 0}};
    Scoped<BoxCollider2D> box;
    Scoped<CircleCollider2D> circle;
    Scoped<EdgeCollider2D> edge;
    Scoped<PolygonCollider2D> polygon;
    // The rows are filled when the table is built, by making a type tree of each collider. Each
    // kind adds exactly one field of its own after the shared ones.
    const struct Case
    {
        const char* what;
        std::vector<FieldNode> fields;
        FieldNode own;
        int version;
    } cases[] = {
        {"box", StoredFields(*box), {"m_Size", "Vector2f", 0}, 2},
        {"circle", StoredFields(*circle), {"m_Radius", "float", 0}, 2},
        {"edge", StoredFields(*edge), {"m_Points", "vector", 0x10}, 1},
        {"polygon", StoredFields(*polygon), {"m_Points", "Polygon2D", 0x10}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.fields.size(), common.size() + 1);
        for (size_t i = 0; i < c.fields.size(); ++i)
        {
            // The first six positions are compared with the shared list and the seventh with the
            // collider's own field.
            const FieldNode& expected = i < common.size() ? common[i] : c.own;
            EXPECT_EQ(c.fields[i].name, expected.name) << i;
            EXPECT_EQ(c.fields[i].type, expected.type) << i;
            // Other flags are masked out before comparing, so a field may carry further flags
            // without failing here.
            EXPECT_EQ(c.fields[i].metaFlags & (kMetaAlignAfter | 0x10), expected.metaFlags) << i;
        }
    }
    TypeTree tree;
    BuildTypeTree(*box, tree);
    EXPECT_EQ(tree.Root()->m_Version, 2);
    TypeTree polygonTree;
    BuildTypeTree(*polygon, polygonTree);
    // The polygon's points are a nested type, which StoredFields does not open, so the tree is
    // searched by hand. If the name is missing the iterator runs out and the assertion after the
    // loop stops the test.
    TypeTreeIterator points = polygonTree.Root().Children();
    while (points && std::string(points.Name()) != "m_Points")
        points = points.Next();
    ASSERT_TRUE(points);
    EXPECT_EQ(std::string(points.Children().Name()), "m_Paths");
    EXPECT_EQ(std::string(points.Children().Type()), "vector");
}

// Older polygons' paths, stored as "m_Poly", are read into the paths.
TEST(Collider2DObject, OlderPolygonsTakeTheirPathsFromTheirFirstName)
{
    StoredOlderPolygon older;
    const Vector2f triangle[] = {{0, 0}, {2, 0}, {0, 3}};
    // Three points differ from the five a new polygon collider holds in its first path, so finding
    // three proves that the old field replaced the default shape.
    older.poly.SetPoints(triangle, 3);
    Scoped<PolygonCollider2D> polygon;
    TransferTest::ReadStoredThroughTypeTree(older, *polygon);
    ASSERT_EQ(polygon->GetPolygon().GetPathCount(), 1u);
    ASSERT_EQ(polygon->GetPolygon().GetPath(0).size(), 3u);
    EXPECT_FLOAT_EQ(polygon->GetPolygon().GetPath(0)[2].y, 3);
}

TEST(Collider2DObject, OlderBoxesAndCirclesTakeTheirOffsetFromTheCenter)
{
    StoredOlderCollider<kBoxName> olderBox;
    Scoped<BoxCollider2D> box;
    TransferTest::ReadStoredThroughTypeTree(olderBox, *box);
    EXPECT_FLOAT_EQ(box->GetOffset().x, 0.25f);
    EXPECT_FLOAT_EQ(box->GetOffset().y, -2);
    StoredOlderCollider<kCircleName> olderCircle;
    // One component that is no number discards the whole offset: (NaN, 1) gives (0, 0), not (0,
    // 1).
    olderCircle.center = Vector2f(NAN, 1);
    Scoped<CircleCollider2D> circle;
    TransferTest::ReadStoredThroughTypeTree(olderCircle, *circle);
    EXPECT_EQ(circle->GetOffset().x, 0) << "a non-finite offset becomes (0, 0)";
    EXPECT_EQ(circle->GetOffset().y, 0);
}

// Loaded sizes and radii are kept in range; a non-finite size becomes (1, 1).
TEST(Collider2DObject, DamagedLoadedShapesAreBroughtIntoRange)
{
    Scoped<BoxCollider2D> box;
    Scoped<CircleCollider2D> circle;
    // A size is repaired per component: (NaN, 2) becomes (1, 2) and (-3, infinity) becomes
    // (0.0001, 1). The first row expects two warnings, for the width and the radius. The last row
    // expects none, as values that are merely out of range are clamped silently.
    const struct Case
    {
        Vector2f size;
        float radius;
        Vector2f storedSize;
        float storedRadius;
        int warnings; // one for each value that is no number, naming the collider and field
    } cases[] = {
        {{NAN, 2}, NAN, {1, 2}, 0.5f, 2},
        {{-3, INFINITY}, -1, {0.0001f, 1}, 0.0001f, 1},
        {{0, 0.5f}, 2e6f, {0.0001f, 0.5f}, 1e6f, 0},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps the counts apart. It spans both shapes, so the box's
        // and the circle's warnings are added together.
        TransferTest::LogCapture log;
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*box);
        // The size is the last 8 bytes of the box, the radius the last 4 of the circle.
        memcpy(bytes.data() + bytes.size() - 8, &c.size, 8);
        // The bytes go back into the collider they came from, so the other fields keep their own
        // valid values and the size is the single thing damaged.
        TransferTest::ReadValue<false>(bytes, *box);
        box->CheckConsistency();
        EXPECT_FLOAT_EQ(box->GetSize().x, c.storedSize.x);
        EXPECT_FLOAT_EQ(box->GetSize().y, c.storedSize.y);
        bytes = TransferTest::WriteValue<false>(*circle);
        memcpy(bytes.data() + bytes.size() - 4, &c.radius, 4);
        TransferTest::ReadValue<false>(bytes, *circle);
        circle->CheckConsistency();
        EXPECT_FLOAT_EQ(circle->GetRadius(), c.storedRadius);
        EXPECT_EQ(c.warnings, log.Count("is not a finite number")) << log.Text();
        // Both texts must occur equally often, which shows that each warning about a value also
        // names its collider.
        EXPECT_EQ(c.warnings, log.Count("Collider2D '")) << log.Text();
    }

    // The offset, the first float after the base fields, that both shapes share.
    circle->SetOffset(Vector2f(0, 1234.5f));
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*circle);
    // 1234.5 is a marker. The helper looks for it in the stored bytes and puts NaN in its place,
    // so this part needs no byte offset for the offset field.
    ASSERT_TRUE(TransferTest::ReplaceStoredFloat(bytes, 1234.5f, NAN));
    TransferTest::ReadValue<false>(bytes, *circle);
    TransferTest::LogCapture log;
    circle->CheckConsistency();
    // Here y is the damaged half and x was already 0. The offset is reset as a whole, and the
    // message still names the component at fault, offset.y.
    EXPECT_EQ(circle->GetOffset(), Vector2f(0, 0));
    EXPECT_TRUE(log.Contains("CircleCollider2D 'CircleCollider2D': the stored offset.y (nan)")) << log.Text();
}

TEST_F(Physics2DDataFileTest, CollidersAndConstantForcesComeBackFromDataFilesOfBothByteOrders)
{
    Scoped<BoxCollider2D> box;
    box->SetIsTrigger(true);
    box->SetUsedByEffector(true);
    box->SetOffset(Vector2f(1, -1));
    box->SetSize(Vector2f(3, 0.5f));
    Scoped<EdgeCollider2D> edge;
    const Vector2f points[] = {{0, 0}, {1, 2}, {3, -4}};
    edge->SetPoints(points, 3);
    Scoped<PolygonCollider2D> polygon;
    // The count is set before SetPath so that index 1 exists. Path 0 keeps the polygon's own
    // default points.
    polygon->SetPathCount(2);
    const Vector2f hole[] = {{-0.5f, 0}, {0, 0.5f}, {0.5f, -0.25f}};
    Polygon2D::Path holePath(kMemPhysics);
    holePath.assign(std::begin(hole), std::end(hole));
    polygon->SetPath(1, holePath);
    Scoped<ConstantForce2D> force;
    force->SetForce(Vector2f(1, 2));
    force->SetRelativeForce(Vector2f(-3, 4));
    force->SetTorque(45);
    for (const ByteOrder& order : kByteOrders)
    {
        SCOPED_TRACE(order.file);
        // The polygon is written last, although it was made before the force, so it comes back as
        // loaded[3]. The casts below must follow this list's order.
        const std::vector<Object*> loaded =
            WriteAndLoad({&*box, &*edge, &*force, &*polygon}, order.endianess, order.file);
        auto* loadedBox = dynamic_cast<BoxCollider2D*>(loaded[0]);
        auto* loadedEdge = dynamic_cast<EdgeCollider2D*>(loaded[1]);
        auto* loadedForce = dynamic_cast<ConstantForce2D*>(loaded[2]);
        ASSERT_TRUE(loadedBox != nullptr && loadedEdge != nullptr && loadedForce != nullptr);
        EXPECT_TRUE(loadedBox->GetIsTrigger());
        EXPECT_TRUE(loadedBox->GetUsedByEffector());
        EXPECT_FLOAT_EQ(loadedBox->GetOffset().y, -1);
        EXPECT_FLOAT_EQ(loadedBox->GetSize().x, 3);
        ASSERT_EQ(loadedEdge->GetPointCount(), 3);
        EXPECT_FLOAT_EQ(loadedEdge->GetPoints()[2].y, -4);
        EXPECT_FLOAT_EQ(loadedForce->GetForce().y, 2);
        EXPECT_FLOAT_EQ(loadedForce->GetRelativeForce().x, -3);
        EXPECT_FLOAT_EQ(loadedForce->GetTorque(), 45);
        auto* loadedPolygon = dynamic_cast<PolygonCollider2D*>(loaded[3]);
        ASSERT_TRUE(loadedPolygon != nullptr);
        ASSERT_EQ(loadedPolygon->GetPolygon().GetPathCount(), 2u);
        // The default path of five points must survive beside the path of three, so paths of
        // different lengths are kept apart in the file.
        EXPECT_EQ(loadedPolygon->GetPolygon().GetPath(0).size(), 5u);
        ASSERT_EQ(loadedPolygon->GetPolygon().GetPath(1).size(), 3u);
        EXPECT_FLOAT_EQ(loadedPolygon->GetPolygon().GetPath(1)[2].y, -0.25f);
    }
}

// The size check also shows that a constant force stores nothing beyond the two behaviour fields
// and its own three. Force and torque are then set to non-zero values, so the zeroes after Reset
// are its doing.
TEST(ConstantForce2DObject, StoredFieldsFollowTheBehavioursAndResetZeroesThem)
{
    Scoped<ConstantForce2D> force;
    const std::vector<FieldNode> fields = StoredFields(*force);
    const char* const names[] = {"m_GameObject", "m_Enabled", "m_Force", "m_RelativeForce", "m_Torque"};
    const char* const types[] = {"PPtr<GameObject>", "UInt8", "Vector2f", "Vector2f", "float"};
    ASSERT_EQ(fields.size(), std::size(names));
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(fields[i].name, names[i]) << i;
        EXPECT_EQ(fields[i].type, types[i]) << i;
    }
    force->SetForce(Vector2f(1, 1));
    force->SetTorque(3);
    force->Reset();
    EXPECT_EQ(force->GetForce().x, 0);
    EXPECT_EQ(force->GetTorque(), 0);
}

// Every joint kind: the behaviour's fields, the collide flag before the connected body, the
// anchors, then the kind's own, with the flags' alignment.
TEST(Joint2DObject, StoredFieldsKeepTheirOrderTypesAndAlignment)
{
    // The six fields that the five joint kinds share. The collide switch is a single byte followed
    // by a pointer, hence its align flag.
    const std::vector<FieldNode> common = {{"m_GameObject", "PPtr<GameObject>", 0},
                                           {"m_Enabled", "UInt8", kMetaAlignAfter},
                                           {"m_CollideConnected", "bool", kMetaAlignAfter},
                                           {"m_ConnectedRigidBody", "PPtr<Rigidbody2D>", 0},
                                           {"m_Anchor", "Vector2f", 0},
                                           {"m_ConnectedAnchor", "Vector2f", 0}};
    Scoped<DistanceJoint2D> distance;
    Scoped<SpringJoint2D> spring;
    Scoped<HingeJoint2D> hinge;
    Scoped<SliderJoint2D> slider;
    Scoped<WheelJoint2D> wheel;
    // Each row lists what its joint adds after the shared fields, and the switches among them
    // carry the align flag because a wider field or the end of the object follows.
    const struct Case
    {
        const char* what;
        std::vector<FieldNode> fields;
        std::vector<FieldNode> own;
    } cases[] = {
        {"distance",
         StoredFields(*distance),
         {{"m_Distance", "float", 0}, {"m_MaxDistanceOnly", "bool", kMetaAlignAfter}}},
        {"spring",
         StoredFields(*spring),
         {{"m_Distance", "float", 0}, {"m_DampingRatio", "float", 0}, {"m_Frequency", "float", 0}}},
        {"hinge",
         StoredFields(*hinge),
         {{"m_UseMotor", "bool", kMetaAlignAfter},
          {"m_Motor", "JointMotor2D", 0},
          {"m_UseLimits", "bool", kMetaAlignAfter},
          {"m_AngleLimits", "JointAngleLimits2D", 0}}},
        {"slider",
         StoredFields(*slider),
         {{"m_Angle", "float", 0},
          {"m_UseMotor", "bool", kMetaAlignAfter},
          {"m_Motor", "JointMotor2D", 0},
          {"m_UseLimits", "bool", kMetaAlignAfter},
          {"m_TranslationLimits", "JointTranslationLimits2D", 0}}},
        {"wheel",
         StoredFields(*wheel),
         {{"m_Suspension", "JointSuspension2D", 0},
          {"m_UseMotor", "bool", kMetaAlignAfter},
          {"m_Motor", "JointMotor2D", 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.fields.size(), common.size() + c.own.size());
        for (size_t i = 0; i < c.fields.size(); ++i)
        {
            // Positions from 6 on belong to the joint's own list, so position 7 of the hinge is
            // own[1], its motor.
            const FieldNode& expected = i < common.size() ? common[i] : c.own[i - common.size()];
            EXPECT_EQ(c.fields[i].name, expected.name) << i;
            EXPECT_EQ(c.fields[i].type, expected.type) << i;
            EXPECT_EQ(c.fields[i].metaFlags & kMetaAlignAfter, expected.metaFlags) << i;
        }
    }
    TypeTree sliderTree;
    BuildTypeTree(*slider, sliderTree);
    // Version 2 is what separates current sliders from those whose angle was measured from the y
    // axis. The field's name and type did not change, so dropping the version would leave old
    // angles unconverted or convert new ones.
    EXPECT_EQ(sliderTree.Root()->m_Version, 2);
    EXPECT_EQ(wheel->GetSuspension().m_Angle, 90) << "the wheel's defaults come with it";
    EXPECT_FLOAT_EQ(wheel->GetSuspension().m_DampingRatio, 0.7f);
    // The defaults of the nested structures are read from joints on which no setter was called, so
    // making the joint has to be enough to fill them in.
    EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, 10000);
    EXPECT_EQ(hinge->GetLimits().m_UpperAngle, 359);
}

// Every effector kind: the behaviour's fields, the collider mask, then the kind's own.
TEST(Effector2DObject, StoredFieldsKeepTheirOrderTypesAndDefaults)
{
    Scoped<AreaEffector2D> area;
    Scoped<PointEffector2D> point;
    Scoped<PlatformEffector2D> platform;
    Scoped<SurfaceEffector2D> surface;
    // Only the names of the own fields are listed here; their types are not compared, apart from
    // the test below of whether the last one is a float.
    const struct Case
    {
        const char* what;
        std::vector<FieldNode> fields;
        std::vector<const char*> own;
    } cases[] = {
        {"area",
         StoredFields(*area),
         {"m_ForceDirection", "m_ForceMagnitude", "m_ForceVariation", "m_Drag", "m_AngularDrag", "m_ForceTarget"}},
        {"point",
         StoredFields(*point),
         {"m_ForceMagnitude", "m_ForceVariation", "m_DistanceScale", "m_Drag", "m_AngularDrag", "m_ForceSource",
          "m_ForceTarget", "m_ForceMode"}},
        {"platform", StoredFields(*platform), {"m_OneWay", "m_SideFriction", "m_SideBounce", "m_SideAngleVariance"}},
        {"surface", StoredFields(*surface), {"m_Speed", "m_SpeedVariation"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The 3 stands for the game object, the enabled switch and the collider mask, which puts
        // the mask at index 2 and an effector's own fields from index 3.
        ASSERT_EQ(c.fields.size(), 3 + c.own.size());
        EXPECT_EQ(c.fields[2].name, "m_ColliderMask");
        EXPECT_EQ(c.fields[2].type, "BitField");
        for (size_t i = 0; i < c.own.size(); ++i)
            EXPECT_EQ(c.fields[3 + i].name, c.own[i]) << i;
        // The last byte-sized field of each kind ends aligned.
        const bool endsWithByte = c.fields.back().type != "float";
        // A float already ends on a 4-byte boundary, so kinds ending with one are left out of this
        // check.
        if (endsWithByte)
            EXPECT_EQ(c.fields.back().metaFlags & kMetaAlignAfter, kMetaAlignAfter);
    }
    // -1 has all bits set, so a new effector's mask leaves out no layer.
    EXPECT_EQ(area->GetColliderMask(), -1);
    EXPECT_EQ(area->GetForceMagnitude(), 10);
    EXPECT_EQ(point->GetForceMagnitude(), -10);
    EXPECT_TRUE(platform->GetOneWay());
    EXPECT_EQ(surface->GetSpeed(), 1);
}

// Joints and effectors written to data files of both byte orders come back; damaged values are
// brought into range by the consistency check after loading.
TEST_F(Physics2DDataFileTest, JointsAndEffectorsComeBackFromDataFilesOfBothByteOrders)
{
    Scoped<HingeJoint2D> hinge;
    JointAngleLimits2D limits;
    // The lower angle is deliberately above the upper one. The limits must be kept as given, not
    // sorted, so -45 is expected as the upper angle after loading.
    limits.m_LowerAngle = 30;
    limits.m_UpperAngle = -45;
    hinge->SetLimits(limits);
    hinge->SetAnchor(Vector2f(1, -2));
    hinge->SetCollideConnected(true);
    Scoped<WheelJoint2D> wheel;
    JointSuspension2D suspension;
    // 30 differs from the default of 90, so a suspension that was not read would be noticed.
    suspension.m_Angle = 30;
    suspension.m_Frequency = 5;
    wheel->SetSuspension(suspension);
    Scoped<PointEffector2D> point;
    point->SetForceMode(PointEffector2D::kPointForceInverseSquared);
    point->SetDistanceScale(2.5f);
    // Reversing the four bytes of 0x00000F0F gives 0x0F0F0000, so a mask read in the wrong byte
    // order cannot pass.
    point->SetColliderMask(0x0F0F);
    Scoped<PlatformEffector2D> platform;
    platform->SetOneWay(false);
    platform->SetSideAngleVariance(12);
    for (const ByteOrder& order : kByteOrders)
    {
        SCOPED_TRACE(order.file);
        // The objects get path IDs 1 to 4 in this order, and the casts below index the result by
        // the same order.
        const std::vector<Object*> loaded =
            WriteAndLoad({&*hinge, &*wheel, &*point, &*platform}, order.endianess, order.file);
        auto* loadedHinge = dynamic_cast<HingeJoint2D*>(loaded[0]);
        auto* loadedWheel = dynamic_cast<WheelJoint2D*>(loaded[1]);
        auto* loadedPoint = dynamic_cast<PointEffector2D*>(loaded[2]);
        auto* loadedPlatform = dynamic_cast<PlatformEffector2D*>(loaded[3]);
        ASSERT_TRUE(loadedHinge != nullptr && loadedWheel != nullptr && loadedPoint != nullptr &&
                    loadedPlatform != nullptr);
        // The test never sets this switch itself; SetLimits is the one call made about limits, and
        // the joint is expected to use them after loading.
        EXPECT_TRUE(loadedHinge->GetUseLimits());
        EXPECT_EQ(loadedHinge->GetLimits().m_UpperAngle, -45);
        EXPECT_EQ(loadedHinge->GetAnchor().y, -2);
        EXPECT_TRUE(loadedHinge->GetCollideConnected());
        EXPECT_EQ(loadedWheel->GetSuspension().m_Angle, 30);
        EXPECT_EQ(loadedWheel->GetSuspension().m_Frequency, 5);
        EXPECT_EQ(loadedPoint->GetForceMode(), PointEffector2D::kPointForceInverseSquared);
        EXPECT_EQ(loadedPoint->GetDistanceScale(), 2.5f);
        EXPECT_EQ(loadedPoint->GetColliderMask(), 0x0F0F);
        EXPECT_FALSE(loadedPlatform->GetOneWay());
        EXPECT_EQ(loadedPlatform->GetSideAngleVariance(), 12);
    }
}

namespace
{
// Values as damaged files give them.
struct StoredDamage
{
    // One bad and one good component, to show that the anchor is replaced as a whole.
    Vector2f anchor{NAN, 1};
    float distance = -4;
    static const char* GetTypeString() { return "DistanceJoint2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(distance, "m_Distance");
    }
};
struct StoredWheelDamage
{
    // Left at its defaults here; the test puts the bad speed and force in before reading, since
    // the reader takes whatever the structure holds at that moment.
    JointMotor2D motor;
    static const char* GetTypeString() { return "WheelJoint2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(motor, "m_Motor"); }
};
struct StoredPointDamage
{
    float scale = 0;
    // Plain bytes instead of the effector's enumerations, so that numbers outside them can be
    // stored.
    uint8_t source = 7, mode = 9;
    static const char* GetTypeString() { return "PointEffector2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scale, "m_DistanceScale");
        transfer.Transfer(source, "m_ForceSource");
        transfer.Transfer(mode, "m_ForceMode");
    }
};
} // namespace

// Each damaged structure is read through its own type tree, so it needs to list just the fields it
// spoils. CheckConsistency then has to bring these into the ranges the setters keep.
TEST(Joint2DObject, DamagedLoadedValuesAreBroughtIntoRange)
{
    Scoped<DistanceJoint2D> distance;
    Scoped<WheelJoint2D> wheel;
    Scoped<PointEffector2D> point;
    Scoped<AreaEffector2D> area;
    // Values as a damaged file gives them, bypassing the setters.
    StoredDamage damage;
    TransferTest::ReadStoredThroughTypeTree(damage, *distance);
    distance->CheckConsistency();
    EXPECT_EQ(distance->GetAnchor().x, 0) << "a non-finite anchor becomes (0, 0)";
    EXPECT_EQ(distance->GetAnchor().y, 0);
    // The distance has a small positive minimum, so the stored -4 becomes 0.005 and not 0.
    EXPECT_FLOAT_EQ(distance->GetDistance(), 0.005f);

    StoredWheelDamage wheelDamage;
    // The motor is a nested structure, so the wheel's check has to reach into it: a speed of
    // 2000000 becomes 1000000 and a force of -1 becomes 0.
    wheelDamage.motor.m_MotorSpeed = 2000000;
    wheelDamage.motor.m_MaximumMotorForce = -1;
    TransferTest::ReadStoredThroughTypeTree(wheelDamage, *wheel);
    wheel->CheckConsistency();
    EXPECT_EQ(wheel->GetMotor().m_MotorSpeed, 1000000) << "loading clamps the wheel's motor too";
    EXPECT_EQ(wheel->GetMotor().m_MaximumMotorForce, 0);

    StoredPointDamage pointDamage;
    TransferTest::ReadStoredThroughTypeTree(pointDamage, *point);
    point->CheckConsistency();
    EXPECT_FLOAT_EQ(point->GetDistanceScale(), 0.0001f);
    // The two bytes are repaired differently: an unknown source, 7, gives 0, while an unknown
    // mode, 9, gives 2.
    EXPECT_EQ(point->GetForceSource(), 0);
    EXPECT_EQ(point->GetForceMode(), 2);
    // The area effector is tested through its setters, not by loading. The direction is clamped
    // and not wrapped: 720 gives 359.9999, where wrapping would give 0.
    area->SetForceDirection(720);
    EXPECT_FLOAT_EQ(area->GetForceDirection(), 359.9999f);
    area->SetDrag(NAN);
    EXPECT_EQ(area->GetDrag(), 0);
    area->SetForceTarget(5);
    EXPECT_EQ(area->GetForceTarget(), 5) << "the selection bytes are stored as given";
}

// Older sliders measured their angle from the y axis; older wheels kept the suspension's axis as
// a vector.
TEST(Joint2DObject, OlderSlidersAndWheelsAreUpgraded)
{
    // The stored angle is 0, which points along the y axis. Measured from the x axis, the same
    // direction is 90.
    StoredOlderSlider olderSlider;
    Scoped<SliderJoint2D> slider;
    TransferTest::ReadStoredThroughTypeTree(olderSlider, *slider);
    EXPECT_EQ(slider->GetAngle(), 90);
    const struct Case
    {
        Vector2f axis;
        float angle;
    } cases[] = {{{0, 1}, 90}, {{1, 0}, 0}, {{-1, -1}, -135}, {{NAN, 0}, 90}};
    for (const Case& c : cases)
    {
        // The older wheel and the current one are both made anew for each row. Otherwise the last
        // row's 90 could be left over from an earlier conversion.
        StoredOlderWheel older;
        older.suspension.axis = c.axis;
        Scoped<WheelJoint2D> wheel;
        TransferTest::ReadStoredThroughTypeTree(older, *wheel);
        // The angle is computed from a vector, so a small tolerance is allowed where an exact
        // comparison could fail on rounding.
        EXPECT_NEAR(wheel->GetSuspension().m_Angle, c.angle, 1e-4f) << c.axis.x << ", " << c.axis.y;
        // The frequency is stored beside the axis under its current name and must come through the
        // upgrade unchanged.
        EXPECT_EQ(wheel->GetSuspension().m_Frequency, 3);
    }
}
