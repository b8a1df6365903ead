/*
 * Builds the shaders, meshes, materials and prefabs that tree tests plant. Constructing a maker
 * registers the terrain classes and parses the shaders, which materials then look up by name. What
 * the maker creates passes through one ownership list that its destructor empties into the
 * engine's destroy calls, so returned references last only as long as the maker. The shaders are
 * not on that list and are shared by successive makers.
 */
#pragma once
// Helpers of the tree tests: tree material shaders (with and without an imposter shader, with an
// alpha cutoff) and persistent tree prefabs made from them, destroyed with their maker.
#include <vector>
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace TerrainTests
{
inline void EnsureTreeTestShaders()
{
    static bool s_Made = false;
    if (s_Made)
        return;
    // Set before the loop, so a text that fails to parse is reported once and not tried again by
    // the next maker.
    s_Made = true;
    const char* const texts[] = {
        "Shader \"Tests/Tree Imposter\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) "
        "_HalfOverCutoff (\"Half\", Float) = 1 } SubShader { Pass { } } }",
        "Shader \"Tests/Tree Bark\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) } "
        "SubShader { Pass { } } Dependency \"BillboardShader\" = \"Tests/Tree Imposter\" }",
        "Shader \"Tests/Tree Leaves\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) "
        "_Cutoff (\"Cutoff\", Float) = 0.5 } SubShader { Pass { } } "
        "Dependency \"BillboardShader\" = \"Tests/Tree Imposter\" }",
        "Shader \"Tests/Plain Tree\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } } }",
    };
    for (const char* text : texts)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        EXPECT_TRUE(shader->SetSourceText(text)) << text;
    }
}

class TreePrefabMaker
{
public:
    TreePrefabMaker()
    {
        EnsureTerrainClassesRegistered();
        EnsureTreeTestShaders();
    }
    // Destroys in order of creation, game objects through the high-level call. Nothing on the list
    // may have been destroyed elsewhere before this runs.
    ~TreePrefabMaker()
    {
        for (Object* object : m_Objects)
            if (object->IsDerivedFrom<Kavri::GameObject>())
                DestroyObjectHighLevel(static_cast<Kavri::GameObject*>(object));
            else
                DestroySingleObject(object);
    }
    // A copy would hold the same pointers and destroy them a second time.
    TreePrefabMaker(const TreePrefabMaker&) = delete;
    TreePrefabMaker& operator=(const TreePrefabMaker&) = delete;

    // Hands back its argument so that creation calls can be wrapped in it; register each object
    // only once.
    template<class T> T& Own(T& object)
    {
        m_Objects.push_back(&object);
        return object;
    }

    Kavri::Material& MakeMaterial(const char* shaderName, float cutoff = -1)
    {
        // The name must belong to a shader that is already loaded, since the lookup result is
        // dereferenced unchecked.
        Kavri::Material& material = Own(*Kavri::Material::CreateMaterial(*FindShaderByName(shaderName), 0));
        // A negative cutoff keeps the shader's own default, 0.5 for the leaves; 0 is a real value
        // and is set.
        if (cutoff >= 0)
            material.SetFloat(Tintral::FastPropertyName("_Cutoff"), cutoff);
        return material;
    }

    Mesh& MakeMesh(const AABB& bounds)
    {
        Mesh& mesh = Own(*static_cast<Mesh*>(Object::Produce(ClassID(Mesh))));
        mesh.Reset();
        // Only the bounds are set; a test that draws the mesh adds vertices and indices itself.
        mesh.SetBounds(bounds);
        return mesh;
    }

    // A persistent prefab with a mesh filter and a mesh renderer drawing with the materials.
    Kavri::GameObject& MakeMeshTree(const char* name, Mesh* mesh, std::vector<Kavri::Material*> materials)
    {
        Kavri::GameObject& prefab = Own(CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr));
        prefab.SetIsPersistent(true);
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *prefab.QueryComponent<MeshRenderer>();
        // The slots must exist before the loop fills them; material i goes into slot i.
        renderer.SetMaterialCount(static_cast<int>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], static_cast<int>(i));
        return prefab;
    }

    // A mesh tree of the given bounds drawn with the bark material.
    Kavri::GameObject& MakeTree(const AABB& bounds, const char* name = "Pine")
    {
        return MakeMeshTree(name, &MakeMesh(bounds), {&MakeMaterial("Tests/Tree Bark")});
    }

private:
    std::vector<Object*> m_Objects;
};
} // namespace TerrainTests
