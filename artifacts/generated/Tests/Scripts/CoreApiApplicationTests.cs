using System;
using System.Reflection;
using System.Runtime.InteropServices;
using KavriEngine;

namespace KavriBindingTests
{
    public static class CoreApiApplicationTests
    {
        public static void Quit()
        {
            Application.Quit();
        }

        public static void QuitThenCancel()
        {
            Application.Quit();
            Application.CancelQuit();
        }

        // The game's identity and fixed answers, "|" between them.
        public static string Identity()
        {
            return string.Join("|", new string[] {
                Application.productName, Application.companyName, Application.version, Application.bundleIdentifier,
                Application.cloudProjectId, Application.kavriVersion, Application.platform.ToString(),
                Application.isEditor.ToString(), Application.isWebPlayer.ToString(), Application.isPlaying.ToString(),
                Application.installMode.ToString(), Application.sandboxType.ToString(),
                Application.webSecurityEnabled.ToString(), Application.webSecurityHostUrl, Application.srcValue,
                Application.absoluteURL, Application.internetReachability.ToString(),
                Application.submitAnalytics.ToString(), Application.streamedBytes.ToString() });
        }

        public static string Versions()
        {
            MethodInfo numeric =
                typeof(Application).GetMethod("GetNumericKavriVersion", BindingFlags.Static | BindingFlags.NonPublic);
            MethodInfo build =
                typeof(Application).GetMethod("GetBuildKavriVersion", BindingFlags.Static | BindingFlags.NonPublic);
            return numeric.Invoke(null, new object[] { "5.0.0f4" }) + " " +
                   numeric.Invoke(null, new object[] { "4.6.2p1" }) + " " + build.Invoke(null, null);
        }

        public static string Paths()
        {
            return Application.dataPath + "|" + Application.streamingAssetsPath;
        }

        // Level queries of a build with the native test's levels; -1 and the count are outside it.
        public static string Levels()
        {
            int count = Application.levelCount;
            return string.Join(" ", new string[] {
                count.ToString(), Application.loadedLevel.ToString(), "'" + Application.loadedLevelName + "'",
                Application.isLoadingLevel.ToString(),
                Application.CanStreamedLevelBeLoaded(-1).ToString(), Application.CanStreamedLevelBeLoaded(0).ToString(),
                Application.CanStreamedLevelBeLoaded(count).ToString(),
                Application.GetStreamProgressForLevel(-1).ToString(),
                Application.GetStreamProgressForLevel(count - 1).ToString(),
                Application.GetStreamProgressForLevel(count).ToString(),
                Application.GetStreamProgressForLevel("anything").ToString(),
                Application.CanStreamedLevelBeLoaded("Second").ToString(),
                Application.CanStreamedLevelBeLoaded("Missing").ToString() });
        }

        // A level that is not in the build: null, after the error that names it.
        public static string LoadingAMissingLevel()
        {
            using (LogCollector log = new LogCollector())
            {
                AsyncOperation operation = Application.LoadLevelAsync("Missing");
                return (operation == null) + " " + log.Lines;
            }
        }

        public static string Settings()
        {
            Application.targetFrameRate = 42;
            string text = Application.targetFrameRate + " ";
            Application.runInBackground = true;
            text += Application.runInBackground + " ";
            Application.runInBackground = false;
            text += Application.runInBackground + " ";
            Application.backgroundLoadingPriority = ThreadPriority.Low;
            text += Application.backgroundLoadingPriority + " ";
            Application.backgroundLoadingPriority = ThreadPriority.Normal;
            return text + Application.backgroundLoadingPriority;
        }

        public static string ExternalCallIsLogged()
        {
            using (LogCollector log = new LogCollector())
            {
                Application.ExternalCall("alert", 1);
                return log.Lines;
            }
        }

        public class Listener
        {
            public string calls = "";

            public void First(string text)
            {
                calls += "first:" + text + ";";
                throw new InvalidOperationException("first listener fails");
            }

            public void Second(string text)
            {
                calls += "second:" + text + ";";
            }
        }

        // A listener that throws is logged and the next still runs.
        public static string PersistentListenersRunPastAFailure()
        {
            Listener listener = new Listener();
            RuntimeMethodHandle[] methods = {
                typeof(Listener).GetMethod("First").MethodHandle, typeof(Listener).GetMethod("Second").MethodHandle };
            GCHandle handle = GCHandle.Alloc(methods);
            try
            {
                using (LogCollector log = new LogCollector())
                {
                    Type bindings = typeof(Application).Assembly.GetType("KavriEngine.WeakListenerBindings");
                    MethodInfo invoke = bindings.GetMethod("InvokeCallbacks");
                    invoke.Invoke(null, new object[] { listener, handle, new object[] { "hello" } });
                    invoke.Invoke(null, new object[] { null, handle, new object[] { "nobody" } });
                    return listener.calls + " | " + (log.Lines.IndexOf("Error Invoking KavriEvent") >= 0) + " " +
                           (log.Lines.IndexOf("first listener fails") >= 0);
                }
            }
            finally
            {
                handle.Free();
            }
        }
    }

    // Preferences of every type; the native test checks what reached the store.
    public static class CoreApiPlayerPrefsTests
    {
        public static string EveryType()
        {
            PlayerPrefs.SetInt("lives", -3);
            PlayerPrefs.SetFloat("volume", 0.25f);
            PlayerPrefs.SetString("name", "Zoë");
            PlayerPrefs.SetString(null, "under the empty key");
            return string.Join("|", new string[] {
                PlayerPrefs.GetInt("lives").ToString(), PlayerPrefs.GetFloat("volume").ToString(),
                PlayerPrefs.GetString("name"), PlayerPrefs.GetString(""), PlayerPrefs.HasKey("lives").ToString(),
                PlayerPrefs.HasKey("missing").ToString(),
                // Each kind reads only its own encoding: a float is 8 bytes, an integer 4.
                PlayerPrefs.GetInt("volume", 7).ToString(), PlayerPrefs.GetFloat("lives", 1.5f).ToString(),
                PlayerPrefs.GetString("lives", "default"), PlayerPrefs.GetString("missing", null) });
        }

        public static string DeleteKeyAndAll()
        {
            PlayerPrefs.SetInt("a", 1);
            PlayerPrefs.SetInt("b", 2);
            PlayerPrefs.DeleteKey("a");
            string text = PlayerPrefs.HasKey("a") + " " + PlayerPrefs.HasKey("b") + " ";
            PlayerPrefs.DeleteAll();
            PlayerPrefs.Save();
            return text + PlayerPrefs.HasKey("b") + " " + PlayerPrefs.GetInt("b", -1);
        }

        public static string ReadBack()
        {
            return PlayerPrefs.GetInt("lives") + "|" + PlayerPrefs.GetFloat("volume") + "|" +
                   PlayerPrefs.GetString("name");
        }

        // Without company and product names there is no store: setting throws.
        public static string SettingWithoutAStoreThrows()
        {
            try
            {
                PlayerPrefs.SetInt("lives", 1);
                return "stored";
            }
            catch (PlayerPrefsException exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }
    }
}
