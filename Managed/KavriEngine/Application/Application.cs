using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The running game: quitting, its levels, its folders, its identity strings, the frame-rate
    /// target and the log callbacks.
    /// </summary>
    public static class Application
    {
        /// <summary>
        /// Asks the game to quit before its next frame. Every active game object's scripts get
        /// OnApplicationQuit first; one that calls <see cref="CancelQuit"/> there keeps the game
        /// running.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        /// <summary>
        /// Withdraws a request to quit; from OnApplicationQuit it keeps the game running. A quit
        /// that cannot be refused (the player being closed in batch mode) goes on regardless.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        /// <summary>The build index of the level loaded last.</summary>
        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The name of the level loaded last.</summary>
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Loads the level with the build index, replacing the current one in the next frame:
        /// every object not kept with <see cref="Object.DontDestroyOnLoad"/> is destroyed. A
        /// level not in the build is reported in the log and nothing happens.
        /// </summary>
        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        /// <summary>As <see cref="LoadLevel(int)"/>, for the level with the given name.</summary>
        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        /// <summary>
        /// Loads the level with the build index in the background, then replaces the current
        /// one with it; the operation tells how far it has come (null, with an error in the log,
        /// for a level not in the build).
        /// </summary>
        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        /// <summary>As <see cref="LoadLevelAsync(int)"/>, for the level with the given name.</summary>
        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        /// <summary>
        /// Adds the objects of the level with the build index to the current scene in the next
        /// frame, destroying nothing.
        /// </summary>
        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        /// <summary>As <see cref="LoadLevelAdditive(int)"/>, for the level with the given name.</summary>
        public static void LoadLevelAdditive(string levelName)
        {
            LoadLevelAsync(levelName, -1, true, true);
        }

        /// <summary>
        /// Adds the objects of the level with the build index to the current scene, loading them in
        /// the background.
        /// </summary>
        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        /// <summary>As <see cref="LoadLevelAdditiveAsync(int)"/>, for the level with the given name.</summary>
        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        // Null when the level is not in the build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive,
                                                            bool mustCompleteNextFrame);

        /// <summary>Whether a level is being loaded.</summary>
        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of levels in the build.</summary>
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// How much of a streamed level has arrived, from 0 to 1: 1 for every level of the build
        /// (this player streams nothing), else 0.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        /// <summary>How much of a streamed level has arrived: always 1 in this player, which streams nothing.</summary>
        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetStreamProgressForLevelByName(string levelName);

        /// <summary>The bytes of the game streamed so far: always 0 in this player.</summary>
        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the level with the build index can be loaded: whether it is in the build.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        /// <summary>Whether the level with the given name can be loaded.</summary>
        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        /// <summary>Whether the game is running (true in the player).</summary>
        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the game runs in the authoring tool: false in the player.</summary>
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the game runs in a web browser: false in this player.</summary>
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The platform the game runs on: <see cref="RuntimePlatform.WindowsPlayer"/> in this
        /// player.
        /// </summary>
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Saves a picture of the screen as a PNG file at the path (relative to the working folder)
        /// at the end of the frame.
        /// </summary>
        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        /// <summary>
        /// Saves a picture of the screen as a PNG file at the end of the frame, each pixel
        /// repeated <paramref name="superSize"/> times each way (clamped into [0, 16]; 0 and 1
        /// keep the screen's size). A later request in the same frame replaces an earlier one.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        /// <summary>Whether the game keeps running while its window does not have the focus.</summary>
        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void DontDestroyOnLoad(Object target);

        /// <summary>The path of the game's data folder (the "_Data" folder beside the player).</summary>
        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The "StreamingAssets" folder in the data folder, for files the game reads as they are.</summary>
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// A folder of the user's own, named after the company and product, for data the game
        /// keeps between runs; made when first asked for ("" when it cannot be made).
        /// </summary>
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// A folder in the user's temporary files, named after the company and product, for cached
        /// data ("" when it cannot be made).
        /// </summary>
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The source attribute of a web player's page; empty in this player.</summary>
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The address of a web player's data; empty in this player.</summary>
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Calls a function of a web player's page; this player only logs "External Call: " and the
        /// function's name.
        /// </summary>
        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(functionName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExternalCall(string script);

        /// <summary>The version of the engine the player is ("5.0.0f4").</summary>
        public static extern string kavriVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildKavriVersion();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericKavriVersion(string version);

        /// <summary>The game's own version string, from its player settings.</summary>
        public static extern string version { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The game's bundle identifier, from its player settings.</summary>
        public static extern string bundleIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How the game was installed: <see cref="ApplicationInstallMode.Unknown"/> in this player.</summary>
        public static extern ApplicationInstallMode installMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Whether the game runs in a sandbox: <see cref="ApplicationSandboxType.Unknown"/> in this
        /// player.
        /// </summary>
        public static extern ApplicationSandboxType sandboxType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The game's product name, from its player settings.</summary>
        public static extern string productName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The name of the game's company, from its player settings.</summary>
        public static extern string companyName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The game's cloud project identifier, from its player settings.</summary>
        public static extern string cloudProjectId { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether a web player's security sandbox applies: false in this player.</summary>
        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The host a web player's security sandbox allows: "" in this player.</summary>
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Opens the address with the desktop's default program for it (a web page in the browser).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        // A crash-test hook: ends the process abnormally (0 a null access, 1 a fatal error, 2 an abort).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void CommitSuicide(int mode);

        /// <summary>
        /// The frame rate the game tries to hold, in frames per second; -1 (the default), 0 or
        /// anything above 1000 means as fast as it can, at most 1000. The quality settings'
        /// vertical sync count, when set, decides instead.
        /// </summary>
        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The user's language, from the system's locale settings.</summary>
        public static extern SystemLanguage systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A handler of log entries: the message, its stack trace (may be empty) and its kind.</summary>
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        private static LogCallback s_LogCallbackHandler;
        private static LogCallback s_LogCallbackHandlerThreaded;

        /// <summary>Raised for each entry the main thread writes to the log.</summary>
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

        /// <summary>
        /// Raised for each entry any thread writes to the log, on that thread: handlers must be
        /// thread-safe.
        /// </summary>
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
        internal static void CallLogCallback(string condition, string stackTrace, LogType type,
                                             bool invokedOnMainThread)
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

        /// <summary>
        /// The priority of background loading: the higher it is, the more of each frame the
        /// main thread spends finishing what the loading thread has read.
        /// </summary>
        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the internet can be reached: this player always reports a local network.</summary>
        public static extern NetworkReachability internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// Asks the user's leave to use the devices in <paramref name="mode"/>; the operation is
        /// done when the user has answered.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        /// <summary>Whether the user has allowed every device in <paramref name="mode"/>.</summary>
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

        /// <summary>
        /// Whether the game allows the player to send its hardware statistics, from its player
        /// settings.
        /// </summary>
        public static extern bool submitAnalytics { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
