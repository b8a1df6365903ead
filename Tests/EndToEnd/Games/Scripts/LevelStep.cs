using KavriEngine;

namespace LevelTests
{
    // One step of a chain of levels: a few frames after it wakes, it loads the next level in the
    // way its action names (or quits, or never returns), and it logs its lifecycle and the level
    // it finds itself in.
    public class LevelStep : MonoBehaviour
    {
        public string action = "";
        public string target = "";
        public int afterFrames = 2;
        // Above 0: game time steps by 1 / captureFramerate a frame from Awake on.
        public int captureFramerate = 0;

        private int frames;
        private AsyncOperation pending;

        private void Log(string text)
        {
            Debug.Log("[Levels] " + name + ": " + text);
        }

        void Awake()
        {
            Log("Awake");
            if (captureFramerate > 0)
                Time.captureFramerate = captureFramerate;
        }

        void Start()
        {
            Log("Start in level " + Application.loadedLevel + " '" + Application.loadedLevelName + "'");
        }

        void OnLevelWasLoaded(int level)
        {
            Log("OnLevelWasLoaded " + level);
        }

        void Update()
        {
            if (pending != null)
            {
                if (pending.isDone)
                {
                    Log("done " + action + " " + target);
                    pending = null;
                }
                return;
            }
            if (++frames != afterFrames)
                return;
            if (Time.captureFramerate > 0)
                Log("game time " + Time.time + " at " + Time.captureFramerate + " frames a second");
            Log(action + " " + target);
            switch (action)
            {
                case "load":
                    Application.LoadLevel(target);
                    break;
                case "additiveIndex":
                    Application.LoadLevelAdditive(int.Parse(target));
                    break;
                case "async":
                    pending = Application.LoadLevelAsync(target);
                    break;
                case "additiveAsync":
                    pending = Application.LoadLevelAdditiveAsync(target);
                    break;
                case "quit":
                    Application.Quit();
                    break;
                case "hang":
                    while (frames > 0)
                        frames = frames % 1000 + 1;
                    break;
            }
        }
    }
}
