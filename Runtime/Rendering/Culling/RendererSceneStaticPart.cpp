// The renderer scene's static part (RendererScene.h): rebuilt from the loaded scene settings'
// occlusion data, whose baked renderers take the first handles in the data's order.
#include "Runtime/Rendering/Culling/RendererScene.h"

#include <vector>
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/ObjectModel/PPtr.h"

void RendererScene::RebuildStaticRenderers()
{
    RecalculateDirtyBounds();
    ClearStaticRenderers();
    IUmbra* umbra = GetIUmbra();
    SceneSettings* settings = GetSceneSettingsPtr();
    if (umbra == nullptr || settings == nullptr || settings->GetOcclusionData() == nullptr)
        return;
    const void* data = settings->GetOcclusionData();
    const int count = umbra->GetStaticRendererCount(data);
    std::vector<PPtr<Renderer>>& renderers = settings->GetPVSObjectsArray();
    for (int i = 0; i < count; ++i)
    {
        const int32_t u = umbra->GetStaticRendererUserIndex(data, i);
        if (u < 0 || size_t(u) >= renderers.size())
            continue;
        // Loaded objects only: a baked renderer that is not in memory becomes a hole.
        // (The renderer class lies above this layer: the object is reached as its renderer base.)
        BaseRenderer* renderer =
            dynamic_cast<BaseRenderer*>(PPtrToObjectDontLoad(renderers[size_t(u)].GetInstanceID()));
        SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        if (handle < 0 || handle >= GetRendererCount() || m_Nodes[size_t(handle)].renderer != renderer ||
            m_Nodes[size_t(handle)].occlusionObjectIndex != -1)
            handle = AddRenderer(nullptr);
        if (handle < 0)
            return; // locked: the rebuild waits for the next request
        m_Nodes[size_t(handle)].occlusionObjectIndex = i;
    }
    // A baked index whose user index lies outside the renderer array gets a hole too, so that
    // handles 0..count-1 stay the static part.
    std::vector<bool> placed(size_t(count), false);
    for (const SceneNode& node : m_Nodes)
        if (node.occlusionObjectIndex >= 0 && node.occlusionObjectIndex < count)
            placed[size_t(node.occlusionObjectIndex)] = true;
    for (int i = 0; i < count; ++i)
        if (!placed[size_t(i)])
        {
            const SceneHandle hole = AddRenderer(nullptr);
            if (hole < 0)
                return;
            m_Nodes[size_t(hole)].occlusionObjectIndex = i;
        }
    // Node p goes to handle p: each swap puts one node in its final place.
    for (SceneHandle p = 0; p < GetRendererCount(); ++p)
        for (int target = m_Nodes[size_t(p)].occlusionObjectIndex; target != -1 && target != p;
             target = m_Nodes[size_t(p)].occlusionObjectIndex)
            SwapNodes(p, target);
    m_OcclusionData = data;
    m_StaticCount = count;
    m_GateStates = umbra->CreateGateStates();
}
