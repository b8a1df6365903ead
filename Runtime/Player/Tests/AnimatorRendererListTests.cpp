// An Animator culled by its renderers watches the renderers of its hierarchy: one added to its own
// game object later joins them, so the renderer's becoming visible wakes the Animator, and the
// renderer's destruction leaves it invisible again.
#include <gtest/gtest.h>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"

using PlayerTests::PlayerWorld;

TEST(AnimatorRendererList, ARendererAddedLaterDecidesTheAnimatorsVisibility)
{
    PlayerWorld world;
    // The message tables with the Animator's handlers, as the engine's start-up builds them.
    MessageTests::ScopedMessageTables tables;
    Animator::InitializeClass();
    tables.Build();
    Kavri::GameObject& character = CreateGameObject("Character", "Transform", "Animator", nullptr);
    Animator& animator = *character.QueryComponent<Animator>();
    animator.SetCullingMode(kAnimatorCullCompletely);
    ASSERT_FALSE(animator.IsVisible()) << "no renderer: invisible";
    Kavri::Component* added = AddComponentByClassName(character, "MeshRenderer", nullptr);
    ASSERT_NE(nullptr, added);
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(added);
    ASSERT_NE(nullptr, renderer);
    // The renderer reports through the events the Animator subscribed to when it was added.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible()) << "the added renderer was not watched";
    DestroyObjectHighLevel(added);
    EXPECT_FALSE(animator.IsVisible()) << "a destroyed renderer still counted";
    DestroyObjectHighLevel(&character);
    Animator::CleanupClass();
}
