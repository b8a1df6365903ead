using KavriEngine;

namespace Orbit
{
    // Counts the scene's frames and, after switchAfterFrames of them, moves on to nextScene (or
    // ends the game when there is none). Scene loading and quitting reach scripts with the
    // application bindings; until then the director announces the change it is due to make.
    public class SceneDirector : Lifecycle
    {
        public string nextScene = "";
        public int switchAfterFrames = 100;

        private bool announced;

        void Update()
        {
            updateCount++;
            if (announced || updateCount < switchAfterFrames)
                return;
            announced = true;
            if (nextScene.Length > 0)
                Log("frame " + updateCount + ": switching to scene '" + nextScene + "'");
            else
                Log("frame " + updateCount + ": the last scene is done, quitting");
        }
    }
}
