// Script behaviours with "OnRenderImage" become image filters of the camera on their game object:
// registered when added (with the flags their method's attributes give), run after "Start",
// removed when the behaviour goes. Those with "OnRenderObject" join the list every camera calls
// after it has rendered, the same way.
#include <string>
#include <vector>
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/Behaviour/ImageFilterHooks.h"
#include "Runtime/ObjectModel/Behaviour/RenderObjectHooks.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"

using ScriptTests::Lines;
using ScriptTests::TakeJournal;

namespace
{
// Swaps the engine's image filter and render object hooks for recorders that append every call to
// file-level vectors, so the tests can see what a script behaviour registers and removes. No
// camera renders here: a test plays that part by calling the recorded callback itself. Each
// fixture saves the hooks before replacing them and restores them only after the base teardown,
// because objects destroyed there may still call the remove hook. The vectors outlive a single
// test, so they are cleared both on the way in and on the way out.
struct FilterRegistration
{
    std::string action; // "add" or "remove"
    Kavri::Component* camera;
    Object* component;
    ImageFilterCallback* callback;
    bool transformsToLDR;
    bool afterOpaque;
};
// The recorders are free functions with no fixture pointer, so what they record has to live at
// file level.
std::vector<FilterRegistration> s_FilterRegistrations;

void RecordAdd(Kavri::Component& camera, Object* component, ImageFilterCallback* callback, bool ldr, bool opaque)
{
    s_FilterRegistrations.push_back({"add", &camera, component, callback, ldr, opaque});
}

// Removal carries no flags, so both are stored as false and mean nothing in a "remove" entry.
void RecordRemove(Kavri::Component& camera, Object* component, ImageFilterCallback* callback)
{
    s_FilterRegistrations.push_back({"remove", &camera, component, callback, false, false});
}

class ScriptImageFilters : public ScriptTests::ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        // A copy, taken before the two assignments below; GetImageFilterHooks returns the shared
        // table itself, so the changes would otherwise last beyond this test.
        m_Saved = GetImageFilterHooks();
        GetImageFilterHooks().addImageFilter = &RecordAdd;
        GetImageFilterHooks().removeImageFilter = &RecordRemove;
        s_FilterRegistrations.clear();
    }
    void TearDown() override
    {
        // Must come before the hooks are restored: scripts destroyed here may report removals, and
        // the real hook was never told of their registration.
        ScriptSceneFixture::TearDown();
        GetImageFilterHooks() = m_Saved;
        // The entries hold raw pointers to objects that are now gone.
        s_FilterRegistrations.clear();
    }

private:
    ImageFilterHooks m_Saved;
};
} // namespace

TEST_F(ScriptImageFilters, OnRenderImageRegistersWithTheCameraOfTheGameObject)
{
    struct Case
    {
        const char* script;
        bool withCamera;
        bool registers;
        bool transformsToLDR;
        bool afterOpaque;
    };
    // Two cases expect nothing: Early has a camera but no method that makes it a filter, and the
    // second PlainFilter has the method but no camera to register with.
    const Case cases[] = {
        {"PlainFilter", true, true, false, false},   {"OpaqueFilter", true, true, false, true},
        {"LdrFilter", true, true, true, false},      {"Early", true, false, false, false},
        {"PlainFilter", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.script) + (c.withCamera ? " with a camera" : " without one"));
        // The counts of one and two below start from zero for each case, and earlier cases have
        // left their entries here.
        s_FilterRegistrations.clear();
        Kavri::GameObject& gameObject = MakeGameObject("Filtered");
        KavriStr error;
        // The camera has to be on the game object before the script, because registration happens
        // while the script is being added.
        Kavri::Component* camera = c.withCamera ? AddComponentByClassName(gameObject, "Camera", &error) : nullptr;
        MonoBehaviour* script = AddScript(gameObject, c.script);
        ASSERT_EQ(c.registers ? 1u : 0u, s_FilterRegistrations.size());
        if (!c.registers)
            continue;
        // A copy, not a reference: destroying the script appends to the vector, which may move its
        // elements.
        const FilterRegistration added = s_FilterRegistrations[0];
        EXPECT_EQ("add", added.action);
        EXPECT_EQ(camera, added.camera);
        EXPECT_EQ(script, added.component);
        EXPECT_EQ(c.transformsToLDR, added.transformsToLDR);
        EXPECT_EQ(c.afterOpaque, added.afterOpaque);

        DestroyObjectHighLevel(script);
        ASSERT_EQ(2u, s_FilterRegistrations.size());
        EXPECT_EQ("remove", s_FilterRegistrations[1].action);
        // Only the pointer value is compared; the script has been destroyed and must not be
        // dereferenced.
        EXPECT_EQ(script, s_FilterRegistrations[1].component);
        // Removal has to name the same callback that was added.
        EXPECT_EQ(added.callback, s_FilterRegistrations[1].callback);
    }
}

TEST_F(ScriptImageFilters, TheFilterRunsOnRenderImageAfterStart)
{
    Kavri::GameObject& gameObject = MakeGameObject("Filtered");
    KavriStr error;
    AddComponentByClassName(gameObject, "Camera", &error);
    MonoBehaviour* script = AddScript(gameObject, "PlainFilter");
    ASSERT_EQ(1u, s_FilterRegistrations.size());
    TakeJournal();
    // No frame has run, so Start is still due and the callback itself has to call it before the
    // first OnRenderImage. The second call shows that Start is not repeated. Both null arguments
    // reach the script as null.
    s_FilterRegistrations[0].callback(script, nullptr, nullptr);
    s_FilterRegistrations[0].callback(script, nullptr, nullptr);
    EXPECT_EQ(
        Lines({"PlainFilter.Start", "PlainFilter.OnRenderImage null null", "PlainFilter.OnRenderImage null null"}),
        TakeJournal());
}

namespace
{
struct RenderObjectRegistration
{
    std::string action; // "add" or "remove"
    Object* behaviour;
    // Null in "remove" entries, since the remove hook is given only the behaviour.
    RenderObjectCallback* callback;
};
std::vector<RenderObjectRegistration> s_RenderObjectRegistrations;

class ScriptRenderObjects : public ScriptTests::ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        m_Saved = GetRenderObjectHooks();
        // These lambdas capture nothing and write straight to the file-level vector.
        GetRenderObjectHooks().addRenderObject = [](Object* behaviour, RenderObjectCallback* callback) {
            s_RenderObjectRegistrations.push_back({"add", behaviour, callback});
        };
        GetRenderObjectHooks().removeRenderObject = [](Object* behaviour) {
            s_RenderObjectRegistrations.push_back({"remove", behaviour, nullptr});
        };
        s_RenderObjectRegistrations.clear();
    }
    void TearDown() override
    {
        // As with the image filters, the recorders stay in place until the base fixture has
        // destroyed the objects.
        ScriptSceneFixture::TearDown();
        GetRenderObjectHooks() = m_Saved;
        s_RenderObjectRegistrations.clear();
    }

private:
    RenderObjectHooks m_Saved;
};
} // namespace

TEST_F(ScriptRenderObjects, OnRenderObjectJoinsWhileEnabledAndRunsAfterStart)
{
    Kavri::GameObject& gameObject = MakeGameObject("Drawn");
    MonoBehaviour* other = AddScript(gameObject, "PlainFilter"); // no "OnRenderObject": never joins
    MonoBehaviour* script = AddScript(gameObject, "RenderObjectLogger");
    // Two scripts were added but only one entry exists, which shows that PlainFilter did not join.
    ASSERT_EQ(1u, s_RenderObjectRegistrations.size());
    EXPECT_EQ("add", s_RenderObjectRegistrations[0].action);
    EXPECT_EQ(script, s_RenderObjectRegistrations[0].behaviour);
    TakeJournal();
    // Called without a frame before it, so the first call must run the delayed Start and the
    // second must not.
    s_RenderObjectRegistrations[0].callback(script);
    s_RenderObjectRegistrations[0].callback(script);
    EXPECT_EQ(
        Lines({"RenderObjectLogger.Start", "RenderObjectLogger.OnRenderObject", "RenderObjectLogger.OnRenderObject"}),
        TakeJournal());

    script->SetEnabled(false);
    ASSERT_EQ(2u, s_RenderObjectRegistrations.size());
    EXPECT_EQ("remove", s_RenderObjectRegistrations[1].action);
    EXPECT_EQ(script, s_RenderObjectRegistrations[1].behaviour);
    // The count stays at two: a behaviour that never joined must not be reported as removed.
    DestroyObjectHighLevel(other);
    EXPECT_EQ(2u, s_RenderObjectRegistrations.size());
}
