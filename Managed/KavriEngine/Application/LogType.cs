namespace KavriEngine
{
    /// <summary>
    /// The kinds of log entries handed to the log callbacks
    /// (<see cref="Application.logMessageReceived"/>).
    /// </summary>
    public enum LogType
    {
        /// <summary>An error (<see cref="Debug.LogError(object)"/> and the engine's errors).</summary>
        Error = 0,

        /// <summary>A failed assertion.</summary>
        Assert = 1,

        /// <summary>A warning (<see cref="Debug.LogWarning(object)"/>).</summary>
        Warning = 2,

        /// <summary>An ordinary message (<see cref="Debug.Log(object)"/>).</summary>
        Log = 3,

        /// <summary>
        /// An exception (<see cref="Debug.LogException(System.Exception)"/> and exceptions thrown
        /// out of scripts).
        /// </summary>
        Exception = 4
    }
}
