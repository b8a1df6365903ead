using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // Logging from scripts into the engine's log, with the object a message is about.
    public sealed class Debug
    {
        public static void DrawLine(Vector3 start, Vector3 end)
        {
            DrawLine(start, end, new Color(1, 1, 1, 1), 0.0f, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DebugBreak();

        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : "Null", null);
        }

        public static void Log(object message, Object context)
        {
            Internal_Log(0, message != null ? message.ToString() : "Null", context);
        }

        public static void LogFormat(string format, params object[] args)
        {
            Internal_Log(0, string.Format(format, args), null);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, message != null ? message.ToString() : "Null", null);
        }

        public static void LogWarning(object message, Object context)
        {
            Internal_Log(1, message != null ? message.ToString() : "Null", context);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, message != null ? message.ToString() : "Null", null);
        }

        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message != null ? message.ToString() : "Null", context);
        }

        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDeveloperConsole();

        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void OpenConsoleFile();
    }
}
