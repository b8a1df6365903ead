/*
 * Stands between the device and six GL entries and passes on a call only if it would change the
 * state remembered in s_CallFilter. InstallGLESCallFilter saves the driver's entries and swaps in
 * the wrappers, which then share that one state: buffer binds feed the attribute records, and
 * deletes and vertex-array binds invalidate them. Code that changes the same GL state without
 * going through the table must be followed by ResetGLESCallFilter, or later calls may be dropped
 * wrongly.
 */
#include "Runtime/GfxDeviceGLES/GLESCallFilter.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct AttributeRecord
{
    // With a buffer bound this is an offset into it, so the record is meaningful only together
    // with arrayBuffer.
    const void* pointer;
    GLsizei stride;
    GLuint arrayBuffer;
    GLint size;
    GLenum type;
    GLboolean normalized;
    bool operator==(const AttributeRecord& other) const
    {
        return pointer == other.pointer && stride == other.stride && arrayBuffer == other.arrayBuffer &&
               size == other.size && type == other.type && normalized == other.normalized;
    }
};

struct CallFilterState
{
    GLuint buffers[5] = {};
    std::vector<AttributeRecord> attributes;
    std::vector<uint8_t> enabled;
    uint32_t* dirtyTransform = nullptr;
    decltype(GLESFunctions::BindBuffer) bindBuffer = nullptr;
    decltype(GLESFunctions::VertexAttribPointer) vertexAttribPointer = nullptr;
    decltype(GLESFunctions::DeleteBuffers) deleteBuffers = nullptr;
    decltype(GLESFunctions::BindVertexArray) bindVertexArray = nullptr;
    decltype(GLESFunctions::EnableVertexAttribArray) enableVertexAttribArray = nullptr;
    decltype(GLESFunctions::DisableVertexAttribArray) disableVertexAttribArray = nullptr;
};
CallFilterState s_CallFilter;

// Index into the five remembered bindings. Slot 0 is also the one FilteredVertexAttribPointer
// reads as the source buffer of an attribute.
int BufferSlot(GLenum target)
{
    switch (target)
    {
        case GL_ELEMENT_ARRAY_BUFFER: return 1;
        case kGLES_UNIFORM_BUFFER: return 2;
        case kGLES_TRANSFORM_FEEDBACK_BUFFER: return 3;
        case kGLES_COPY_WRITE_BUFFER: return 4;
        default: return 0;
    }
}

// Zero stands for unknown. The next bind of a real buffer differs from 0 and goes through, and a
// cleared record has size 0, which no valid attribute call uses (1 to 4), so the next pointer call
// goes through as well.
void ClearBindings()
{
    memset(s_CallFilter.buffers, 0, sizeof(s_CallFilter.buffers));
    std::fill(s_CallFilter.attributes.begin(), s_CallFilter.attributes.end(), AttributeRecord{});
}

void GL_APIENTRY FilteredBindBuffer(GLenum target, GLuint buffer)
{
    GLuint& slot = s_CallFilter.buffers[BufferSlot(target)];
    // Binding 0 is passed on even when the slot already holds 0, because after ClearBindings that
    // 0 does not prove the driver has nothing bound.
    if (buffer != 0 && buffer == slot)
        return;
    slot = buffer;
    s_CallFilter.bindBuffer(target, buffer);
    if (s_CallFilter.dirtyTransform)
        *s_CallFilter.dirtyTransform = 7;
}

void GL_APIENTRY FilteredVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                             GLsizei stride, const void* pointer)
{
    if (index < s_CallFilter.attributes.size())
    {
        // The bound array buffer is part of the comparison because GL captures it with the
        // pointer: offset 0 in buffer 4 and offset 0 in buffer 5 are different sources.
        const AttributeRecord record{pointer, stride, s_CallFilter.buffers[0], size, type, normalized};
        if (s_CallFilter.attributes[index] == record)
            return;
        s_CallFilter.attributes[index] = record;
    }
    s_CallFilter.vertexAttribPointer(index, size, type, normalized, stride, pointer);
}

void GL_APIENTRY FilteredDeleteBuffers(GLsizei count, const GLuint* names)
{
    // The driver may hand a deleted name out again. A record still carrying it would match the new
    // buffer's first pointer call and drop it, leaving the attribute without its new source.
    for (GLsizei i = 0; i < count; ++i)
        for (AttributeRecord& record : s_CallFilter.attributes)
            if (record.arrayBuffer == names[i])
                record = AttributeRecord{};
    s_CallFilter.deleteBuffers(count, names);
}

void GL_APIENTRY FilteredBindVertexArray(GLuint array)
{
    // Attribute pointers and the index buffer binding belong to the vertex array, so what was
    // remembered for the previous one says nothing about the next.
    ClearBindings();
    s_CallFilter.bindVertexArray(array);
}

void GL_APIENTRY FilteredEnableVertexAttribArray(GLuint index)
{
    // An index beyond the tracked count goes to the driver unfiltered, here as in the other
    // attribute wrappers.
    if (index < s_CallFilter.enabled.size())
    {
        if (s_CallFilter.enabled[index])
            return;
        s_CallFilter.enabled[index] = 1;
    }
    s_CallFilter.enableVertexAttribArray(index);
}

void GL_APIENTRY FilteredDisableVertexAttribArray(GLuint index)
{
    if (index < s_CallFilter.enabled.size())
    {
        if (!s_CallFilter.enabled[index])
            return;
        s_CallFilter.enabled[index] = 0;
    }
    s_CallFilter.disableVertexAttribArray(index);
}

// Stores the driver's entry and puts the wrapper in its place; a null entry stays null. A table
// filtered before keeps its driver entries (installing twice never wraps a wrapper).
template<typename Pointer> void Wrap(Pointer& entry, Pointer& driver, Pointer wrapper)
{
    if (entry == wrapper)
        return;
    // When the entry is null no wrapper is installed, which is why the wrappers call their saved
    // driver entries without testing them.
    driver = entry;
    if (entry)
        entry = wrapper;
}
}

void InstallGLESCallFilter(GLESFunctions& table, int attributeCount, uint32_t* dirtyTransform)
{
    // A negative count becomes 0, and then attribute calls all pass through. The enabled flags
    // start at 0, matching GL's initial state, so the attributes have to be disabled in the driver
    // at this point. The dirtyTransform pointer is kept and written on later binds, so it must
    // outlive the filter.
    s_CallFilter.attributes.assign(size_t(attributeCount > 0 ? attributeCount : 0), AttributeRecord{});
    s_CallFilter.enabled.assign(s_CallFilter.attributes.size(), 0);
    memset(s_CallFilter.buffers, 0, sizeof(s_CallFilter.buffers));
    s_CallFilter.dirtyTransform = dirtyTransform;
    Wrap(table.BindBuffer, s_CallFilter.bindBuffer, &FilteredBindBuffer);
    Wrap(table.VertexAttribPointer, s_CallFilter.vertexAttribPointer, &FilteredVertexAttribPointer);
    Wrap(table.DeleteBuffers, s_CallFilter.deleteBuffers, &FilteredDeleteBuffers);
    Wrap(table.BindVertexArray, s_CallFilter.bindVertexArray, &FilteredBindVertexArray);
    Wrap(table.EnableVertexAttribArray, s_CallFilter.enableVertexAttribArray, &FilteredEnableVertexAttribArray);
    Wrap(table.DisableVertexAttribArray, s_CallFilter.disableVertexAttribArray, &FilteredDisableVertexAttribArray);
}

void ResetGLESCallFilter()
{
    ClearBindings();
    std::fill(s_CallFilter.enabled.begin(), s_CallFilter.enabled.end(), uint8_t(0));
}

GLuint GetGLESFilteredBufferBinding(GLenum target) { return s_CallFilter.buffers[BufferSlot(target)]; }
