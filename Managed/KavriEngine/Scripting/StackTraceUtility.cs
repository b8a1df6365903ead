using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace KavriEngine
{
    /// <summary>
    /// Turns exceptions and call stacks into the text the engine logs: a message and a stack
    /// trace with one line per frame, "Namespace.Class:Method(ParameterTypes) (at file:line)"
    /// where the frame has source information.
    /// </summary>
    public static class StackTraceUtility
    {
        private static string projectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
                                                                out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException(
                    "ExtractStringFromExceptionInternal called with a null or non-exception object");

            StringBuilder trace = new StringBuilder();
            message = Describe(exception);
            // Inner exceptions first, innermost last, as they were thrown.
            for (Exception current = exception; current != null; current = current.InnerException)
            {
                if (current != exception)
                    trace.Append("Rethrow as ").Append(Describe(current)).Append('\n');
                AppendFrames(trace, new StackTrace(current, true));
            }
            stackTrace = trace.ToString();
        }

        /// <summary>The calling code's stack trace, one line per frame, without this method's own frame.</summary>
        public static string ExtractStackTrace()
        {
            StringBuilder trace = new StringBuilder();
            AppendFrames(trace, new StackTrace(1, true));
            return trace.ToString();
        }

        // Makes file paths under the project folder relative to it.
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;
            if (projectFolder.Length == 0)
                return oldString;
            return oldString.Replace("(at " + projectFolder, "(at ");
        }

        private static string Describe(Exception exception)
        {
            string type = exception.GetType().Name;
            return String.IsNullOrEmpty(exception.Message) ? type : type + ": " + exception.Message;
        }

        private static void AppendFrames(StringBuilder trace, StackTrace stack)
        {
            for (int i = 0; i < stack.FrameCount; ++i)
            {
                StackFrame frame = stack.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type != null)
                {
                    if (!String.IsNullOrEmpty(type.Namespace))
                        trace.Append(type.Namespace).Append('.');
                    trace.Append(type.Name).Append(':');
                }
                trace.Append(method.Name).Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; ++p)
                {
                    if (p > 0)
                        trace.Append(", ");
                    trace.Append(parameters[p].ParameterType.Name);
                }
                trace.Append(')');
                string file = frame.GetFileName();
                if (!String.IsNullOrEmpty(file))
                    trace.Append(" (at ").Append(file.Replace('\\', '/')).Append(':')
                        .Append(frame.GetFileLineNumber()).Append(')');
                trace.Append('\n');
            }
        }
    }
}
