/*
 * Compares the type trees stored in a written file with trees built from the engine's own objects.
 * ExpectEngineLayouts finds the file through the persistent manager, looks up each class in its
 * type map and sets the stored tree against the one EngineTypeTree makes. When two trees differ,
 * both are printed as indented text.
 */
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include <gtest/gtest.h>
#include <string>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"

namespace
{
// A tree node by node (depth, type, name, version, size, flags), shown when two trees differ.
std::string Describe(const TypeTree& tree)
{
    std::string text;
    for (size_t i = 0; i < tree.m_Nodes.size(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        text += std::string(node->m_Depth * 2, ' ') + node.Type() + " " + node.Name() + " v" +
                std::to_string(node->m_Version) + " s" + std::to_string(node->m_ByteSize) + " f" +
                std::to_string(node->m_MetaFlag) + "\n";
    }
    return text;
}
} // namespace

TypeTree EngineTypeTree(int classID)
{
    TypeTree tree(kMemTypeTree);
    // When no object can be produced, the tree is returned as it was constructed.
    if (Object* object = Object::Produce(classID))
    {
        BuildTypeTree(*object, tree, kNoTransferInstructionFlags);
        // The object serves only to describe its layout, so it is destroyed before the tree is
        // returned.
        DestroySingleObject(object);
    }
    return tree;
}

void ExpectEngineLayouts(const char* fileName, std::initializer_list<int> classIDs)
{
    SerializedFile* file = GetPersistentManager().GetSerializedFile(KavriStr(fileName));
    // A fatal assertion leaves this function only; the calling test carries on, marked as failed.
    ASSERT_NE(nullptr, file) << fileName;
    for (int classID : classIDs)
    {
        const auto stored = file->GetTypeMap().find(classID);
        ASSERT_NE(file->GetTypeMap().end(), stored) << fileName << ": " << classID;
        ASSERT_NE(nullptr, stored->second.type) << classID;
        const TypeTree engine = EngineTypeTree(classID);
        EXPECT_TRUE(IsTypeTreeEqual(engine, *stored->second.type))
            << fileName << ": " << Object::ClassIDToString(classID).c_str() << "\nthe engine's:\n"
            << Describe(engine) << "written:\n"
            << Describe(*stored->second.type);
    }
}
