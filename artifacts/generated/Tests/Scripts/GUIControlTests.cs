using System;
using System.Globalization;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // A typical OnGUI of a game's options screen: volume and brightness sliders, a scroll bar, a
    // difficulty toolbar, a grid of levels, a password field and a picture, placed by hand and by
    // the automatic layout. It keeps what the controls return and where the laid out ones went.
    public class OptionsScreen : MonoBehaviour
    {
        public static float volume = 20;
        public static float brightness = 10;
        public static float scroll;
        public static int difficulty;
        public static int level;
        public static string password = "";
        public static float layoutVolume = 0.5f;
        public static int layoutTab;
        public static int layoutGrid;
        public static string layoutPassword = "";
        public static Rect layoutSliderRect, layoutToolbarRect, layoutGridRect, layoutPasswordRect;
        public static Texture2D picture;
        public static GUIStyle cell;
        public static string problems = "";
        public static int pictureClicks;
        public static bool pictureToggle;

        void OnGUI()
        {
            try
            {
                volume = GUI.HorizontalSlider(new Rect(10, 10, 110, 12), volume, 0, 100);
                brightness = GUI.VerticalSlider(new Rect(200, 10, 12, 110), brightness, 10, 0);
                scroll = GUI.HorizontalScrollbar(new Rect(10, 140, 110, 12), scroll, 10, 0, 100);
                difficulty = GUI.Toolbar(new Rect(10, 40, 150, 20), difficulty, new[] {"Easy", "Normal", "Hard"},
                                         cell);
                level = GUI.SelectionGrid(new Rect(10, 70, 100, 40), level, new[] {"1", "2", "3", "4"}, 2, cell);
                password = GUI.PasswordField(new Rect(10, 120, 120, 16), password, '*');
                GUI.DrawTexture(new Rect(230, 10, 40, 20), picture);
                GUI.DrawTexture(new Rect(230, 40, 40, 20), picture, ScaleMode.ScaleToFit);
                GUI.DrawTexture(new Rect(230, 70, 40, 20), picture, ScaleMode.ScaleAndCrop, false, 2.0f);
                GUI.DrawTexture(new Rect(230, 100, 40, 20), null);
                if (GUI.Button(new Rect(10, 160, 40, 20), picture))
                    ++pictureClicks;
                pictureToggle = GUI.Toggle(new Rect(60, 160, 40, 20), pictureToggle, picture);
                GUI.Label(new Rect(110, 160, 20, 20), picture);
                GUI.Box(new Rect(140, 160, 20, 20), picture);

                GUILayout.BeginArea(new Rect(300, 0, 200, 300));
                layoutVolume = GUILayout.HorizontalSlider(layoutVolume, 0, 1);
                layoutSliderRect = GUILayoutUtility.GetLastRect();
                layoutTab = GUILayout.Toolbar(layoutTab, new[] {"Video", "Audio"}, cell);
                layoutToolbarRect = GUILayoutUtility.GetLastRect();
                layoutGrid = GUILayout.SelectionGrid(layoutGrid, new[] {"a", "b", "c"}, 3, cell);
                layoutGridRect = GUILayoutUtility.GetLastRect();
                layoutPassword = GUILayout.PasswordField(layoutPassword, '#');
                layoutPasswordRect = GUILayoutUtility.GetLastRect();
                GUILayout.VerticalSlider(0.5f, 0, 1, GUILayout.Height(40));
                GUILayout.HorizontalScrollbar(0, 1, 0, 10);
                GUILayout.VerticalScrollbar(0, 1, 0, 10, GUILayout.Height(40));
                GUILayout.Label(picture);
                GUILayout.Box(new GUIContent("box"));
                GUILayout.Toggle(false, new GUIContent("on"));
                GUILayout.TextField("text", 10);
                GUILayout.EndArea();
            }
            catch (Exception e)
            {
                if (!(e is ExitGUIException))
                    problems += e.GetType().Name + ": " + e.Message + " ";
            }
        }
    }

    // Drives the options screen with the events a player's mouse and keyboard make.
    public static class GUIControlTests
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Dispatch(int type, float x, float y, int character, int keyCode);

        static string F(float value) { return value.ToString("0.##", CultureInfo.InvariantCulture); }

        static void Click(float x, float y)
        {
            Dispatch((int)EventType.MouseDown, x, y, 0, 0);
            Dispatch((int)EventType.MouseUp, x, y, 0, 0);
        }

        static void Frame()
        {
            Dispatch((int)EventType.Layout, 0, 0, 0, 0);
            Dispatch((int)EventType.Repaint, 0, 0, 0, 0);
        }

        // The laid out rectangles are the area's own: it starts at (300, 0).
        static Vector2 Middle(Rect r) { return new Vector2(300 + r.x + r.width / 2, r.y + r.height / 2); }

        // Sliders: a press on the track puts the thumb's middle under the mouse, a drag carries
        // it; values follow the track from its start value to its end value. The scroll bar pages
        // by its size. The toolbar and grid select where the press and release both land. The
        // password field edits the password while it shows masks.
        public static string OptionsScreenAnswersTheMouseAndKeyboard()
        {
            OptionsScreen.volume = 20;
            OptionsScreen.brightness = 10;
            OptionsScreen.scroll = 0;
            OptionsScreen.difficulty = 0;
            OptionsScreen.level = 0;
            OptionsScreen.password = "";
            OptionsScreen.layoutVolume = 0.1f;
            OptionsScreen.layoutTab = 0;
            OptionsScreen.layoutGrid = 0;
            OptionsScreen.layoutPassword = "";
            OptionsScreen.problems = "";
            OptionsScreen.pictureClicks = 0;
            OptionsScreen.pictureToggle = false;
            OptionsScreen.picture = new Texture2D(8, 4);
            OptionsScreen.cell = new GUIStyle();
            GameObject screen = new GameObject("options");
            screen.AddComponent<OptionsScreen>();
            string text = "";
            try
            {
                Frame();
                // Volume: track 10..120, thumb 10 wide, 100 of travel. A press at 70 centres the
                // thumb there (start 65: 55); a drag to 95 (start 90: 80); dragging off the end
                // stops at 100.
                Dispatch((int)EventType.MouseDown, 70, 16, 0, 0);
                text += F(OptionsScreen.volume) + " ";
                Dispatch((int)EventType.MouseDrag, 95, 16, 0, 0);
                text += F(OptionsScreen.volume) + " ";
                Dispatch((int)EventType.MouseDrag, 400, 16, 0, 0);
                Dispatch((int)EventType.MouseUp, 400, 16, 0, 0);
                text += F(OptionsScreen.volume) + " | ";
                // Brightness runs from 10 at the top to 0 at the bottom: grabbed at the thumb
                // (10..20) and dragged 50 down, half the travel: 5.
                Dispatch((int)EventType.MouseDown, 206, 15, 0, 0);
                Dispatch((int)EventType.MouseDrag, 206, 65, 0, 0);
                Dispatch((int)EventType.MouseUp, 206, 65, 0, 0);
                text += F(OptionsScreen.brightness) + " | ";
                // A press on the scroll bar's track right of its thumb pages by the size.
                Click(100, 146);
                text += F(OptionsScreen.scroll) + " | ";
                // Toolbar cells are 50 wide: "Hard" at 135. A press on "Normal" released on
                // "Easy" selects nothing.
                Click(135, 50);
                text += OptionsScreen.difficulty + " ";
                Dispatch((int)EventType.MouseDown, 75, 50, 0, 0);
                Dispatch((int)EventType.MouseUp, 25, 50, 0, 0);
                text += OptionsScreen.difficulty + " ";
                // Grid cells 50 x 20, two a row: "4" is at (60..110, 90..110).
                Click(80, 100);
                text += OptionsScreen.level + " | ";
                // The password: focus, type, erase one, type.
                Click(20, 125);
                foreach (char c in "abc")
                    Dispatch((int)EventType.KeyDown, 0, 0, c, 0);
                Dispatch((int)EventType.KeyDown, 0, 0, 0, (int)KeyCode.Backspace);
                Dispatch((int)EventType.KeyDown, 0, 0, 'd', 0);
                Frame();
                text += OptionsScreen.password + " | ";
                // The picture button and toggle take clicks as their text forms do.
                Click(30, 170);
                Click(80, 170);
                text += OptionsScreen.pictureClicks + " " + OptionsScreen.pictureToggle + " | ";
                // The laid out controls: a press in the middle of the slider sets the middle
                // value; the second tab and the last grid cell are selected by clicks in them.
                Click(Middle(OptionsScreen.layoutSliderRect).x, Middle(OptionsScreen.layoutSliderRect).y);
                Rect toolbar = OptionsScreen.layoutToolbarRect;
                Click(300 + toolbar.x + toolbar.width * 0.75f, Middle(toolbar).y);
                Rect grid = OptionsScreen.layoutGridRect;
                Click(300 + grid.x + grid.width * 0.9f, Middle(grid).y);
                Click(Middle(OptionsScreen.layoutPasswordRect).x, Middle(OptionsScreen.layoutPasswordRect).y);
                Dispatch((int)EventType.KeyDown, 0, 0, 'z', 0);
                Frame();
                text += F(OptionsScreen.layoutVolume) + " " + OptionsScreen.layoutTab + " " + OptionsScreen.layoutGrid +
                        " " + OptionsScreen.layoutPassword + " " + (OptionsScreen.layoutSliderRect.width > 150) +
                        " " + (OptionsScreen.layoutToolbarRect.y > OptionsScreen.layoutSliderRect.y);
            }
            finally
            {
                KavriEngine.Object.DestroyImmediate(screen);
            }
            return text + (OptionsScreen.problems == "" ? "" : " problems: " + OptionsScreen.problems);
        }
    }
}
