/*
 * Checks how Transform and RectTransform are stored: byte size, field order, type tree, and the
 * values and links that come back. Each test builds its hierarchy through Transforms, writes one
 * object to a byte array with WriteObjectToArray, and reads it into a fresh object.
 * ReadObjectFromArray takes bytes in the current layout, while ReadObjectThroughTree is given the
 * stored TypeTree as well and can therefore handle an older field name. References handed out by
 * Transforms are valid only while that object lives, since its destructor destroys everything it
 * made.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
// Transforms produced for one test; every link is cut before they are destroyed.
class Transforms
{
public:
    Transforms() { ObjectModelTests::EnsureObjectModelInitialized(); }
    // Works in two passes, because a test may leave links that do not agree, such as two parents
    // listing the same child. All links are gone before the first object is destroyed, so no
    // destruction can follow one to an object already freed.
    ~Transforms()
    {
        for (Transform* t : m_Objects)
        {
            t->GetChildrenInternal().clear();
            t->GetParentPtrInternal() = nullptr;
        }
        for (Transform* t : m_Objects)
            DestroySingleObject(t);
    }
    Transforms(const Transforms&) = delete;
    Transforms& operator=(const Transforms&) = delete;

    // T has to be Transform or a class derived from it, since the result is cast from its class ID
    // and kept as a Transform pointer. Ownership stays with this object; callers get a reference
    // only.
    template<class T = Transform> T& Make(Transform* parent = nullptr)
    {
        T* t = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        t->Reset();
        if (parent != nullptr)
            t->SetParentInternal(parent);
        m_Objects.push_back(t);
        return *t;
    }

private:
    std::vector<Transform*> m_Objects;
};

// Reads the object by the layout in stored instead of the current one. The closing check expects
// the reader to end exactly at the size of the array, so a layout that leaves bytes over or runs
// past them fails here.
void ReadObjectThroughTree(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, object.GetMemoryLabel())
        .BeginReading(&reader, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndReading());
}

// Copies the bytes out because offset need not be aligned for a float. There is no bounds check:
// four bytes must remain from offset on.
float FloatAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}
} // namespace

TEST(TransformSerialization, TheFieldsRoundTripWithTheirLinks)
{
    Transforms objects;
    Transform& father = objects.Make();
    Transform& source = objects.Make(&father);
    Transform& a = objects.Make(&source);
    Transform& b = objects.Make(&source);
    // The rotation has unit length (0.36 + 0.64 = 1), and the scale has one negative axis and
    // unequal sizes, so it calls for both type bits checked below.
    source.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(-1, 2, 2));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Each link takes 12 bytes, a 4-byte file index and an 8-byte path ID, and the child list
    // starts with a 4-byte count, which gives 92 bytes in total.
    WriteObjectToArray(&source, bytes);
    // Component link (12), rotation (16), position and scale (24), 2 children (4 + 24), father (12).
    EXPECT_EQ(12u + 16 + 24 + 28 + 12, bytes.size());

    Transform& copy = objects.Make();
    ReadObjectFromArray(&copy, bytes);
    EXPECT_EQ(source.GetLocalRotation(), copy.GetLocalRotation());
    EXPECT_EQ(source.GetLocalPosition(), copy.GetLocalPosition());
    EXPECT_EQ(source.GetLocalScale(), copy.GetLocalScale());
    // The type is not among the 92 stored bytes, so it has to be worked out again from the scale
    // that was read.
    EXPECT_EQ(kScaleNonUniform | kScaleMirrored, copy.GetInternalTransformType());
    ASSERT_EQ(2, copy.GetChildrenCount());
    // Links are restored by identity: copy now lists the same children as source, not duplicates
    // of them.
    EXPECT_EQ(&a, &copy.GetChild(0));
    EXPECT_EQ(&b, &copy.GetChild(1));
    EXPECT_EQ(&father, copy.GetParent());
}

TEST(TransformSerialization, CopyingValuesKeepsTheHierarchy)
{
    Transforms objects;
    Transform& source = objects.Make();
    // With a child on both sides, target has one child whether or not the list is copied. Only the
    // address comparison at the end tells the two outcomes apart.
    objects.Make(&source);
    source.SetLocalTRS(Vector3f(4, 5, 6), Quaternionf(0, 0, 1, 0), Vector3f(3, 3, 3));
    Transform& targetFather = objects.Make();
    Transform& target = objects.Make(&targetFather);
    Transform& targetChild = objects.Make(&target);

    CopySerializedState(&source, &target);
    EXPECT_EQ(Vector3f(4, 5, 6), target.GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), target.GetLocalRotation());
    EXPECT_EQ(kScaleUniform, target.GetInternalTransformType());
    EXPECT_EQ(&targetFather, target.GetParent());
    ASSERT_EQ(1, target.GetChildrenCount());
    EXPECT_EQ(&targetChild, &target.GetChild(0));
}

TEST(TransformSerialization, TheTypeTreeNamesEveryFieldInOrder)
{
    Transforms objects;
    Transform& t = objects.Make();
    TypeTree tree;
    BuildTypeTree(t, tree);
    EXPECT_STREQ("Transform", tree.Root().Type());

    struct Expected
    {
        const char* path;
        const char* type;
        uint32_t metaFlags; // the bits that must be set
    };
    const Expected expected[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x10041},
        {"m_LocalRotation", "Quaternionf", 0x800},
        {"m_LocalPosition", "Vector3f", 0x800},
        {"m_LocalScale", "Vector3f", 0x800},
        {"m_Children", "vector", 0x10041},
        {"m_Children.Array.data", "PPtr<Transform>", 0x10041},
        {"m_Father", "PPtr<Transform>", 0x10001},
    };
    // Indices must rise strictly from one expected path to the next, so the table order is the
    // field order, with nested nodes placed between m_Children and m_Father.
    uint32_t lastIndex = 0;
    for (const Expected& e : expected)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), e.path);
        ASSERT_FALSE(node.IsNull()) << e.path;
        EXPECT_STREQ(e.type, node.Type()) << e.path;
        // Only the listed bits are compared; further bits on the node do not fail the test.
        EXPECT_EQ(e.metaFlags, node->m_MetaFlag & e.metaFlags) << e.path;
        EXPECT_GT(static_cast<uint32_t>(node->m_Index), lastIndex) << e.path;
        lastIndex = static_cast<uint32_t>(node->m_Index);
    }

    // Copying values leaves the links out of the layout.
    TypeTree copyTree;
    BuildTypeTree(t, copyTree, kCopyValuesOnly);
    EXPECT_TRUE(FindTypeTreeNodeByPath(copyTree.Root(), "m_Children").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(copyTree.Root(), "m_Father").IsNull());
}

TEST(TransformSerialization, RectTransformsAppendTenFloatsAndReadTheirOldName)
{
    // The converter table is shared by the tests in this process, so it is filled only when still
    // empty.
    if (GetConverterCount() == 0)
        RegisterStandardConverters();
    RectTransform::InitializeClass(); // the stored-name conversion
    Transforms objects;
    RectTransform& source = objects.Make<RectTransform>();
    source.SetAnchorMin(Vector2f(0.1f, 0.2f));
    source.SetAnchorMax(Vector2f(0.9f, 0.8f));
    source.SetAnchoredPosition(Vector2f(7, -3));
    source.SetSizeDelta(Vector2f(-20, 40));
    source.SetPivot(Vector2f(0, 1));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(&source, bytes);
    // Without children the list is just its 4-byte count, so the total is 108 bytes.
    ASSERT_EQ(12u + 16 + 24 + 4 + 12 + 40, bytes.size());
    const float expected[10] = {0.1f, 0.2f, 0.9f, 0.8f, 7, -3, -20, 40, 0, 1};
    // The ten floats are the last 40 bytes, starting at offset 68. For i = 4 the offset is 108 -
    // 40 + 16 = 84, the x of the anchored position, 7.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], FloatAt(bytes, bytes.size() - 40 + 4 * i)) << i;

    RectTransform& copy = objects.Make<RectTransform>();
    ReadObjectFromArray(&copy, bytes);
    EXPECT_EQ(Vector2f(7, -3), copy.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(0, 1), copy.GetPivot());

    // A stored layout that still calls the anchored position "m_Position".
    TypeTree stored;
    BuildTypeTree(source, stored);
    EXPECT_STREQ("RectTransform", stored.Root().Type());
    const TypeTreeIterator anchored = FindTypeTreeNodeByPath(stored.Root(), "m_AnchoredPosition");
    ASSERT_FALSE(anchored.IsNull());
    // Only the name in the tree changes; the bytes still hold the value at the same place.
    stored.m_Nodes[anchored->m_Index].m_NameStrOffset = stored.InternString("m_Position");
    // Proves that the rename took effect, as the read below would otherwise succeed through the
    // current name and test nothing.
    ASSERT_TRUE(FindTypeTreeNodeByPath(stored.Root(), "m_AnchoredPosition").IsNull());

    RectTransform& old = objects.Make<RectTransform>();
    ReadObjectThroughTree(old, stored, bytes);
    EXPECT_EQ(Vector2f(7, -3), old.GetAnchoredPosition());
    // The size follows the renamed field, so this shows that the fields after it are still found.
    EXPECT_EQ(Vector2f(-20, 40), old.GetSizeDelta());
}
