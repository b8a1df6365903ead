/*
 * Holds the one shared script list, built on first use.
 */
#include "Runtime/Mono/GUIScriptList.h"

GUIScriptList& GetGUIScriptList()
{
    static GUIScriptList s_List;
    return s_List;
}
