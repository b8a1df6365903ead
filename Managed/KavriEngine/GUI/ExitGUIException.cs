using System;

namespace KavriEngine
{
    /// <summary>Thrown by <see cref="GUIUtility.ExitGUI"/> to leave the current OnGUI at once.</summary>
    public sealed class ExitGUIException : Exception
    {
    }
}
