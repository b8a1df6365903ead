using KavriEngine;

namespace Island
{
    // The pause menu: M opens it and stops the island's clock (the time scale goes to 0, so the
    // walker, the crab, the fire and the physics hold still), M or its Resume button closes it;
    // Restart begins the voyage again from the island, Quit ends the game.
    public class Menu : MonoBehaviour
    {
        private bool open;

        void Update()
        {
            if (Input.GetKeyDown("m"))
                Show(!open);
        }

        void OnDisable()
        {
            // A level load with the menu open must not leave the next scene paused.
            Time.timeScale = 1.0f;
        }

        private void Show(bool show)
        {
            open = show;
            Time.timeScale = show ? 0.0f : 1.0f;
            Log.Line("menu", show ? "opens: the island holds still" : "closes: the island goes on");
        }

        void OnGUI()
        {
            if (!open)
                return;
            Rect box = new Rect(Screen.width / 2 - 90, Screen.height / 2 - 70, 180, 140);
            GUI.Box(box, "Paused");
            if (GUI.Button(new Rect(box.x + 20, box.y + 30, 140, 26), "Resume"))
                Show(false);
            if (GUI.Button(new Rect(box.x + 20, box.y + 62, 140, 26), "Restart"))
            {
                Show(false);
                Voyage.Reset();
                Application.LoadLevel("Island");
            }
            if (GUI.Button(new Rect(box.x + 20, box.y + 94, 140, 26), "Quit"))
            {
                Log.Line("menu", "quit chosen");
                Application.Quit();
            }
        }
    }
}
