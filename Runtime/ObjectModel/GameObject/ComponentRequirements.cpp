/*
 * Answers which classes a component class requires, which it excludes and whether it may repeat on
 * one game object. The rules are written per base class and expanded over the derived classes when
 * the tables are filled, so a query is a plain lookup by class id. Each query goes through
 * GetTables, which creates and fills the shared tables if necessary. Once filled they are not
 * changed again, so the references returned stay valid until clean-up destroys the tables.
 */
#include "Runtime/ObjectModel/GameObject/ComponentRequirements.h"
#include <algorithm>
#include <map>
#include <set>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

namespace
{
typedef std::map<int, std::vector<int>> ClassIDToClassIDs;

// The three tables. The containers exist from start-up to clean-up; they are filled on first use,
// once every class is registered (the entries are stored for every derived class too).
struct ComponentRequirementTables
{
    ClassIDToClassIDs required;
    ClassIDToClassIDs conflicting;
    std::set<int> multipleAllowed;
    bool filled = false;
};

ComponentRequirementTables* s_Tables = nullptr;

void CreateComponentRequirementTables()
{
    // Called by start-up and by GetTables, so whichever comes first allocates and the other leaves
    // the tables alone.
    if (s_Tables == nullptr)
        s_Tables = KAVRI_NEW(ComponentRequirementTables, kMemResource);
}

void DestroyComponentRequirementTables()
{
    KAVRI_DELETE(s_Tables, kMemResource);
    // Resetting the pointer lets a later create call allocate again instead of using freed memory.
    s_Tables = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementTablesInitializeAndCleanup(CreateComponentRequirementTables,
                                                                                     DestroyComponentRequirementTables,
                                                                                     0);

// Stores "base and every class derived from it" -> each of the values, sorted and unique.
void AddToTable(ClassIDToClassIDs& table, int baseClassID, std::initializer_list<int> values)
{
    std::vector<int> derived;
    Object::FindAllDerivedClasses(baseClassID, derived, false);
    for (int classID : derived)
    {
        // Values accumulate over several calls: Joint2D receives Transform from one rule and
        // Rigidbody2D from another, and ends with both.
        std::vector<int>& entry = table[classID];
        entry.insert(entry.end(), values.begin(), values.end());
        // CanRemoveComponent runs a binary search on these lists, so the order matters. Sorting
        // also brings equal values together for unique, for instance when a class gets Transform
        // both through its base and by its own entry.
        std::sort(entry.begin(), entry.end());
        entry.erase(std::unique(entry.begin(), entry.end()), entry.end());
    }
}

void FillTables(ComponentRequirementTables& tables)
{
    // The filling happens once, so a class registered after this point gets no inherited entries.
    tables.filled = true;
    ClassIDToClassIDs& required = tables.required;
    // Classes missing here can still end up with a Transform through planning: ConstantForce lists
    // Rigidbody alone, and Rigidbody in turn lists Transform.
    for (int classID : {ClassID(Renderer),
                        ClassID(MeshFilter),
                        ClassID(ParticleAnimator),
                        ClassID(EllipsoidParticleEmitter),
                        ClassID(WorldParticleCollider),
                        ClassID(ParticleSystem),
                        ClassID(ParticleSystemRenderer),
                        ClassID(Camera),
                        ClassID(Light),
                        ClassID(SpriteRenderer),
                        ClassID(Rigidbody),
                        ClassID(Rigidbody2D),
                        ClassID(Collider2D),
                        ClassID(Joint2D),
                        ClassID(GUIElement),
                        ClassID(AudioSource),
                        ClassID(AudioListener),
                        ClassID(AudioReverbZone),
                        ClassID(TextMesh),
                        ClassID(Collider),
                        ClassID(Halo),
                        ClassID(Cloth)})
        AddToTable(required, classID, {ClassID(Transform)});
    AddToTable(required, ClassID(Joint2D), {ClassID(Rigidbody2D)});
    AddToTable(required, ClassID(ConstantForce2D), {ClassID(Rigidbody2D)});
    for (int classID : {ClassID(AudioLowPassFilter), ClassID(AudioEchoFilter), ClassID(AudioDistortionFilter),
                        ClassID(AudioReverbFilter), ClassID(AudioHighPassFilter), ClassID(AudioChorusFilter)})
        AddToTable(required, classID, {ClassID(AudioBehaviour)});
    AddToTable(required, ClassID(TextMesh), {ClassID(MeshRenderer)});
    AddToTable(required, ClassID(Joint), {ClassID(Rigidbody)});
    AddToTable(required, ClassID(ConstantForce), {ClassID(Rigidbody)});
    AddToTable(required, ClassID(FlareLayer), {ClassID(Camera)});
    AddToTable(required, ClassID(GUILayer), {ClassID(Camera)});
    AddToTable(required, ClassID(Canvas), {ClassID(RectTransform)});
    AddToTable(required, ClassID(Cloth), {ClassID(SkinnedMeshRenderer)});

    // CanAddComponent checks the list of the class being added against the planned ones. A pair
    // such as MeshFilter and TextMesh is therefore entered in both directions, so that the order
    // of addition does not matter.
    ClassIDToClassIDs& conflicting = tables.conflicting;
    AddToTable(conflicting, ClassID(MeshFilter), {ClassID(TextMesh), ClassID(SpriteRenderer)});
    AddToTable(conflicting, ClassID(TextMesh), {ClassID(MeshFilter)});
    AddToTable(conflicting, ClassID(MeshRenderer), {ClassID(SpriteRenderer)});
    AddToTable(conflicting, ClassID(SpriteRenderer), {ClassID(MeshFilter), ClassID(MeshRenderer)});
    for (int classID : {ClassID(Rigidbody), ClassID(Collider), ClassID(Joint), ClassID(ConstantForce)})
        AddToTable(conflicting, classID, {ClassID(Rigidbody2D), ClassID(Collider2D), ClassID(Joint2D)});
    for (int classID : {ClassID(Rigidbody2D), ClassID(Collider2D), ClassID(Joint2D)})
        AddToTable(conflicting, classID,
                   {ClassID(Rigidbody), ClassID(Collider), ClassID(Joint), ClassID(ConstantForce)});
    AddToTable(conflicting, ClassID(PhysicsUpdateBehaviour2D), {ClassID(Rigidbody), ClassID(Collider), ClassID(Joint)});
    // Effector2D names itself, so two different classes derived from it exclude each other. The
    // duplicate rule would miss that, because it looks just for the class being added.
    AddToTable(conflicting, ClassID(Effector2D), {ClassID(Rigidbody), ClassID(Collider), ClassID(Effector2D)});

    // Unlike the other two tables this one is not expanded: a class derived from a listed one must
    // be listed itself to be allowed more than once.
    tables.multipleAllowed = {ClassID(SpringJoint2D),     ClassID(DistanceJoint2D), ClassID(HingeJoint2D),
                              ClassID(SliderJoint2D),     ClassID(WheelJoint2D),    ClassID(ConstantForce2D),
                              ClassID(HingeJoint),        ClassID(FixedJoint),      ClassID(CharacterJoint),
                              ClassID(ConfigurableJoint), ClassID(SpringJoint),     ClassID(AudioSource),
                              ClassID(OffMeshLink),       ClassID(Skybox),          ClassID(MonoBehaviour),
                              ClassID(NetworkView),       ClassID(BoxCollider),     ClassID(SphereCollider),
                              ClassID(CapsuleCollider),   ClassID(MeshCollider),    ClassID(CircleCollider2D),
                              ClassID(BoxCollider2D),     ClassID(EdgeCollider2D),  ClassID(PolygonCollider2D)};
}

ComponentRequirementTables& GetTables()
{
    // Makes a query possible even before the start-up callback has run.
    CreateComponentRequirementTables();
    if (!s_Tables->filled)
        FillTables(*s_Tables);
    return *s_Tables;
}

const std::vector<int>& LookUp(const ClassIDToClassIDs& table, int classID)
{
    // A class without rules needs something for the returned reference to point at, and one shared
    // empty list serves them all. Using find also keeps the query from inserting entries.
    static const std::vector<int> s_Empty;
    ClassIDToClassIDs::const_iterator found = table.find(classID);
    return found != table.end() ? found->second : s_Empty;
}
} // namespace

const std::vector<int>& RequiredComponentsFor(int classID) { return LookUp(GetTables().required, classID); }

const std::vector<int>& ConflictingComponentsFor(int classID) { return LookUp(GetTables().conflicting, classID); }

bool AllowsMultipleComponents(int classID) { return GetTables().multipleAllowed.count(classID) != 0; }
