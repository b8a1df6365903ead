#pragma once
// An interned, reference-counted name: object names and similar texts that are set rarely and
// copied often. Names of the common string buffer (CommonString.h) are pointed at, never
// allocated. Any other text lives in one heap block per assignment, laid out as
//
//     bytes 0-3  header: bits 0-15 the holder count, bits 16-31 the MemLabelIdentifier
//     bytes 4... the text and its NUL          <- the ConstantString points here
//
// which copies share by reference count (atomically, so values may be copied and released on
// any thread). A block holds at most 65535 holders; a further copy gets a block of its own
// rather than letting the count run into the label bits.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabels.h"

class ConstantString
{
public:
    enum : uint32_t
    {
        kMaxHolders = 0xFFFF,
        kCountMask = 0xFFFF,
        kLabelShift = 16
    };

    // The shared empty text.
    ConstantString();
    ConstantString(const char* text, MemLabelId label) : m_Buffer(nullptr) { AssignText(text, label); }
    ConstantString(const ConstantString& other) : m_Buffer(nullptr) { Assign(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        Assign(other);
        return *this;
    }
    ~ConstantString() { Release(); }

    // Interns the text when the common buffer holds an equal one, else copies it into a new
    // block allocated with the label (16-byte aligned). Null counts as the empty text.
    void AssignText(const char* text, MemLabelId label);
    // The same for the first length bytes of text, which need not be NUL-terminated (a name
    // read straight out of a file's bytes); the text ends early at a NUL among them.
    void AssignText(const char* text, size_t length, MemLabelId label);
    // Shares the other's text (one atomic increment for a heap block).
    void Assign(const ConstantString& other);
    // Drops the text and leaves the pointer null.
    void Release();
    // Drops the text and points at the shared empty text (the state of a new value).
    void Reset();

    // The NUL-terminated text; null only after Release.
    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer == nullptr || m_Buffer[0] == '\0'; }
    // Whether the text lies in the common buffer (then it is neither counted nor freed).
    bool IsCommonString() const;

    // Equal texts, byte by byte (null equals only null).
    friend bool operator==(const ConstantString& a, const ConstantString& b);
    friend bool operator==(const ConstantString& a, const char* text);

private:
    const char* m_Buffer; // text in the common buffer, text of a heap block, or null
};
