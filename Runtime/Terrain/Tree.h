#pragma once
// Tree (class 193): the component a tree prefab carries beside its renderers. It names the tree's
// wind asset and, each time a renderer of its game object is about to be drawn
// ("OnWillRenderObject"), fills that renderer's property block with the tree's wind: the tree
// wind of the wind manager when a wind asset is set, else the wind zones' summed force turned
// into the tree's own space ("_Wind"). The trees of one level-of-detail group that share a wind
// asset share one master: it is updated once per frame time and the others copy its block.
// Terrains draw the same prefab through their own renderers, which read only the wind asset.
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Terrain/SpeedTreeWind.h"

class SpeedTreeWindAsset;

class Tree : public Kavri::Component
{
    REGISTER_SEALED_CLASS(Tree, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Tree)

public:
    Tree(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnWillRenderObject" handler.
    static void InitializeClass();
    static void CleanupClass() {}

    // Asks the renderers of the game object for "OnWillRenderObject".
    uint32_t CalculateSupportedMessages() override;
    // Drops the mesh renderer's block and its tree-wind flag.
    void WillDestroyComponent() override;

    // Fills the block of the game object's renderer for this frame.
    void OnWillRenderObject();
    // The tree-wind half of OnWillRenderObject; true when the block holds active wind.
    bool UpdateTreeWind(SpeedTreeWindAsset& asset);

    PPtr<SpeedTreeWindAsset> GetSpeedTreeWindAsset() const { return m_SpeedTreeWindAsset; }
    void SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset> asset) { m_SpeedTreeWindAsset = asset; }
    float GetLastWindTime() const { return m_LastWindTime; }
    const TreeWindTimes& GetWindTimes() const { return m_WindTimes; }

private:
    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindTime = -1; // the frame time of the last fill; -1 when the block is not valid
    TreeWindTimes m_WindTimes;
};
