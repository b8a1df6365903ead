using KavriEngine;

namespace Island
{
    // The pause menu, on the heads-up canvas: M opens it and stops the island's clock (the time
    // scale goes to 0, so the walker, the crab, the fire and the physics hold still), M or its
    // Resume button closes it; Restart begins the voyage again from the island, Quit ends the
    // game. The panel and its buttons are canvas quads with canvas labels (`Gauge`,
    // the shared `Samples.HudLabel`); a click counts on the button whose rectangle holds the pointer.
    public class Menu : MonoBehaviour
    {
        public string canvasName = "Hud Canvas";
        public string panelName = "Menu Panel";

        private GameObject panel;
        private RectTransform resume, restart, quit;
        private bool open;

        void Start()
        {
            // The panel starts inactive (so its labels lay out no text until it shows): found
            // below its canvas, which finds inactive children too.
            GameObject canvas = GameObject.Find(canvasName);
            Transform found = canvas != null ? canvas.transform.Find(panelName) : null;
            if (found == null)
            {
                Debug.LogError("[menu] no panel '" + panelName + "' on the canvas '" + canvasName + "'");
                return;
            }
            panel = found.gameObject;
            resume = Button("Resume Button");
            restart = Button("Restart Button");
            quit = Button("Quit Button");
        }

        private RectTransform Button(string buttonName)
        {
            Transform button = panel.transform.Find(buttonName);
            if (button == null)
                Debug.LogError("[menu] the panel has no '" + buttonName + "'");
            return button as RectTransform;
        }

        void Update()
        {
            if (Input.GetKeyDown("m"))
                Show(!open);
            else if (open && Input.GetMouseButtonDown(0))
                Click(Input.mousePosition);
        }

        void OnDisable()
        {
            // A level load with the menu open must not leave the next scene paused.
            Time.timeScale = 1.0f;
        }

        private void Show(bool show)
        {
            if (panel == null)
                return;
            open = show;
            panel.SetActive(show);
            Time.timeScale = show ? 0.0f : 1.0f;
            Log.Line("menu", show ? "opens: the island holds still" : "closes: the island goes on");
        }

        private static bool Holds(RectTransform button, Vector2 point)
        {
            return button != null && RectTransformUtility.RectangleContainsScreenPoint(button, point);
        }

        private void Click(Vector2 point)
        {
            if (Holds(resume, point))
            {
                Log.Line("menu", "Resume clicked");
                Show(false);
            }
            else if (Holds(restart, point))
            {
                Log.Line("menu", "Restart clicked");
                Show(false);
                Voyage.Reset();
                Application.LoadLevel("Island");
            }
            else if (Holds(quit, point))
            {
                Log.Line("menu", "quit chosen");
                Application.Quit();
            }
        }
    }
}
