// The stored forms of canvases, canvas groups and canvas renderers: field names, types and order
// (the canvas's int16 sorting order after the aligned flags), and the version of the canvas.
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using namespace UITests;

namespace
{
class UIStoredFormTest : public UIFixture
{
protected:
    // "name:type" of each field after the component's own, and the tree's version.
    static std::vector<std::string> OwnFields(Object& object, int& version)
    {
        TypeTree tree;
        BuildTypeTree(object, tree);
        version = tree.Root()->m_Version;
        std::vector<std::string> fields;
        for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        {
            const std::string name = field.Name();
            fields.push_back(name + ":" + field.Type());
            // The base classes' fields end with the game object (components) or the enabled flag.
            if (name == "m_GameObject" || name == "m_Enabled")
                fields.clear();
        }
        return fields;
    }
};
} // namespace

TEST_F(UIStoredFormTest, FieldsFollowTheBehaviourInTheirOrder)
{
    struct Case
    {
        const char* className;
        std::vector<std::string> fields;
        int version;
    };
    const Case cases[] = {
        {"Canvas",
         {"m_RenderMode:int", "m_Camera:PPtr<Camera>", "m_PlaneDistance:float", "m_PixelPerfect:bool",
          "m_ReceivesEvents:bool", "m_OverrideSorting:bool", "m_OverridePixelPerfect:bool", "m_SortingLayerID:int",
          "m_SortingOrder:SInt16"},
         2},
        {"CanvasGroup",
         {"m_Alpha:float", "m_Interactable:bool", "m_BlocksRaycasts:bool", "m_IgnoreParentGroups:bool"},
         1},
        {"CanvasRenderer", {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        Kavri::GameObject& gameObject = Make("owner");
        AddComponentsByNames(gameObject, c.className, nullptr);
        Kavri::Component* component = gameObject.GetComponentPtrAtIndex(gameObject.GetComponentCount() - 1);
        int version = 0;
        EXPECT_EQ(c.fields, OwnFields(*component, version));
        EXPECT_EQ(c.version, version);
    }
}
