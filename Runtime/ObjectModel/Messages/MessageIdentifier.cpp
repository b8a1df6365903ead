/*
 * Builds message identifiers and keeps the list of their addresses that the numbering later walks
 * to write the IDs back.
 */
#include "Runtime/ObjectModel/Messages/MessageIdentifier.h"

MessageIdentifier::RegisteredList& MessageIdentifier::GetRegisteredMessages()
{
    // Created by the first identifier's constructor, during static initialisation.
    static RegisteredList s_Registered;
    return s_Registered;
}

MessageIdentifier::MessageIdentifier(const char* name_, int options_, int parameterClassID_,
                                     const char* scriptParameterType_)
    : MessageIdentifier(name_, options_, parameterClassID_, scriptParameterType_, kDoNotRegister)
{
    // The list stores the bare address, so an identifier built this way must stay in place as long
    // as the list is used.
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::MessageIdentifier(const char* name_, int options_, int parameterClassID_,
                                     const char* scriptParameterType_, DoNotRegisterTag)
    : name(name_), scriptParameterType(scriptParameterType_), messageID(-1), parameterClassID(parameterClassID_),
      options(options_)
{
}
