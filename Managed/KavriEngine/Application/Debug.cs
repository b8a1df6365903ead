using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Writing to the game's log (the player's "output_log.txt", or standard output) from
    /// scripts, with the object an entry is about.
    /// </summary>
    public static class Debug
    {
        /// <summary>Draws a white line in the scene view for one frame; the player draws nothing.</summary>
        public static void DrawLine(Vector3 start, Vector3 end)
        {
            DrawLine(start, end, new Color(1, 1, 1, 1), 0.0f, true);
        }

        /// <summary>
        /// Draws a line in the scene view for <paramref name="duration"/> seconds; the player draws
        /// nothing.
        /// </summary>
        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                          float duration, bool depthTest);

        /// <summary>Pauses the game in the authoring tool; this player does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        /// <summary>Breaks into an attached native debugger; this player does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DebugBreak();

        /// <summary>Writes the message (its <c>ToString()</c>, "Null" for null) to the log.</summary>
        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : "Null", null);
        }

        /// <summary>Writes the message to the log as being about <paramref name="context"/>.</summary>
        public static void Log(object message, Object context)
        {
            Internal_Log(0, message != null ? message.ToString() : "Null", context);
        }

        /// <summary>Writes <c>string.Format(format, args)</c> to the log.</summary>
        public static void LogFormat(string format, params object[] args)
        {
            Internal_Log(0, string.Format(format, args), null);
        }

        /// <summary>Writes the message to the log as a warning.</summary>
        public static void LogWarning(object message)
        {
            Internal_Log(1, message != null ? message.ToString() : "Null", null);
        }

        /// <summary>Writes the message to the log as a warning about <paramref name="context"/>.</summary>
        public static void LogWarning(object message, Object context)
        {
            Internal_Log(1, message != null ? message.ToString() : "Null", context);
        }

        /// <summary>Writes the message to the log as an error.</summary>
        public static void LogError(object message)
        {
            Internal_Log(2, message != null ? message.ToString() : "Null", null);
        }

        /// <summary>Writes the message to the log as an error about <paramref name="context"/>.</summary>
        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message != null ? message.ToString() : "Null", context);
        }

        /// <summary>
        /// Writes the exception to the log with its message and stack trace, as an uncaught one
        /// would be.
        /// </summary>
        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

        /// <summary>Writes the exception to the log as being about <paramref name="context"/>.</summary>
        public static void LogException(Exception exception, Object context)
        {
            Internal_LogException(exception, context);
        }

        // level 0 a log line, 1 a warning, anything else an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(int level, string message, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void WriteLineToLogFile(string message);

        /// <summary>Clears the development console; the player has none, so nothing happens.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDeveloperConsole();

        /// <summary>
        /// Whether the development console is shown: always false in this player, and setting it
        /// does nothing.
        /// </summary>
        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the game was built as a development build.</summary>
        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void OpenConsoleFile();
    }
}
