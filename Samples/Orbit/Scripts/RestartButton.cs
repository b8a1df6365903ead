using KavriEngine;

namespace Orbit
{
    // A "Restart" button in the top right corner of the screen (the immediate-mode GUI) that
    // loads the level again: the score, the ball and the crates start over.
    public class RestartButton : Lifecycle
    {
        private void OnGUI()
        {
            if (!GUI.Button(new Rect(Screen.width - 110, 10, 100, 30), "Restart"))
                return;
            Log("restart: loading level " + Application.loadedLevel + " again");
            Application.LoadLevel(Application.loadedLevel);
        }
    }
}
