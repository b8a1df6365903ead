using KavriEngine;

namespace GUITests
{
    // A game that sets no skin of its own: a button, a toggle, a text field and a scroll view with
    // both bars drawn with the skin the GUI falls back to, logging the skin's button style once.
    public class GUISkinProbe : MonoBehaviour
    {
        bool toggle = true;
        string text = "typed";
        bool logged;

        void OnGUI()
        {
            if (!logged)
            {
                logged = true;
                GUIStyle button = GUI.skin.button;
                Debug.Log("skin: button background " + (button.normal.background != null) + " padding " +
                          button.padding.left + " " + button.padding.top);
            }
            GUI.Button(new Rect(20, 20, 120, 30), "Go");
            toggle = GUI.Toggle(new Rect(20, 70, 120, 20), toggle, "Sound");
            text = GUI.TextField(new Rect(20, 100, 160, 24), text);
            GUI.BeginScrollView(new Rect(200, 20, 100, 80), Vector2.zero, new Rect(0, 0, 200, 200));
            GUI.EndScrollView();
        }
    }
}
