using KavriEngine;

namespace Island
{
    // The sample's log lines: "[Island] <what>: <text>", one a line.
    public static class Log
    {
        public static void Line(string who, string text)
        {
            Debug.Log("[Island] " + who + ": " + text);
        }
    }
}
