using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The running game: quitting, its levels, paths, identity strings, frame-rate target and
    // the log callback.
    public sealed class Application
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Loads a level by name or by build index, replacing the current one.
        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        public static void LoadLevelAdditive(string levelName)
        {
            LoadLevelAsync(levelName, -1, true, true);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        // Null when the level is not in the build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetStreamProgressForLevelByName(string levelName);

        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        // The picture is taken at the end of the frame; superSize is clamped into [0, 16].
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void DontDestroyOnLoad(Object target);

        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(functionName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExternalCall(string script);

        public static extern string kavriVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildKavriVersion();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericKavriVersion(string version);

        public static extern string version { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string bundleIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern ApplicationInstallMode installMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern ApplicationSandboxType sandboxType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string productName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string companyName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string cloudProjectId { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        // A crash-test hook: ends the process abnormally (0 a null access, 1 a fatal error, 2 an abort).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void CommitSuicide(int mode);

        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern SystemLanguage systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        private static LogCallback s_LogCallbackHandler;
        private static LogCallback s_LogCallbackHandlerThreaded;

        // Log entries of the main thread.
        public static event LogCallback logMessageReceived
        {
            add
            {
                s_LogCallbackHandler += value;
                UpdateLogCallbackDefined();
            }
            remove
            {
                s_LogCallbackHandler -= value;
                UpdateLogCallbackDefined();
            }
        }

        // Log entries of every thread; handlers must be thread-safe.
        public static event LogCallback logMessageReceivedThreaded
        {
            add
            {
                s_LogCallbackHandlerThreaded += value;
                UpdateLogCallbackDefined();
            }
            remove
            {
                s_LogCallbackHandlerThreaded -= value;
                UpdateLogCallbackDefined();
            }
        }

        private static void UpdateLogCallbackDefined()
        {
            bool threaded = s_LogCallbackHandlerThreaded != null;
            SetLogCallbackDefined(threaded || s_LogCallbackHandler != null, threaded);
        }

        // Called by the engine for each log entry while a callback is defined.
        internal static void CallLogCallback(string condition, string stackTrace, LogType type, bool invokedOnMainThread)
        {
            if (invokedOnMainThread)
            {
                LogCallback handler = s_LogCallbackHandler;
                if (handler != null)
                    handler(condition, stackTrace, type);
            }
            LogCallback threadedHandler = s_LogCallbackHandlerThreaded;
            if (threadedHandler != null)
                threadedHandler(condition, stackTrace, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetLogCallbackDefined(bool defined, bool threaded);

        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern NetworkReachability internetReachability { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetUserAuthorizationRequestMode_Internal();

        internal static UserAuthorization GetUserAuthorizationRequestMode()
        {
            return (UserAuthorization)GetUserAuthorizationRequestMode_Internal();
        }

        public static extern bool submitAnalytics { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
