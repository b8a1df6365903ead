/*
 * Reads a ParticleSystemRenderer component from its JSON object and writes it in the stored field
 * order. One field table drives the reading: entries bound to a member are filled from the table,
 * while the materials and meshes are read and resolved in a callback, since they need the game's
 * lists. The reader leaves resolved targets in the record. The writer takes those targets together
 * with file indices that the caller has worked out for the file being written, so reading must
 * come before writing.
 */
#include "Tools/GameBuilder/ParticleRendererWriters.h"

#include <string>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RendererFields.h"
#include "Tools/GameBuilder/RendererWriters.h"

using namespace DescriptionReading;

namespace
{
using ParticleRendererRecord = ParticleSystemRendererDescription;

// The number beside each name is what the record holds and what is stored as m_RenderMode: "mesh"
// gives 4. The names are repeated in the field table's type text below, so a change here needs one
// there.
constexpr FieldChoice kParticleRenderModes[] = {
    {"billboard", 0}, {"stretched", 1}, {"horizontal", 2}, {"vertical", 3}, {"mesh", 4}};
constexpr FieldChoice kParticleSortModes[] = {
    {"none", 0}, {"distance", 1}, {"oldestInFront", 2}, {"youngestInFront", 3}};

// An OwnField entry only declares its key, type and meaning; its value is left to the callback of
// the reader. The other entries name the record's member, and the two numbers after a member are
// its lowest and highest value, so normalDirection takes 0 to 1.
constexpr FieldTable kParticleSystemRendererFields(
    "ParticleSystemRenderer component", "\"type\": \"ParticleSystemRenderer\"",
    {
        OwnField<ParticleRendererRecord>("type", "string", "\"ParticleSystemRenderer\""),
        kRendererEnabled<ParticleRendererRecord>,
        kRendererCastShadows<ParticleRendererRecord>,
        kRendererReceiveShadows<ParticleRendererRecord>,
        kRendererUseLightProbes<ParticleRendererRecord>,
        kRendererReflectionProbes<ParticleRendererRecord>,
        kRendererSortingLayer<ParticleRendererRecord>,
        kRendererSortingOrder<ParticleRendererRecord>,
        kRendererMaterials<ParticleRendererRecord>,
        ChoiceField("renderMode", "one of \"billboard\", \"stretched\", \"horizontal\", \"vertical\", \"mesh\"",
                    "the particles' geometry", &ParticleRendererRecord::renderMode, kParticleRenderModes),
        ChoiceField("sortMode", "one of \"none\", \"distance\", \"oldestInFront\", \"youngestInFront\"",
                    "the draw order", &ParticleRendererRecord::sortMode, kParticleSortModes),
        MemberField("maxParticleSize", "number", "largest particle as a fraction of the viewport width",
                    &ParticleRendererRecord::maxParticleSize, 0, 1e6),
        MemberField("cameraVelocityScale", "number", "share of the camera's velocity in the stretch",
                    &ParticleRendererRecord::cameraVelocityScale, -1e6, 1e6),
        MemberField("velocityScale", "number", "stretch per unit of speed", &ParticleRendererRecord::velocityScale,
                    -1e6, 1e6),
        MemberField("lengthScale", "number", "stretch in particle sizes", &ParticleRendererRecord::lengthScale, -1e6,
                    1e6),
        MemberField("sortingFudge", "number", "added to the renderer's distance when sorted",
                    &ParticleRendererRecord::sortingFudge, -1e6, 1e6),
        MemberField("normalDirection", "number", "1: normals face the camera, 0: bent like a sphere",
                    &ParticleRendererRecord::normalDirection, 0, 1),
        OwnField<ParticleRendererRecord>("meshes", "array of strings", "up to four meshes of mesh particles"),
    });
} // namespace

const KeyTable KeyTables::kParticleSystemRenderer = kParticleSystemRendererFields.Keys();

void ReadParticleSystemRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                         ParticleSystemRendererDescription& renderer)
{
    // The callback acts on "materials" and "meshes" and ignores other keys, such as "type", whose
    // entry has no member to fill.
    ReadFields(component, place, kParticleSystemRendererFields, renderer, [&](const std::string& key) {
        if (key == "materials")
        {
            // The names must be in the record before the references are resolved, because the
            // second call is given only the record and the game.
            ReadMaterialNames(component, place, renderer.materials);
            ResolveRendererReferences(game, renderer, place);
            return;
        }
        if (key != "meshes")
            return;
        const json* meshes = Find(component, "meshes");
        if (meshes == nullptr)
            return;
        // The bound is the size of meshTargets, which keeps the index in the loop below within
        // that array.
        if (!meshes->is_array() || meshes->size() > renderer.meshTargets.size())
            place.FailField("meshes", "must be an array of at most four mesh names");
        for (size_t i = 0; i < meshes->size(); ++i)
        {
            const json& name = (*meshes)[i];
            if (!name.is_string() || name.get<std::string>().empty())
                place.FailField("meshes", "entry #" + std::to_string(i + 1) + " must be a mesh's name");
            // ResolveMeshReference works on a mesh filter's record, so a temporary one carries the
            // name. Name and target share an index: the second name becomes meshes[1] and
            // meshTargets[1], and a fault in it is reported as entry #2.
            MeshFilterDescription mesh;
            mesh.mesh = name.get<std::string>();
            renderer.meshes.push_back(mesh.mesh);
            renderer.meshTargets[i] =
                ResolveMeshReference(game, mesh, place.Inside("'meshes' entry #" + std::to_string(i + 1)));
        }
    });
}

void WriteParticleSystemRendererComponent(const ParticleSystemRendererDescription& renderer,
                                          const std::vector<int32_t>& materialFileIndices,
                                          const std::array<int32_t, 4>& meshFileIndices, int64_t gameObjectPathID,
                                          ObjectDataBuilder& out)
{
    // The renderer base's fields come first, then this type's own. The order of these calls is the
    // stored order, so a field can't be moved without changing the layout.
    WriteRendererBaseFields(renderer, materialFileIndices, gameObjectPathID, out);
    out.Int("m_RenderMode", renderer.renderMode);
    out.Float("m_MaxParticleSize", renderer.maxParticleSize);
    out.Float("m_CameraVelocityScale", renderer.cameraVelocityScale);
    out.Float("m_VelocityScale", renderer.velocityScale);
    out.Float("m_LengthScale", renderer.lengthScale);
    out.Float("m_SortingFudge", renderer.sortingFudge);
    out.Float("m_NormalDirection", renderer.normalDirection);
    out.Int("m_SortMode", renderer.sortMode);
    // One stored name for each element of meshTargets; the loop below indexes both, so their sizes
    // must stay equal.
    static const char* const kMeshNames[] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    // All four references are written even when fewer meshes are given. With one mesh, m_Mesh1 to
    // m_Mesh3 are written from targets the reader never set.
    for (size_t i = 0; i < renderer.meshTargets.size(); ++i)
        out.PPtr("Mesh", kMeshNames[i], meshFileIndices[i], renderer.meshTargets[i].pathID);
}
