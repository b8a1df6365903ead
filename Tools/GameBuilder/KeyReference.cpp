// The list of every key table, in the reference's order, and the reference itself: it prints the
// key tables as one Markdown page: links to every kind, then a heading per object kind,
// where it appears, and a table of its keys with their types and meanings.
#include "Tools/GameBuilder/KeyReference.h"
#include "Tools/GameBuilder/AnimatableProperties.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/KeyTables.h"
#include <cctype>
#include <iterator>
#include <vector>
#include "Tools/GameBuilder/ComponentWriters.h"

namespace KeyTables
{
namespace
{
// The tables the reference prints before the components': the game's own objects and a game
// object's transform, camera and scripts.
const KeyTable* const kGameTables[] = {
    &kGame,          &kSettings,   &kScripts,       &kTextAsset,       &kQuality,          &kQualityLevel,
    &kScene,         &kGameObject, &kTransform,     &kScriptComponent, &kScriptFieldValue, &kGUIStyle,
    &kGUIStyleState, &kCurveValue, &kGradientValue, &kCamera};
// After the components': the objects nested in components, and the assets, settings and scene
// parts the game lists.
const KeyTable* const kNestedAndListedTables[] = {&kMeshSkin,
                                                  &kLightProbes,
                                                  &kLightmaps,
                                                  &kLightmap,
                                                  &kRenderSettings,
                                                  &kAnimationClip,
                                                  &kClipMotion,
                                                  &kClipCurve,
                                                  &kClipEvent,
                                                  &kTexture,
                                                  &kRenderTexture,
                                                  &kMesh,
                                                  &kSubMesh,
                                                  &kBlendShape,
                                                  &kBlendShapeFrame,
                                                  &kShader,
                                                  &kSprite,
                                                  &kMaterial,
                                                  &kMaterialTexture,
                                                  &kBillboard,
                                                  &kLOD,
                                                  &kFlare,
                                                  &kFlareElement,
                                                  &kOcclusion,
                                                  &kOcclusionGrid,
                                                  &kOcclusionSight,
                                                  &kOcclusionCell,
                                                  &kOcclusionPortalRecord,
                                                  &kOcclusionRenderer,
                                                  &kNavMesh,
                                                  &kNavMeshBox,
                                                  &kNavMeshObject,
                                                  &kNavMeshLink,
                                                  &kPhysics,
                                                  &kPhysicMaterial,
                                                  &kPhysics2D,
                                                  &kPhysicsMaterial2D,
                                                  &kJointMotor2D,
                                                  &kJointLimits2D,
                                                  &kJointSuspension2D,
                                                  &kRectTransform,
                                                  &kFrictionCurve,
                                                  &kJointSpring,
                                                  &kJointMotor,
                                                  &kJointLimits,
                                                  &kJointLimit,
                                                  &kJointLimitSpring,
                                                  &kJointDrive,
                                                  &kClothCoefficient,
                                                  &kAudioSettings,
                                                  &kAudioClip,
                                                  &kAudioMixer,
                                                  &kAudioMixerGroup,
                                                  &kAudioMixerEffect,
                                                  &kAudioMixerSnapshot,
                                                  &kAudioMixerExposed,
                                                  &kFont,
                                                  &kInput,
                                                  &kInputAxis,
                                                  &kMovieTexture,
                                                  &kAnimatorController,
                                                  &kAnimatorOverrideController,
                                                  &kAvatar,
                                                  &kAvatarSkeletonBone,
                                                  &kAvatarHumanBone,
                                                  &kAnimatorParameter,
                                                  &kAnimatorLayer,
                                                  &kAnimatorMaskEntry,
                                                  &kAnimatorStateMachine,
                                                  &kAnimatorState,
                                                  &kAnimatorTransition,
                                                  &kAnimatorSelectorTransition,
                                                  &kAnimatorCondition,
                                                  &kAnimatorBlendTree,
                                                  &kAnimatorBlendChild,
                                                  &kAssetBundle,
                                                  &kParticleInitialModule,
                                                  &kParticleShapeModule,
                                                  &kParticleEmissionModule,
                                                  &kParticleCurveModule,
                                                  &kParticleBySpeedModule,
                                                  &kParticleColorModule,
                                                  &kParticleColorBySpeedModule,
                                                  &kParticleUVModule,
                                                  &kParticleVelocityModule,
                                                  &kParticleForceModule,
                                                  &kParticleExternalForcesModule,
                                                  &kParticleClampVelocityModule,
                                                  &kParticleCollisionModule,
                                                  &kParticleSubEmitterModule,
                                                  &kParticleCurveValue,
                                                  &kParticleColorValue,
                                                  &kRealtimeGI,
                                                  &kRealtimeGISystem,
                                                  &kRealtimeGITerrain,
                                                  &kTerrain,
                                                  &kTerrainLayer,
                                                  &kTreePrototype,
                                                  &kTreeInstance,
                                                  &kTerrainDetail,
                                                  &kTerrainWavingGrass,
                                                  &kTreeWind,
                                                  &kTreeWindBranch,
                                                  &kProceduralMaterial,
                                                  &kProceduralInput,
                                                  &kProceduralNode,
                                                  &kProceduralBinding,
                                                  &kProceduralOutput};
} // namespace

// The game's tables, then each component row's table in the rows' order (ComponentWriters.h), then
// the nested and listed ones.
const KeyTable* const* AllKeyTables(size_t& count)
{
    // The lambda runs once, on the first call, and the finished vector is kept for the rest of the
    // program; later calls return the same list. The component rows are therefore asked for when a
    // caller first needs the list, not by an initialiser of this file at start-up.
    static const std::vector<const KeyTable*> kAll = [] {
        // Pointers are copied, not tables, so a table has one address wherever it is named. The
        // order of the three steps in this lambda is the order of the links and headings on the
        // page.
        std::vector<const KeyTable*> all(std::begin(kGameTables), std::end(kGameTables));
        // A component added to the rows gets its section without an edit here.
        // KeyReferenceMarkdown dereferences the pointer, so a row must not leave its keys null,
        // and two rows that shared a table would print its section twice.
        for (const ComponentWriter& row : ComponentWriters())
            all.push_back(row.keys);
        // Nothing else in this function adds these tables, so a new nested or listed kind has to
        // be put in the array by hand; left out, it would be missing from the page with no error
        // from the compiler.
        all.insert(all.end(), std::begin(kNestedAndListedTables), std::end(kNestedAndListedTables));
        return all;
    }();
    // The caller's value is overwritten without being read.
    count = kAll.size();
    // The pointer leads into the static vector's own storage. The vector is const and is not
    // resized after it is built, so the pointer stays valid for later use; the caller does not own
    // it and must not free it.
    return kAll.data();
}
} // namespace KeyTables

namespace
{
// The anchor Markdown renderers give a heading: lower case, spaces as dashes.
std::string Anchor(const char* heading)
{
    // "GUI style value" becomes "gui-style-value", and "sub-mesh" keeps the dash it has. Other
    // punctuation passes through unchanged, while renderers commonly drop it from their anchors,
    // so a kind is best named with letters, digits, spaces and dashes.
    std::string anchor;
    // The cast to unsigned char comes first because tolower is undefined for negative values other
    // than EOF, which a plain char outside ASCII can be. The outer cast turns the int result back
    // into a char, so that a character is appended.
    for (const char* c = heading; *c != '\0'; ++c)
        anchor += *c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(*c)));
    return anchor;
}
} // namespace

// Appends the parts to one string in page order: introduction, links, a section per table,
// built-in resources, animatable properties. It takes no input and writes no file; the caller
// decides where the text goes.
std::string KeyReferenceMarkdown()
{
    // Adjacent literals join into one string, so the line breaks on the page are the \n marks, not
    // the breaks in this source. The wording is output: a change here changes the page as much as
    // a change to a key table does.
    std::string page =
        "# Game builder keys\n"
        "\n"
        "Every JSON object the game builder reads, with the keys it accepts. A key not listed for its\n"
        "object is refused (\"unknown field 'x'\", mostly with the nearest listed key as a suggestion).\n"
        "This page is the output of `kavri-game-builder --keys`; a test checks that they match, so\n"
        "change the builder's key tables (beside their readers; Tools/GameBuilder/KeyTables.h lists\n"
        "them) and print it again rather than editing it by hand.\n"
        "Docs/MakingAGame.md shows the keys at work.\n";
    // The same pointer and count serve both loops below, so the links and the headings cover the
    // same kinds in the same order.
    size_t count = 0;
    const KeyTable* const* tables = KeyTables::AllKeyTables(count);
    page += "\nKinds:";
    // The first link follows a space and later ones a comma: "Kinds: [game](#game),
    // [settings](#settings)". Two tables with the same kind would give the same link target, and
    // one of the two sections could not be reached from here, so kinds have to differ.
    for (size_t i = 0; i < count; ++i)
        page += std::string(i == 0 ? " " : ", ") + "[" + tables[i]->kind + "](#" + Anchor(tables[i]->kind) + ")";
    page += ".\n";
    for (size_t i = 0; i < count; ++i)
    {
        const KeyTable& table = *tables[i];
        // Wrapping the first literal in std::string makes the additions after it string
        // concatenation; two plain char pointers cannot be added. The full stop after the place is
        // written here, so a table's text for it carries none.
        page += std::string("\n## ") + table.kind + "\n\n" + "Where: " + table.where + ".\n\n";
        // Markdown renderers recognise the table by the row of dashes, and its three columns have
        // to match the three cells written per key below.
        page += "| Key | Type | Meaning |\n|---|---|---|\n";
        // The loop runs over KeyTable's own begin and end. Texts go in unescaped, so a vertical
        // bar in a type or meaning would end its cell early. A table with no keys would show its
        // header row alone.
        for (const KeyInfo& key : table)
            page += std::string("| `") + key.name + "` | " + key.type + " | " + key.meaning + " |\n";
    }

    // What a game may name without making it: the engine's own meshes, materials and shaders.
    page += "\n## Built-in resources\n\nNamed by a game without being listed in it.\n\n";
    page += "- Meshes (a `MeshFilter`'s `mesh`, a mesh's `primitive`):";
    // The names are taken from the same built-in tables the builder declares, so an added
    // primitive reaches the page without an edit here.
    for (int i = 0; i < kBuiltinPrimitiveCount; ++i)
        page += std::string(i == 0 ? " " : ", ") + "\"" + kBuiltinPrimitiveNames[i] + "\"";
    page += ".\n- Materials (a renderer's `materials`):";
    // The list is fetched anew for the size and for both names at each step, so its size and order
    // must not change during the loop. An entry reads as a quoted name followed by its shader in
    // brackets.
    for (size_t i = 0; i < BuiltinMaterials().size(); ++i)
        page += std::string(i == 0 ? " " : ", ") + "\"" + BuiltinMaterials()[i].name + "\" (shader \"" +
                BuiltinMaterials()[i].shaderName + "\")";
    page += ".\n- Shaders (a material's `shader`, `Shader.Find` in scripts; the engine's hidden ones left out):";
    // An index test, as used in the lists above, would fail here because skipped shaders count in
    // the index too: with a hidden shader first, the list would open with a comma. The separator
    // changes to a comma once a shader has really been printed.
    const char* separator = " ";
    for (const BuiltinShaderFile& shader : BuiltinShaderFiles())
    {
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a prefix test: "Hidden/Blur" is left out, while "Custom/Hidden/Blur" would be
        // kept.
        if (shader.shaderName.rfind("Hidden/", 0) == 0)
            continue;
        page += std::string(separator) + "\"" + shader.shaderName + "\"";
        separator = ", ";
    }
    page += ".\n";
    // The animatable properties are joined on as they come. The text so far ends with a single
    // line break, so a blank line before their heading has to come from the appended text itself.
    return page + AnimatablePropertiesMarkdown();
}
