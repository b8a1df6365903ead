using System;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // A script whose OnGUI runs the scenario a test gives it; what the scenario saw goes to log.
    public class LayoutProbe : MonoBehaviour
    {
        public static Action scenario;

        void OnGUI()
        {
            if (scenario != null)
                scenario();
        }
    }

    // The automatic layout, scroll views and the text area on the real runtime, driven by events
    // as the frame dispatches them. The rectangles expected are worked out in the test's comments.
    public static class GUILayoutTests
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Dispatch(int type, float x, float y, int character, int keyCode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int DispatchWheel(float x, float y, float deltaX, float deltaY);

        static string s_Log;
        // The type each dispatched event had afterwards (Used when a control took it).
        static string s_Types;

        static GUIStyle Style(int margin, int padding, bool stretchWidth)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(margin, margin, margin, margin);
            style.padding = new RectOffset(padding, padding, padding, padding);
            style.stretchWidth = stretchWidth;
            style.stretchHeight = false;
            return style;
        }

        static GUIStyle Fixed(float width, float height, int margin)
        {
            GUIStyle style = Style(margin, 0, false);
            style.fixedWidth = width;
            style.fixedHeight = height;
            return style;
        }

        // Runs the scenario for the events (each: type, x, y, character) with a repaint after
        // them; returns what the scenario logged.
        static string Run(Action scenario, bool useGUILayout, params float[][] events)
        {
            s_Log = "";
            s_Types = "";
            LayoutProbe.scenario = scenario;
            GameObject probe = new GameObject("layout probe");
            LayoutProbe script = probe.AddComponent<LayoutProbe>();
            script.useGUILayout = useGUILayout;
            try
            {
                foreach (float[] e in events)
                {
                    int type;
                    if (e[0] == (float)EventType.ScrollWheel)
                        type = DispatchWheel(e[1], e[2], 0, e[3]);
                    else
                        type = Dispatch((int)e[0], e[1], e[2], (int)e[3], e.Length > 4 ? (int)e[4] : 0);
                    s_Types += (EventType)type + " ";
                }
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0);
            }
            finally
            {
                LayoutProbe.scenario = null;
                KavriEngine.Object.DestroyImmediate(probe);
            }
            return s_Log.Trim();
        }

        static void Note(string text)
        {
            if (Event.current.type == EventType.Repaint)
                s_Log += text + " ";
        }

        static string Catch(Action action)
        {
            try
            {
                action();
                return "no error";
            }
            catch (ArgumentException exception)
            {
                return exception.Message;
            }
        }

        // A column in an area of 200 x 100: neighbouring margins overlap (the larger counts), a
        // stretching control fills the column less its margins, Width fixes a width.
        //   a: margin 4, 50 x 20 fixed     -> x 4,  y 4,             50 x 20
        //   b: margin 6, 30 x 10 stretches -> x 6,  y 4+20+max(4,6), (200-6-6) x 10
        //   c: no style, Width(60)         -> x 0,  y 30+10+max(6,0), 60 x 10
        public static string ColumnMarginsAndStretch()
        {
            GUIStyle a = Style(4, 0, false), b = Style(6, 0, true);
            return Run(() =>
            {
                GUILayout.BeginArea(new Rect(10, 20, 200, 100));
                Note(GUILayoutUtility.GetRect(50, 20, a).ToString());
                Note(GUILayoutUtility.GetRect(30, 10, b).ToString());
                Note(GUILayoutUtility.GetRect(40, 10, (GUIStyle)null, GUILayout.Width(60)).ToString());
                GUILayout.EndArea();
            }, true);
        }

        // A row in an area 300 wide: 80 of minimums leave 220 for a, b (MaxWidth 50) and a flexible
        // space; a third each (73.3) would pass b's maximum, so b takes 50 and a and the space
        // share the other 190 (95 each). c keeps its 40 and sets the row's height (30).
        //   a (0, 0, 20+95, 10), b (115, 0, 50, 10), space 95, c (260, 0, 40, 30); below the row y 30.
        public static string RowSharesSpareRoomUpToMaximums()
        {
            GUIStyle stretching = Style(0, 0, true);
            return Run(() =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 300, 50));
                GUILayout.BeginHorizontal();
                Note(GUILayoutUtility.GetRect(20, 10, stretching).ToString());
                Note(GUILayoutUtility.GetRect(20, 10, stretching, GUILayout.MaxWidth(50)).ToString());
                GUILayout.FlexibleSpace();
                Note(GUILayoutUtility.GetRect(40, 30, (GUIStyle)null).ToString());
                GUILayout.EndHorizontal();
                Note(GUILayoutUtility.GetRect(10, 10).ToString());
                GUILayout.EndArea();
            }, true);
        }

        // A column with a style of padding (5, 5, 10, 10) holding a 30 x 15 button of margin 2:
        // the button at (5+2, 10+2); the column does not stretch (nothing in it does), so it is
        // 10+2+15+2+10 = 39 high and the next control starts at y 39. The button clicks.
        public static string GroupPaddingAndALaidOutButton()
        {
            GUIStyle padded = new GUIStyle();
            padded.padding = new RectOffset(5, 5, 10, 10);
            GUIStyle button = Fixed(30, 15, 2);
            return Run(() =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 100, 100));
                GUILayout.BeginVertical(padded);
                if (GUILayout.Button("x", button))
                    s_Log += "clicked ";
                Note(GUILayoutUtility.GetLastRect().ToString());
                GUILayout.EndVertical();
                Note(GUILayoutUtility.GetRect(10, 10).ToString());
                GUILayout.EndArea();
            }, true, new float[] { (float)EventType.MouseDown, 20, 20, 0 },
               new float[] { (float)EventType.MouseUp, 20, 20, 0 });
        }

        static Vector2 s_Scroll;

        // A scroll view 50 high in an area 100 wide holding two 80 x 40 blocks: 80 of content in 50
        // needs the vertical bar (15), which leaves 85 of width (no horizontal bar); the content
        // is laid out from (0, 0) over 85 x 80 and may scroll by 80 - 50 = 30. The second block is
        // a button; the control after the view starts at y 50.
        static void ScrollScenario()
        {
            GUIStyle block = Fixed(80, 40, 0);
            GUILayout.BeginArea(new Rect(0, 0, 100, 60));
            s_Scroll = GUILayout.BeginScrollView(s_Scroll, GUILayout.Height(50));
            Note(GUILayoutUtility.GetRect(80, 40, block).ToString());
            if (GUILayout.Button("in", block))
                s_Log += "clicked(" + s_Scroll.y + ") ";
            GUILayout.EndScrollView();
            Note(GUILayoutUtility.GetRect(10, 10).ToString());
            Note("scroll=" + s_Scroll.y);
            GUILayout.EndArea();
        }

        public static string ScrollViewLayout()
        {
            s_Scroll = Vector2.zero;
            return Run(ScrollScenario, true);
        }

        // The wheel scrolls by 10 pixels a unit (a notch is 3 units): 30 reaches the end, from the
        // next event on; another notch changes nothing and is not used. A press at y 20 then lands
        // on the button, whose content rows are 40 to 80, at content y 50.
        public static string ScrollViewWheelAndClickThrough()
        {
            s_Scroll = Vector2.zero;
            float[] wheel = { (float)EventType.ScrollWheel, 20, 20, 3 };
            string log = Run(ScrollScenario, true, wheel, new float[] { (float)EventType.Repaint, 0, 0, 0 }, wheel,
                             new float[] { (float)EventType.MouseDown, 20, 20, 0 },
                             new float[] { (float)EventType.MouseUp, 20, 20, 0 });
            return s_Types.Trim() + " | " + log;
        }

        // The vertical bar (x 85 to 100, 50 high) over 80 of content showing 50: its thumb is
        // 50 x 50 / 80 = 31.25 long and travels 18.75. Grabbing it at y 10 and dragging to y 20
        // moves it 10 pixels: 10 / 18.75 x 30 = 16. A press below the thumb pages by 50, to the
        // end (30).
        public static string ScrollBarDragAndPage()
        {
            s_Scroll = Vector2.zero;
            string dragged = Run(ScrollScenario, true, new float[] { (float)EventType.MouseDown, 92, 10, 0 },
                                 new float[] { (float)EventType.MouseDrag, 92, 20, 0 },
                                 new float[] { (float)EventType.MouseUp, 92, 20, 0 });
            string afterDrag = "drag " + s_Scroll.y.ToString("0.00");
            Run(ScrollScenario, true, new float[] { (float)EventType.MouseDown, 92, 45, 0 },
                new float[] { (float)EventType.MouseUp, 92, 45, 0 });
            return afterDrag + " page " + s_Scroll.y.ToString("0.00") + (dragged.Length > 0 ? "" : " (nothing drawn)");
        }

        // GUI.BeginScrollView with a view wider and taller than the position: both bars; the
        // scroll position is clamped to the view less the visible area.
        public static string FixedScrollViewClampsItsPosition()
        {
            Vector2 result = Vector2.zero;
            Run(() =>
            {
                Vector2 scroll = GUI.BeginScrollView(new Rect(0, 0, 100, 100), new Vector2(500, -5),
                                                     new Rect(0, 0, 200, 300));
                GUI.EndScrollView();
                if (Event.current.type == EventType.Repaint)
                    result = scroll;
            }, false);
            // Visible 85 x 85: x up to 200 - 85 = 115, y at least 0.
            return result.ToString();
        }

        // A window lays out its function's controls inside the window style's padding, in the
        // window's own coordinates.
        public static string WindowContentIsLaidOut()
        {
            GUIStyle windowStyle = new GUIStyle();
            windowStyle.padding = new RectOffset(4, 4, 20, 4);
            return Run(() =>
            {
                GUI.Window(3, new Rect(50, 50, 120, 80), id =>
                {
                    Note(GUILayoutUtility.GetRect(20, 10).ToString());
                }, "laid out", windowStyle);
            }, true);
        }

        // A wrapping label in a column 60 wide: it takes the column's width (its unwrapped text is
        // wider), is as tall as the style measures the text at that width (several lines), and
        // the next control starts below it.
        public static string WrappedLabelIsAsTallAsItsLines()
        {
            GUIStyle wrapping = Style(0, 0, false);
            wrapping.wordWrap = true;
            GUIContent text = new GUIContent("one two three four five six");
            return Run(() =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 60, 200));
                GUILayout.Label(text, wrapping);
                Rect label = GUILayoutUtility.GetLastRect();
                Rect next = GUILayoutUtility.GetRect(10, 10);
                float oneLine = wrapping.CalcHeight(text, 1000);
                Note(label.width + " " + (label.height == wrapping.CalcHeight(text, 60)) + " " +
                     (label.height >= 2 * oneLine && oneLine > 0) + " " + (next.y == label.height));
                GUILayout.EndArea();
            }, true);
        }

        // A wrapping label that does not stretch, in a row: the row's spare room first takes the
        // label from its narrowest width (the style's minimum) towards its unwrapped width; two
        // such labels grow in proportion to how much each would grow; a stretching neighbour gets
        // only what is left once the label is whole. Each case: the label widths worked out from
        // the style's minimum and maximum widths for the area's width.
        public static string WrappedTextInARowGrowsTowardsItsWidth()
        {
            GUIStyle wrapping = Style(0, 0, false);
            wrapping.wordWrap = true;
            GUIStyle stretching = Style(0, 0, true);
            GUIContent longText = new GUIContent("one two three four five six seven");
            GUIContent shortText = new GUIContent("one two three");
            float min1, max1, min2, max2;
            wrapping.CalcMinMaxWidth(longText, out min1, out max1);
            wrapping.CalcMinMaxWidth(shortText, out min2, out max2);
            float half = (max1 - min1 + max2 - min2) / 2;
            // name, area width, second control (fixed 50 / short text / stretching 20), widths wanted
            object[][] cases = {
                new object[] { "room for the whole line", max1 + 90, "fixed", new[] { max1, 50 } },
                new object[] { "room for part of the line", 50 + (min1 + max1) / 2, "fixed",
                               new[] { (min1 + max1) / 2, 50 } },
                new object[] { "too little room keeps the narrowest", 50 + min1 - 10, "fixed", new[] { min1, 50 } },
                new object[] { "two texts share in proportion", min1 + min2 + half, "text",
                               new[] { min1 + (max1 - min1) / 2, min2 + (max2 - min2) / 2 } },
                new object[] { "a stretching neighbour takes what is left", max1 + 50, "stretch", new[] { max1, 50 } },
            };
            string log = "";
            foreach (object[] c in cases)
            {
                float area = (float)c[1];
                string second = (string)c[2];
                float[] wanted = (float[])c[3];
                string got = Run(() =>
                {
                    GUILayout.BeginArea(new Rect(0, 0, area, 200));
                    GUILayout.BeginHorizontal();
                    GUILayout.Label(longText, wrapping);
                    Rect first = GUILayoutUtility.GetLastRect();
                    Rect next;
                    if (second == "text")
                    {
                        GUILayout.Label(shortText, wrapping);
                        next = GUILayoutUtility.GetLastRect();
                    }
                    else
                    {
                        next = GUILayoutUtility.GetRect(second == "fixed" ? 50 : 20, 10,
                                                        second == "fixed" ? null : stretching);
                    }
                    GUILayout.EndHorizontal();
                    GUILayout.EndArea();
                    Note(first.width.ToString("F2") + " " + next.width.ToString("F2"));
                }, true);
                string want = wanted[0].ToString("F2") + " " + wanted[1].ToString("F2");
                log += c[0] + (got == want ? " ok" : " got " + got + " want " + want) + "\n";
            }
            return log + "narrowest " + min1 + " below unwrapped " + (min1 < max1);
        }

        // GUILayout.Window sizes the window in its layout pass: the client rectangle's size, at
        // least what the content needs (a 100 x 30 control inside padding (4, 4, 20, 4): 108 x 54)
        // and the options' minimums, at most their maximums; ExpandWidth/Height(false) fits the
        // content; GUI.Window keeps the rectangle it was given. The declaration after the layout
        // pass returns the new size.
        public static string LayoutWindowHonoursItsOptions()
        {
            GUIStyle windowStyle = new GUIStyle();
            windowStyle.padding = new RectOffset(4, 4, 20, 4);
            object[][] cases = {
                new object[] { "grows to its content", new Rect(10, 10, 50, 40), new GUILayoutOption[0] },
                new object[] { "keeps a larger rectangle", new Rect(10, 10, 200, 100), new GUILayoutOption[0] },
                new object[] { "width and height fix it", new Rect(10, 10, 50, 40),
                               new[] { GUILayout.Width(150), GUILayout.Height(80) } },
                new object[] { "minimums", new Rect(10, 10, 50, 40),
                               new[] { GUILayout.MinWidth(180), GUILayout.MinHeight(90) } },
                new object[] { "maximums", new Rect(10, 10, 200, 100),
                               new[] { GUILayout.MaxWidth(120), GUILayout.MaxHeight(70) } },
                new object[] { "no expanding fits the content", new Rect(10, 10, 200, 100),
                               new[] { GUILayout.ExpandWidth(false), GUILayout.ExpandHeight(false) } },
                new object[] { "expanding keeps the rectangle", new Rect(10, 10, 200, 100),
                               new[] { GUILayout.ExpandWidth(false), GUILayout.ExpandWidth(true) } },
                new object[] { "GUI.Window is not resized", new Rect(10, 10, 50, 40), null },
            };
            string log = "";
            int id = 40;
            foreach (object[] c in cases)
            {
                Rect client = (Rect)c[1];
                GUILayoutOption[] options = (GUILayoutOption[])c[2];
                int windowID = id++;
                GUI.WindowFunction content = w => GUILayoutUtility.GetRect(100, 30);
                log += c[0] + " " + Run(() =>
                {
                    Rect r = options == null ? GUI.Window(windowID, client, content, "plain", windowStyle)
                                             : GUILayout.Window(windowID, client, content, new GUIContent("laid out"),
                                                                windowStyle, options);
                    Note(r.ToString());
                }, true) + "\n";
            }
            return log.TrimEnd('\n');
        }

        // Misuse: a control more after the Layout event than during it, an end without a begin,
        // and layout in a script that turned it off each give a clear error.
        public static string MisuseIsReported()
        {
            string extra = "", end = "", off = "";
            Run(() =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 50, 50));
                GUILayoutUtility.GetRect(10, 10);
                if (Event.current.type == EventType.Repaint)
                    extra = Catch(() => GUILayoutUtility.GetRect(10, 10));
                GUILayout.EndArea();
                if (Event.current.type == EventType.Repaint)
                    end = Catch(() => GUILayout.EndHorizontal());
            }, true);
            Run(() =>
            {
                if (Event.current.type == EventType.Repaint)
                    off = Catch(() => GUILayout.Label("x"));
            }, false);
            return extra + " | " + end + " | " + off;
        }

        static string s_Text;

        // The text area takes Return as a new line (the text field does not), Backspace removes
        // the last character, and both stop at their maximum length.
        public static string TextAreaTakesNewLines()
        {
            s_Text = "";
            string field = "";
            float[] click = { (float)EventType.MouseDown, 20, 10, 0 };
            float[] release = { (float)EventType.MouseUp, 20, 10, 0 };
            Func<char, float[]> key = c => new float[] { (float)EventType.KeyDown, 0, 0, c };
            float[] backspace = { (float)EventType.KeyDown, 0, 0, 0, (float)KeyCode.Backspace };
            Run(() => { s_Text = GUI.TextArea(new Rect(0, 0, 100, 60), s_Text); }, false, click, release, key('a'),
                key('\n'), key('b'), key('c'), backspace);
            Run(() => { field = GUI.TextField(new Rect(0, 0, 100, 20), field, 3); }, false, click, release, key('a'),
                key('\n'), key('b'), key('c'), key('d'));
            return s_Text.Replace("\n", "\\n") + " " + field;
        }
    }
}
