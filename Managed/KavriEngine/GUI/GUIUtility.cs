using System;

namespace KavriEngine
{
    /// <summary>
    /// Helpers of the immediate-mode GUI. Not built in this player yet: it holds only the begin
    /// and end the engine calls around each OnGUI.
    /// </summary>
    public static class GUIUtility
    {
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
        }

        internal static void EndGUI(int layoutType)
        {
        }

        // True when the exception is the GUI's own way out and has been dealt with.
        internal static bool EndGUIFromException(Exception exception)
        {
            return false;
        }
    }
}
