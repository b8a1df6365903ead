using KavriEngine;

namespace GUITests
{
    // An immediate-mode GUI as a game draws it, logging one "gui:" line per happening: a button
    // (a solid mid-grey background made here, white centred "Press" in the game's font at its own
    // size, padding 6 on the sides and 3 above and below) at (20, 20, 120, 30) in pixels from the
    // top left, a toggle at (20, 70, 120, 20), a text field at (20, 100, 160, 24) and a window
    // (ID 1) at (180, 20, 120, 100) with a button at (10, 40, 100, 24) inside it and its top 20
    // pixels to drag.
    public class GUIProbe : MonoBehaviour
    {
        public Font font;
        // The window's look as the game's description gives it: a nine-sliced frame texture (a
        // light 3-texel border around a dark middle), its title centred at the top.
        public GUIStyle windowStyle;
        GUIStyle buttonStyle;
        bool toggle;
        string text = "";
        string loggedText = "";
        Rect windowRect = new Rect(180, 20, 120, 100);
        Rect loggedWindowRect;

        void Start()
        {
            Texture2D grey = new Texture2D(4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    grey.SetPixel(x, y, new Color(0.5f, 0.5f, 0.5f, 1f));
            grey.Apply();
            buttonStyle = new GUIStyle();
            buttonStyle.normal.background = grey;
            buttonStyle.hover.background = grey;
            buttonStyle.active.background = grey;
            buttonStyle.normal.textColor = Color.white;
            buttonStyle.hover.textColor = Color.white;
            buttonStyle.active.textColor = Color.white;
            buttonStyle.alignment = 4;
            buttonStyle.font = font;
            RectOffset padding = buttonStyle.padding;
            padding.left = 6;
            padding.right = 6;
            padding.top = 3;
            padding.bottom = 3;
            loggedWindowRect = windowRect;
            Debug.Log("gui: ready");
        }

        void OnGUI()
        {
            if (buttonStyle == null)
                return;
            if (GUI.Button(new Rect(20, 20, 120, 30), "Press", buttonStyle))
                Debug.Log("gui: button clicked");
            bool before = toggle;
            toggle = GUI.Toggle(new Rect(20, 70, 120, 20), toggle, "Toggle");
            if (toggle != before)
                Debug.Log("gui: toggle " + (toggle ? "on" : "off"));
            text = GUI.TextField(new Rect(20, 100, 160, 24), text);
            if (text != loggedText)
            {
                loggedText = text;
                Debug.Log("gui: text [" + text + "]");
            }
            windowRect = GUI.Window(1, windowRect, DrawWindow, "Window", windowStyle);
            if (windowRect.x != loggedWindowRect.x || windowRect.y != loggedWindowRect.y)
            {
                loggedWindowRect = windowRect;
                Debug.Log("gui: window at " + windowRect.x + " " + windowRect.y);
            }
        }

        void DrawWindow(int id)
        {
            if (GUI.Button(new Rect(10, 40, 100, 24), "Inside", buttonStyle))
                Debug.Log("gui: window " + id + " button clicked");
            GUI.DragWindow(new Rect(0, 0, 120, 20));
        }
    }
}
