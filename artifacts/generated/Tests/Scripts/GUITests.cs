using System;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // A script with OnGUI: a button, a toggle, a text field and a window with a button, as a game
    // draws them; it records what it saw.
    public class GUIProbe : MonoBehaviour
    {
        public static string log = "";
        public static bool toggle;
        public static string text = "";
        public static Rect windowRect = new Rect(300, 10, 100, 80);

        void OnGUI()
        {
            if (GUI.Button(new Rect(10, 10, 80, 20), "Press"))
                log += "button ";
            bool before = toggle;
            toggle = GUI.Toggle(new Rect(10, 40, 80, 20), toggle, "Toggle");
            if (toggle != before)
                log += "toggle=" + toggle + " ";
            GUI.SetNextControlName("field");
            text = GUI.TextField(new Rect(10, 70, 120, 20), text);
            windowRect = GUI.Window(7, windowRect, DrawWindow, "Window");
        }

        void DrawWindow(int id)
        {
            if (GUI.Button(new Rect(10, 30, 60, 20), "In"))
                log += "window" + id + " ";
            GUI.DragWindow(new Rect(0, 0, 100, 20));
        }
    }

    // A script whose OnGUI records whether its Start ran before it.
    public class GUIStartProbe : MonoBehaviour
    {
        public static string log = "";
        bool started;

        void Start()
        {
            started = true;
            log += "start ";
        }

        void OnGUI()
        {
            log += started ? "gui " : "gui-before-start ";
        }
    }

    // The GUI classes on the real runtime: the state accessors, events, styles, control IDs and
    // a script's OnGUI driven by events as the frame dispatches them.
    public static class GUITests
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Dispatch(int type, float x, float y, int character, int keyCode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Queue(int type, float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ClearQueue();

        static string Outcome(Func<object> call)
        {
            try
            {
                object result = call();
                return result == null ? "null" : result.ToString();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + ": " + exception.Message;
            }
        }

        public static string NewRecords()
        {
            GUIStyleState state = new GUIStyleState();
            Event e = new Event();
            RectOffset offset = new RectOffset();
            offset.left = 2;
            offset.right = 3;
            offset.top = 4;
            offset.bottom = 5;
            return (state.background == null) + " " + state.textColor + " " + e.rawType + " [" + e.commandName + "] " +
                   offset.Add(new Rect(10, 10, 100, 50)) + " " + offset.Remove(new Rect(10, 10, 100, 50));
        }

        public static string CommandNames()
        {
            Event e = new Event();
            e.commandName = "Copy";
            Event copy = new Event(e);
            e.commandName = "";
            return "[" + e.commandName + "] [" + copy.commandName + "]";
        }

        public static string PopFromEmptyAndFullQueue()
        {
            ClearQueue();
            Event e = new Event();
            e.button = 3;
            bool popped = Event.PopEvent(e);
            string before = popped + " " + e.button + " " + Event.GetEventCount();
            Queue(0, 5, 6);
            popped = Event.PopEvent(e);
            return before + " | " + popped + " " + e.rawType + " " + e.mousePosition + " " + Event.GetEventCount();
        }

        public static string DisabledGUIFiltersTypes()
        {
            Event e = new Event();
            GUI.enabled = false;
            e.type = EventType.KeyDown;
            EventType key = e.type;
            e.type = EventType.Repaint;
            EventType repaint = e.type;
            GUI.enabled = true;
            e.type = EventType.KeyDown;
            return key + " " + repaint + " " + e.type + " " + e.rawType;
        }

        public static string ControlIDsOutsideOnGUIArePermanent()
        {
            int a = GUIUtility.GetControlID(FocusType.Keyboard);
            int b = GUIUtility.GetPermanentControlID();
            int c = GUIUtility.GetControlID(5, FocusType.Passive);
            return (b - a) + " " + (c - b);
        }

        public static string Tooltips()
        {
            GUI.tooltip = "hint";
            string set = GUI.tooltip;
            GUI.tooltip = "";
            return set + " [" + GUI.tooltip + "]";
        }

        public static string SkinsAndSettings()
        {
            // The engine's own lookup of the built-in skins by index (slots 1 and 2 are empty).
            System.Reflection.MethodInfo builtin = typeof(GUIUtility).GetMethod(
                "Internal_GetBuiltinSkin",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            return (builtin.Invoke(null, new object[] { 1 }) == null) + " " +
                   (builtin.Invoke(null, new object[] { 2 }) == null) + " " +
                   GUISettings.cursorFlashSpeed.ToString("0.000");
        }

        public static string FocusUnknownNameClearsFocus()
        {
            GUIUtility.keyboardControl = 42;
            GUI.FocusControl("nobody");
            return GUIUtility.keyboardControl + " [" + GUI.GetNameOfFocusedControl() + "]";
        }

        public static string StyleFields()
        {
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset();
            style.padding.left = 4;
            style.fixedWidth = 30;
            style.fixedHeight = 12;
            GUIStyle copy = new GUIStyle(style);
            return copy.padding.left + " " + copy.CalcSize(new GUIContent("long text")) + " " + copy.richText;
        }

        // Fixed sizes that are not finite or below 0 read as 0 (not fixed): the text is measured.
        public static string NonFiniteFixedSizes()
        {
            string seen = "";
            foreach (float size in new[] { float.NaN, float.PositiveInfinity, -5f })
            {
                GUIStyle style = new GUIStyle();
                style.fixedWidth = size;
                style.fixedHeight = size;
                Vector2 measured = style.CalcSize(new GUIContent("long text"));
                bool finite = measured.x > 0 && measured.y > 0 && !float.IsInfinity(measured.x);
                seen += style.fixedWidth + " " + finite + " ";
            }
            return seen.TrimEnd();
        }

        // Paddings below 0 would measure a negative size: each axis answers 0 instead. Offsets at
        // the int range add up without overflowing: their sums saturate.
        public static string NegativeAndHugePaddings()
        {
            GUIStyle style = new GUIStyle();
            style.name = "squeezed";
            style.padding = new RectOffset(-1000, -1000, -1000, -1000);
            Vector2 measured = style.CalcSize(new GUIContent("text"));
            RectOffset huge = new RectOffset(int.MaxValue, int.MaxValue, int.MinValue, int.MinValue);
            style.padding = huge;
            Vector2 wide = style.CalcSize(new GUIContent("text"));
            Rect grown = huge.Add(new Rect(0, 0, 1, 1));
            return measured.x + " " + measured.y + " | " + huge.horizontal + " " + huge.vertical + " " +
                   (wide.x > 4e9f) + " " + (grown.width > 4e9f);
        }

        static GameObject s_Probe;

        // A script component with OnGUI clicked, toggled, typed into and its window clicked.
        public static string DriveOnGUI()
        {
            GUIProbe.log = "";
            GUIProbe.text = "";
            GUIProbe.toggle = false;
            s_Probe = new GameObject("gui probe");
            s_Probe.AddComponent<GUIProbe>();
            Dispatch((int)EventType.Repaint, 0, 0, 0, 0);
            // The button: press and release inside.
            int down = Dispatch((int)EventType.MouseDown, 20, 15, 0, 0);
            Dispatch((int)EventType.MouseUp, 20, 15, 0, 0);
            // The toggle, twice.
            Dispatch((int)EventType.MouseDown, 20, 45, 0, 0);
            Dispatch((int)EventType.MouseUp, 20, 45, 0, 0);
            Dispatch((int)EventType.MouseDown, 20, 45, 0, 0);
            Dispatch((int)EventType.MouseUp, 20, 45, 0, 0);
            // The text field takes focus on a click and then the typed characters.
            Dispatch((int)EventType.MouseDown, 20, 75, 0, 0);
            Dispatch((int)EventType.MouseUp, 20, 75, 0, 0);
            foreach (char c in "hi")
                Dispatch((int)EventType.KeyDown, 0, 0, c, 0);
            Dispatch((int)EventType.KeyDown, 0, 0, 0, (int)KeyCode.Backspace);
            Dispatch((int)EventType.KeyDown, 0, 0, 'o', 0);
            // The window's own button.
            Dispatch((int)EventType.MouseDown, 320, 50, 0, 0);
            Dispatch((int)EventType.MouseUp, 320, 50, 0, 0);
            // A click on empty space removes keyboard focus from the field.
            Dispatch((int)EventType.MouseDown, 600, 600, 0, 0);
            int typedAfter = Dispatch((int)EventType.KeyDown, 0, 0, 'x', 0);
            Dispatch((int)EventType.Repaint, 0, 0, 0, 0);
            DestroyProbe();
            return (EventType)down + " " + GUIProbe.log + "text=" + GUIProbe.text + " " + (EventType)typedAfter;
        }

        // The first event that reaches a new script's OnGUI runs its Start first.
        public static string OnGUIRunsAfterStart()
        {
            GUIStartProbe.log = "";
            s_Probe = new GameObject("gui start probe");
            s_Probe.AddComponent<GUIStartProbe>();
            Dispatch((int)EventType.Repaint, 0, 0, 0, 0);
            Dispatch((int)EventType.Repaint, 0, 0, 0, 0);
            DestroyProbe();
            return GUIStartProbe.log.Trim();
        }

        static void DestroyProbe()
        {
            KavriEngine.Object.DestroyImmediate(s_Probe);
        }
    }
}
