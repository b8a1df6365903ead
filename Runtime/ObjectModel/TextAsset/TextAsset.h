#pragma once
// TextAsset (class 49): an asset holding a text file's contents as raw bytes, and the base of the
// script asset (MonoScript) and of the shader assets (Shader, CGProgram). The text may hold any
// bytes, zeros included; scripts read it as a string or as a byte array.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

class TextAsset : public NamedObject
{
    REGISTER_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE(TextAsset)

public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    // --- Virtual operations added after Object's, in this order ---
    // SetScriptText(text, false).
    virtual void SetScript(const KavriStr& text);
    // Stores the text. Unless keepAll is set, text the managed runtime cannot turn into a string
    // keeps only its bytes below 127, in order, so scripts can always read it. Returns true.
    virtual bool SetScriptText(const KavriStr& text, bool keepAll);
    // The class a script asset names; a plain text names none (the empty string).
    virtual const KavriStr& GetScriptClassName() const;

    // Stores the text as it is (the shader asset keeps its own source this way).
    void SetScriptDontDirty(const KavriStr& text) { m_Script = text; }

    const KavriStr& GetScript() const { return m_Script; }
    const KavriStr& GetPathName() const { return m_PathName; }
    void SetPathName(const KavriStr& pathName) { m_PathName = pathName; }

private:
    KavriStr m_PathName; // the text's source file, carried as read
    KavriStr m_Script;   // the text (arbitrary bytes)
};
