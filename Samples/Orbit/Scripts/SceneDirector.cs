using KavriEngine;

namespace Orbit
{
    // Lets the scene run for switchAfterSeconds of game time, then loads nextScene, or, when
    // there is none, removes itself and quits the game. When the scene has a pulse, it reports
    // how many beats it counted. The game runs the director before the other scripts of each
    // frame (its execution order is lower), so it decides on the frame before anything moves.
    public class SceneDirector : Lifecycle
    {
        public string nextScene = "";
        public float switchAfterSeconds = 2.0f;
        public Pulse pulse;

        private bool done;

        void OnLevelWasLoaded(int level)
        {
            Log("level " + level + " '" + Application.loadedLevelName + "' loaded");
        }

        void Update()
        {
            updateCount++;
            if (done || Time.timeSinceLevelLoad < switchAfterSeconds)
                return;
            done = true;
            string when = "after " + updateCount + " updates in scene '" + Application.loadedLevelName + "'";
            if (pulse != null)
                Log("the pulse of " + pulse.gameObject.name + " beat " + pulse.Beats + " times");
            if (nextScene.Length > 0)
            {
                Log(when + ": loading scene '" + nextScene + "'");
                Application.LoadLevel(nextScene);
                return;
            }
            Log(when + ": the last scene is done, quitting");
            Destroy(this);
            Application.Quit();
        }
    }
}
