using System;

namespace KavriEngine
{
    /// <summary>
    /// The immediate-mode GUI that scripts draw from OnGUI. Not built in this player yet: it holds
    /// only the entry the engine calls for GUI windows.
    /// </summary>
    public static class GUI
    {
        internal static void CallWindowDelegate(Delegate function, int id, int instanceID)
        {
        }
    }
}
