// The transform state's lazy world-view product and the vertex declaration cache.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/TransformState.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
TEST(TransformState, WorldViewIsRecomputedOnlyAfterAChange)
{
    BuiltinShaderParamValues values;
    TransformState state;
    // The view must be set before the world, because setting it resets the world to identity. The
    // product then holds both offsets: x 1 from the world and z -5 from the view.
    state.SetViewMatrix(Matrix4x4f().SetTranslate(Vector3f(0, 0, -5)), values);
    state.SetWorldMatrix(Matrix4x4f().SetTranslate(Vector3f(1, 0, 0)));
    state.UpdateWorldViewMatrix(values);
    EXPECT_EQ(state.worldViewMatrix.GetPosition(), Vector3f(1, 0, -5));
    // The projection bit is masked out of the check, as computing the world-view product does not
    // clear it.
    EXPECT_EQ(state.dirtyFlags & (TransformState::kWorldDirty | TransformState::kViewDirty), 0u);

    // Changing the built-in view behind the state's back is not noticed until it is marked.
    values.SetMatrix(kShaderMatView, Matrix4x4f());
    // No dirty bit is set, so the call returns early and the old product stands.
    state.UpdateWorldViewMatrix(values);
    EXPECT_EQ(state.worldViewMatrix.GetPosition(), Vector3f(1, 0, -5));
    state.SetViewMatrix(Matrix4x4f(), values);
    state.UpdateWorldViewMatrix(values);
    EXPECT_TRUE(state.worldViewMatrix.IsIdentity()) << "setting the view resets the world";
}

// Stands in for a back-end: it counts creations and destructions and can be told to fail.
class CountingCache : public VertexDeclarationCache
{
public:
    int created = 0;
    int destroyed = 0;
    bool fail = false;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout&) override
    {
        ++created;
        // The running count serves as a distinct non-null pointer, 1 and then 2, which must not be
        // followed. Failed attempts are counted as well.
        return fail ? nullptr : reinterpret_cast<VertexDeclaration*>(uintptr_t(created));
    }
    void DestroyVertexDeclaration(VertexDeclaration*) override { ++destroyed; }
};

TEST(VertexDeclarationCache, CreatesOncePerLayoutAndCachesFailures)
{
    CountingCache cache;
    const VertexChannelsLayout positions = VertexChannelsLayout::FromChannelMask(1u << kShaderChannelVertex);
    const VertexChannelsLayout withColor =
        VertexChannelsLayout::FromChannelMask((1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
    VertexDeclaration* first = cache.GetVertexDecl(positions);
    EXPECT_EQ(cache.GetVertexDecl(positions), first);
    EXPECT_NE(cache.GetVertexDecl(withColor), first);
    EXPECT_EQ(cache.created, 2);
    // Colour follows the 12 bytes of position; the absent normal takes no space.
    EXPECT_EQ(withColor.channels[kShaderChannelColor].offset, 12);

    cache.fail = true;
    // A layout not asked for before, so the lookup misses and reaches the failing creation.
    const VertexChannelsLayout immediate = VertexChannelsLayout::ForImmediateVertex(1u << kShaderChannelTexCoord1);
    EXPECT_EQ(cache.GetVertexDecl(immediate), nullptr);
    EXPECT_EQ(cache.GetVertexDecl(immediate), nullptr);
    EXPECT_EQ(cache.created, 3) << "a failure is cached too";
    // Position 12, normal 12, a four-float colour 16 and the first texture coordinate 12 add up to
    // 52.
    EXPECT_EQ(immediate.channels[kShaderChannelTexCoord1].offset, 52);

    cache.Clear();
    // Three layouts are cached, but the third holds null.
    EXPECT_EQ(cache.destroyed, 2) << "null declarations are not destroyed";
    EXPECT_EQ(cache.GetCount(), 0u);
}
}
