using System;

namespace KavriTests
{
    // Static methods the run-on-load manager's tests name in its tables; each call is recorded.
    public static class RunOnLoadLog
    {
        static string calls = "";

        public static void Add(string call)
        {
            calls += (calls.Length == 0 ? "" : " ") + call;
        }

        public static string Take()
        {
            string taken = calls;
            calls = "";
            return taken;
        }
    }

    public static class RunOnLoadFirst
    {
        public static void Engine() { RunOnLoadLog.Add("First.Engine"); }
        public static void Game() { RunOnLoadLog.Add("First.Game"); }
        public static void Throws()
        {
            RunOnLoadLog.Add("First.Throws");
            throw new InvalidOperationException("run-on-load failure");
        }
        // Only a parameterless overload may run, whichever is declared first.
        public static void Overloaded(int value) { RunOnLoadLog.Add("First.Overloaded(" + value + ")"); }
        public static void Overloaded() { RunOnLoadLog.Add("First.Overloaded()"); }
        public static void NeedsValue(string value) { RunOnLoadLog.Add("First.NeedsValue(" + value + ")"); }
    }

    public class RunOnLoadSecond
    {
        public static void Game() { RunOnLoadLog.Add("Second.Game"); }
        public void Instance() { RunOnLoadLog.Add("Second.Instance"); }

        public static class Nested
        {
            public static void Game() { RunOnLoadLog.Add("Second.Nested.Game"); }
        }
    }
}

// A class of the global namespace.
public static class RunOnLoadGlobal
{
    public static void Game() { KavriTests.RunOnLoadLog.Add("Global.Game"); }
}
