// Object liveness for the unloading of unused assets: which managed objects of a filter class
// are reachable from the static fields of the loaded classes, or from a given root. The walk
// follows reference fields and reference arrays through the runtime's reflection interface;
// references held inside value-type fields are not followed.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/tokentype.h>
#include "External/MonoShim/KavriMonoShim.h"
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#define KAVRI_SHIM_EXPORT extern "C" __attribute__((visibility("default")))

typedef void (*LivenessReport)(MonoObject** objects, int count, void* userData);
// The engine's opaque handle of a calculation. It calls these functions through pointers that
// name this type, so their own signatures name it too (a call through a pointer of another
// function type is undefined).
typedef struct _MonoLivenessState MonoLivenessState;

namespace
{
struct LivenessState
{
    MonoClass* filter;
    uint32_t maximumCount;
    LivenessReport report;
    void* userData;
    std::unordered_set<MonoObject*> visited;
    std::vector<MonoObject*> pending; // objects whose fields are still to be walked
    std::vector<MonoObject*> reached; // of the filter class, not yet reported
};

bool IsReferenceType(MonoType* type)
{
    switch (mono_type_get_type(type))
    {
        case MONO_TYPE_STRING:
        case MONO_TYPE_CLASS:
        case MONO_TYPE_OBJECT:
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_ARRAY: return true;
        case MONO_TYPE_GENERICINST: return !mono_class_is_valuetype(mono_class_from_mono_type(type));
        default: return false;
    }
}

void Flush(LivenessState& state)
{
    if (!state.reached.empty())
        state.report(state.reached.data(), static_cast<int>(state.reached.size()), state.userData);
    state.reached.clear();
}

void Visit(LivenessState& state, MonoObject* object)
{
    if (object == nullptr || !state.visited.insert(object).second)
        return;
    MonoClass* klass = mono_object_get_class(object);
    if (state.filter == nullptr || mono_class_is_subclass_of(klass, state.filter, 0))
    {
        state.reached.push_back(object);
        if (state.reached.size() >= state.maximumCount)
            Flush(state);
    }
    state.pending.push_back(object);
}

void WalkObject(LivenessState& state, MonoObject* object)
{
    MonoClass* klass = mono_object_get_class(object);
    if (mono_class_get_rank(klass) > 0)
    {
        MonoClass* element = mono_class_get_element_class(klass);
        if (mono_class_is_valuetype(element))
            return;
        MonoArray* array = reinterpret_cast<MonoArray*>(object);
        const uintptr_t length = mono_array_length(array);
        for (uintptr_t i = 0; i < length; ++i)
            Visit(state, *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(void*), i)));
        return;
    }
    for (MonoClass* level = klass; level != nullptr; level = mono_class_get_parent(level))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(level, &iterator))
        {
            if ((mono_field_get_flags(field) & FIELD_ATTRIBUTE_STATIC) != 0 ||
                !IsReferenceType(mono_field_get_type(field)))
                continue;
            MonoObject* value = nullptr;
            mono_field_get_value(object, field, &value);
            Visit(state, value);
        }
    }
}

void Drain(LivenessState& state)
{
    while (!state.pending.empty())
    {
        MonoObject* object = state.pending.back();
        state.pending.pop_back();
        WalkObject(state, object);
    }
}

// A generic definition, or a class nested in one (which shares its open type parameters without
// an arity mark of its own): its statics exist only per instantiation, and the runtime cannot
// lay out a vtable for the open class.
bool IsOpenGenericClass(MonoClass* klass)
{
    for (MonoClass* level = klass; level != nullptr; level = mono_class_get_nesting_type(level))
    {
        if (mono_class_is_generic(level))
            return true;
    }
    return false;
}

// The classes that have had a vtable made in some domain, recorded from the runtime's
// vtable-loaded event (on any thread) from the moment this library is loaded, before the runtime
// starts. A class without a vtable has no static storage yet, so nothing to walk: asking for its
// vtable would lay it out and initialise it only to read null fields.
struct ClassesWithVTables
{
    std::mutex lock;
    std::unordered_set<MonoClass*> classes;
};

ClassesWithVTables& VTableRecord()
{
    static ClassesWithVTables* const record = new ClassesWithVTables(); // kept to the end of the process
    return *record;
}

void RecordLoadedVTable(MonoProfiler*, MonoVTable* vtable)
{
    ClassesWithVTables& record = VTableRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    record.classes.insert(mono_vtable_class(vtable));
}

// Null when the runtime refused the callback, or had already started when this library was
// loaded (vtables made before are not in the record): every class then counts as having one.
const MonoProfilerHandle s_VTableEvents = []() -> MonoProfilerHandle {
    VTableRecord();
    if (mono_get_root_domain() != nullptr)
        return nullptr;
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    if (handle != nullptr)
        mono_profiler_set_vtable_loaded_callback(handle, &RecordLoadedVTable);
    return handle;
}();

bool HasVTable(MonoClass* klass)
{
    if (s_VTableEvents == nullptr)
        return true;
    ClassesWithVTables& record = VTableRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    return record.classes.count(klass) != 0;
}

void VisitStatics(LivenessState& state, MonoClass* klass)
{
    if (IsOpenGenericClass(klass) || !HasVTable(klass))
        return;
    MonoVTable* vtable = nullptr;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        const uint32_t flags = mono_field_get_flags(field);
        if ((flags & FIELD_ATTRIBUTE_STATIC) == 0 || (flags & FIELD_ATTRIBUTE_LITERAL) != 0 ||
            !IsReferenceType(mono_field_get_type(field)))
            continue;
        if (vtable == nullptr && (vtable = mono_class_vtable(mono_domain_get(), klass)) == nullptr)
            return;
        MonoObject* value = nullptr;
        mono_field_static_get_value(vtable, field, &value);
        Visit(state, value);
    }
}

// Whether a field signature (its blob) may type the field as a reference; shapes it does not
// know count as references, so that the class is loaded and asked.
bool SignatureMayBeReference(MonoImage* image, uint32_t blobIndex)
{
    const char* signature = mono_metadata_blob_heap(image, blobIndex);
    mono_metadata_decode_blob_size(signature, &signature);
    // 0x06: a field signature.
    if (static_cast<uint8_t>(*signature++) != 0x06)
        return true;
    // Custom modifiers (required 0x1f, optional 0x20), each with a compressed type token.
    while (static_cast<uint8_t>(*signature) == 0x1f || static_cast<uint8_t>(*signature) == 0x20)
        mono_metadata_decode_value(signature + 1, &signature);
    switch (static_cast<uint8_t>(*signature))
    {
        case MONO_TYPE_BOOLEAN:
        case MONO_TYPE_CHAR:
        case MONO_TYPE_I1:
        case MONO_TYPE_U1:
        case MONO_TYPE_I2:
        case MONO_TYPE_U2:
        case MONO_TYPE_I4:
        case MONO_TYPE_U4:
        case MONO_TYPE_I8:
        case MONO_TYPE_U8:
        case MONO_TYPE_R4:
        case MONO_TYPE_R8:
        case MONO_TYPE_I:
        case MONO_TYPE_U:
        case MONO_TYPE_PTR:
        case MONO_TYPE_FNPTR:
        case MONO_TYPE_TYPEDBYREF:
        case MONO_TYPE_VALUETYPE: return false;
        case MONO_TYPE_GENERICINST: return static_cast<uint8_t>(signature[1]) != MONO_TYPE_VALUETYPE;
        default: return true;
    }
}

// Whether the type definition of a (1-based) row declares a static field that is not a constant
// and may hold a reference, read from the metadata tables alone: most types declare none, and
// loading their classes only to find that out costs more than the rest of the walk (the core
// library defines thousands). Images whose field table is reached through an indirection table
// are not read this way.
bool MayHaveStaticReferences(MonoImage* image, int row, int typeRows)
{
    if (mono_image_get_table_rows(image, MONO_TABLE_FIELD_POINTER) > 0)
        return true;
    const MonoTableInfo* types = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    const MonoTableInfo* fields = mono_image_get_table_info(image, MONO_TABLE_FIELD);
    const uint32_t fieldRows = static_cast<uint32_t>(mono_table_info_get_rows(fields));
    // The type's fields run from its field-list entry to the next type's (1-based indices).
    const uint32_t first = mono_metadata_decode_row_col(types, row - 1, MONO_TYPEDEF_FIELD_LIST);
    const uint32_t end =
        row < typeRows ? mono_metadata_decode_row_col(types, row, MONO_TYPEDEF_FIELD_LIST) : fieldRows + 1;
    for (uint32_t field = first; field < end && field <= fieldRows; ++field)
    {
        const int index = static_cast<int>(field - 1);
        const uint32_t flags = mono_metadata_decode_row_col(fields, index, MONO_FIELD_FLAGS);
        if ((flags & FIELD_ATTRIBUTE_STATIC) != 0 && (flags & FIELD_ATTRIBUTE_LITERAL) == 0 &&
            SignatureMayBeReference(image, mono_metadata_decode_row_col(fields, index, MONO_FIELD_SIGNATURE)))
            return true;
    }
    return false;
}

void VisitAssemblyStatics(MonoAssembly* assembly, void* userData)
{
    LivenessState& state = *static_cast<LivenessState*>(userData);
    MonoImage* image = mono_assembly_get_image(assembly);
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row 1 is the pseudo-class <Module>.
    for (int row = 2; row <= rows; ++row)
    {
        if (!MayHaveStaticReferences(image, row, rows))
            continue;
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass != nullptr)
            VisitStatics(state, klass);
    }
}
} // namespace

KAVRI_SHIM_EXPORT MonoLivenessState* mono_kavri_liveness_calculation_begin(MonoClass* filter, uint32_t maximumCount,
                                                                           LivenessReport report, void* userData)
{
    LivenessState* state = new LivenessState();
    state->filter = filter;
    state->maximumCount = maximumCount > 0 ? maximumCount : 1;
    state->report = report;
    state->userData = userData;
    return reinterpret_cast<MonoLivenessState*>(state);
}

KAVRI_SHIM_EXPORT void mono_kavri_liveness_calculation_from_statics(MonoLivenessState* opaque)
{
    LivenessState& state = *reinterpret_cast<LivenessState*>(opaque);
    mono_assembly_foreach(reinterpret_cast<MonoFunc>(&VisitAssemblyStatics), &state);
    Drain(state);
    Flush(state);
}

KAVRI_SHIM_EXPORT void mono_kavri_liveness_calculation_from_root(MonoObject* root, MonoLivenessState* opaque)
{
    LivenessState& state = *reinterpret_cast<LivenessState*>(opaque);
    Visit(state, root);
    Drain(state);
    Flush(state);
}

KAVRI_SHIM_EXPORT void mono_kavri_liveness_calculation_end(MonoLivenessState* opaque)
{
    delete reinterpret_cast<LivenessState*>(opaque);
}

// The lower-level steps of the calculation: the runtime keeps its world running during the
// walk, so there is nothing to stop, allocate or finalise separately.
KAVRI_SHIM_EXPORT MonoLivenessState* mono_kavri_liveness_allocate_struct(MonoClass* filter, uint32_t maximumCount,
                                                                         LivenessReport report, void* userData)
{
    return mono_kavri_liveness_calculation_begin(filter, maximumCount, report, userData);
}
KAVRI_SHIM_EXPORT void mono_kavri_liveness_stop_gc_world() {}
KAVRI_SHIM_EXPORT void mono_kavri_liveness_finalize(void*) {}
KAVRI_SHIM_EXPORT void mono_kavri_liveness_start_gc_world() {}
KAVRI_SHIM_EXPORT void mono_kavri_liveness_free_struct(MonoLivenessState* opaque)
{
    mono_kavri_liveness_calculation_end(opaque);
}
