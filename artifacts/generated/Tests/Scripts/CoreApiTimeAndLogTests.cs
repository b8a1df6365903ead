using System;
using System.Globalization;
using System.Reflection;
using KavriEngine;

namespace KavriBindingTests
{
    // Log entries as scripts see them through Application.logMessageReceived: "Type:message"
    // lines. Collecting also proves the log callback path from the engine back to scripts.
    public sealed class LogCollector : IDisposable
    {
        private string m_Lines = "";

        public LogCollector()
        {
            Application.logMessageReceived += Collect;
        }

        private void Collect(string condition, string stackTrace, LogType type)
        {
            m_Lines += type + ":" + condition + ";";
        }

        public string Lines { get { return m_Lines; } }

        public void Dispose()
        {
            Application.logMessageReceived -= Collect;
        }
    }

    public static class CoreApiTimeTests
    {
        static string G9(float value)
        {
            return value.ToString("G9", CultureInfo.InvariantCulture);
        }

        // The clocks and counters the native test prepared, in a fixed order.
        public static string Clocks()
        {
            return string.Join(" ", new string[] {
                G9(Time.time), G9(Time.timeSinceLevelLoad), G9(Time.deltaTime), G9(Time.smoothDeltaTime),
                G9(Time.fixedTime), G9(Time.fixedDeltaTime), G9(Time.unscaledTime), G9(Time.unscaledDeltaTime),
                G9(Time.maximumDeltaTime), G9(Time.timeScale), Time.frameCount.ToString(),
                Time.renderedFrameCount.ToString(), G9(Time.realtimeSinceStartup) });
        }

        // 0 and 100 are accepted; outside that the scale stays and an error is logged.
        public static string TimeScaleStaysInItsRange()
        {
            using (LogCollector log = new LogCollector())
            {
                string text = "";
                foreach (float scale in new float[] { 100.0f, 100.5f, -0.1f, 0.0f })
                {
                    Time.timeScale = scale;
                    text += G9(Time.timeScale) + " ";
                }
                return text + "| " + log.Lines;
            }
        }

        public static string FixedAndMaximumStepsAreClamped()
        {
            Time.maximumDeltaTime = 0.1f;
            Time.fixedDeltaTime = 0.0f;
            string text = G9(Time.fixedDeltaTime) + " ";
            Time.fixedDeltaTime = 20.0f;
            text += G9(Time.fixedDeltaTime) + " " + G9(Time.maximumDeltaTime) + " ";
            Time.fixedDeltaTime = 0.5f;
            Time.maximumDeltaTime = 0.01f;
            text += G9(Time.maximumDeltaTime) + " ";
            Time.captureFramerate = 30;
            return text + Time.captureFramerate;
        }
    }

    public static class CoreApiDebugTests
    {
        // One entry of each level, the object it concerns, a null message and an exception.
        public static string LogEveryLevel()
        {
            using (LogCollector log = new LogCollector())
            {
                Debug.Log("plain");
                Debug.LogWarning("careful");
                Debug.LogError("broken");
                Debug.Log(null);
                Debug.LogFormat("{0} + {1}", 1, 2);
                Debug.LogException(new InvalidOperationException("thrown on purpose"));
                return log.Lines;
            }
        }

        const BindingFlags kInternalStatic = BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public;

        // Levels past 2 still log errors.
        public static void LogAtLevels()
        {
            MethodInfo log = typeof(Debug).GetMethod("Internal_Log", kInternalStatic);
            foreach (int level in new int[] { 0, 1, 2, 3, 100 })
                log.Invoke(null, new object[] { level, "level " + level, null });
        }

        // The console streams of scripts, once sent to the log (the writer is the engine's own).
        public static void WriteToTheConsole()
        {
            Type writer = typeof(Debug).Assembly.GetType("KavriEngine.KavriLogWriter");
            writer.GetMethod("Init", kInternalStatic).Invoke(null, null);
            Console.Write("first part, ");
            Console.Write((string)null);
            Console.WriteLine("second part");
        }

        public static string Flags()
        {
            Debug.developerConsoleVisible = true;
            Debug.DrawLine(Vector3.zero, Vector3.one);
            Debug.Break();
            Debug.ClearDeveloperConsole();
            return Debug.isDebugBuild + " " + Debug.developerConsoleVisible;
        }
    }
}
