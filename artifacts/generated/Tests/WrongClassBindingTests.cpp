// Calls that take their native object from a wrapper of another class refuse it with the
// wrong-type exception instead of using the object as one of their class, and a component's
// transform is its game object's transform wherever the list holds it.
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::vector<std::string> SplitOutcomes(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, '|');)
        parts.push_back(part);
    return parts;
}
} // namespace

TEST(WrongClassBindings, SelvesAndArgumentsOfAnotherClassRaiseTheArgumentException)
{
    struct Case
    {
        const char* call;
        const char* outcome;
    };
    const Case cases[] = {
        {"Transform.localRotation on a script",
         "System.ArgumentException: The object is a MonoBehaviour, not a Transform"},
        {"Transform.position on a game object",
         "System.ArgumentException: The object is a GameObject, not a Transform"},
        {"Component.gameObject on a game object",
         "System.ArgumentException: The object is a GameObject, not a Component"},
        {"Behaviour.enabled on a transform", "System.ArgumentException: The object is a Transform, not a Behaviour"},
        {"MonoBehaviour.CancelInvoke on a transform",
         "System.ArgumentException: The object is a Transform, not a MonoBehaviour"},
        {"GameObject.SetActive on a transform",
         "System.ArgumentException: The object is a Transform, not a GameObject"},
        {"TextAsset.text on a script", "System.ArgumentException: The object is a MonoBehaviour, not a TextAsset"},
        {"Transform.SetParent with a script",
         "System.ArgumentException: The object is a MonoBehaviour, not a Transform"},
        {"Behaviour.enabled on a script", "none"},
        {"Component.gameObject on a script", "none"},
        // Nothing reached the objects: no parent, still active, the script enabled again.
        {"the objects afterwards", "True True True"},
    };
    const std::vector<std::string> outcomes =
        SplitOutcomes(RunManaged("KavriBindingTests.WrongClassTests::CallsOnObjectsOfAnotherClass"));
    ASSERT_EQ(std::size(cases), outcomes.size());
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(cases[i].outcome, outcomes[i]) << cases[i].call;
}

TEST(WrongClassBindings, AComponentsTransformIsFoundWhereverItIsListedAndIsNullWithoutOne)
{
    EXPECT_EQ("True True True|True True",
              RunManaged("KavriBindingTests.WrongClassTests::TransformOfAComponentListedFirst"));
}
