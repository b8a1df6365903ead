// KavriEngine.CrashReport: the player keeps no crash reports between runs, so the list is empty
// and a report's data reads as nothing.
#include <vector>
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
MonoArray* CrashReport_CUSTOM_GetReports() { return StringVectorToManagedArray(std::vector<KavriStr>()); }

void CrashReport_CUSTOM_GetReportData(ICallString, double* secondsSinceEpoch, MonoString** text)
{
    *secondsSinceEpoch = 0.0;
    *text = scripting_string_new("");
}

bool CrashReport_CUSTOM_RemoveReport(ICallString) { return false; }
} // namespace
