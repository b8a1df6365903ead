#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

namespace
{
// The meta flags of the two fields in the stored layout (stored only: reading ignores them).
const TransferMetaFlags kScriptTextFlags = TransferMetaFlags(0x4000001);
const TransferMetaFlags kPathNameFlags = kMetaInnerField;

// Bytes of 127 and above are what make a text unreadable as a managed string.
KavriStr KeepBytesBelow127(const KavriStr& text)
{
    KavriStr kept;
    kept.reserve(text.size());
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) < 127)
            kept.push_back(c);
    }
    return kept;
}
} // namespace

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void TextAsset::SetScript(const KavriStr& text) { SetScriptText(text, false); }

bool TextAsset::SetScriptText(const KavriStr& text, bool keepAll)
{
    m_Script = text;
    if (!keepAll && !GetScriptingHost().CanMakeManagedString(m_Script.data(), m_Script.size()))
        m_Script = KeepBytesBelow127(m_Script);
    return true;
}

const KavriStr& TextAsset::GetScriptClassName() const
{
    static const KavriStr kNoClass;
    return kNoClass;
}

template<class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Script, "m_Script", kScriptTextFlags);
    transfer.Transfer(m_PathName, "m_PathName", kPathNameFlags);
}

IMPLEMENT_REGISTER_CLASS(TextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
