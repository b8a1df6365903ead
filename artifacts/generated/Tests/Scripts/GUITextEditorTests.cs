using System;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // Editing in GUI text fields on the real runtime: keys, the mouse and the copy buffer, driven
    // by events as the frame dispatches them to a script's OnGUI.
    public static class GUITextEditorTests
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Dispatch(int type, float x, float y, int character, int keyCode, int modifiers);

        static readonly Rect s_Field = new Rect(0, 0, 200, 20);
        static readonly Rect s_Area = new Rect(0, 0, 200, 60);

        static string s_Text;
        static string s_Kind;

        static void DrawField()
        {
            if (s_Kind == "area")
                s_Text = GUI.TextArea(s_Area, s_Text);
            else
                s_Text = GUI.TextField(s_Field, s_Text, s_Kind == "field3" ? 3 : -1);
        }

        // The text with '|' at the cursor and '^' at the selection's other end (when apart).
        static string Show(string text, int cursor, int select)
        {
            string shown = "";
            for (int i = 0; i <= text.Length; i++)
            {
                if (i == select && select != cursor)
                    shown += "^";
                if (i == cursor)
                    shown += "|";
                if (i < text.Length)
                    shown += text[i] == '\n' ? "\\n" : text[i] == '\r' ? "\\r" : text[i].ToString();
            }
            return shown;
        }

        static string ShowFocused()
        {
            TextEditor editor = TextEditor.focused;
            if (editor == null)
                return "no focus";
            if (editor.text != s_Text)
                return "editor has '" + editor.text + "' but the field returned '" + s_Text + "'";
            return Show(s_Text, editor.cursorIndex, editor.selectIndex);
        }

        // One key token: a typed character ("x"), "#N" for character code N without a key,
        // "=text" to put text in the copy buffer, or "<mods-Key>" with S- (Shift), C- (Ctrl) and
        // A- (Alt) before a key name (Left, Right, Up, Down, Home, End, BS, Del, Ret or a KeyCode).
        static void Press(string token)
        {
            if (token.StartsWith("="))
            {
                GUIUtility.systemCopyBuffer = token.Substring(1).Replace("\\r", "\r").Replace("\\n", "\n");
                return;
            }
            if (token.StartsWith("#"))
            {
                Dispatch((int)EventType.KeyDown, 0, 0, int.Parse(token.Substring(1)), 0, 0);
                return;
            }
            if (!token.StartsWith("<"))
            {
                Dispatch((int)EventType.KeyDown, 0, 0, token[0], 0, 0);
                return;
            }
            string name = token.Substring(1, token.Length - 2);
            int modifiers = 0;
            for (;;)
            {
                if (name.StartsWith("S-"))
                    modifiers |= 1;
                else if (name.StartsWith("C-"))
                    modifiers |= 2;
                else if (name.StartsWith("A-"))
                    modifiers |= 4;
                else
                    break;
                name = name.Substring(2);
            }
            if (name == "Ret")
            {
                Dispatch((int)EventType.KeyDown, 0, 0, '\n', 0, modifiers);
                return;
            }
            KeyCode key;
            switch (name)
            {
            case "Left": key = KeyCode.LeftArrow; break;
            case "Right": key = KeyCode.RightArrow; break;
            case "Up": key = KeyCode.UpArrow; break;
            case "Down": key = KeyCode.DownArrow; break;
            case "BS": key = KeyCode.Backspace; break;
            case "Del": key = KeyCode.Delete; break;
            default: key = (KeyCode)Enum.Parse(typeof(KeyCode), name); break;
            }
            Dispatch((int)EventType.KeyDown, 0, 0, 0, (int)key, modifiers);
        }

        // Runs OnGUI with the field of the kind ("field", "field3" for at most 3 characters,
        // "area"), clicks it, sends Ctrl+End so the cursor starts at the end, then the keys.
        static string RunKeys(string kind, string start, string keys)
        {
            s_Kind = kind;
            s_Text = start;
            GameObject probe = new GameObject("text editor probe");
            LayoutProbe script = probe.AddComponent<LayoutProbe>();
            script.useGUILayout = false;
            LayoutProbe.scenario = DrawField;
            try
            {
                GUIUtility.keyboardControl = 0;
                Dispatch((int)EventType.MouseDown, 195, 5, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, 195, 5, 0, 0, 0);
                Press("<C-End>");
                foreach (string token in keys.Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
                    Press(token);
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                return ShowFocused();
            }
            finally
            {
                LayoutProbe.scenario = null;
                KavriEngine.Object.DestroyImmediate(probe);
            }
        }

        static readonly string[][] s_KeyCases = {
            // name, field kind, text at start, keys
            new[] { "arrows move and typing inserts", "field", "abcd", "<Left> <Left> x" },
            new[] { "shift extends, typing replaces the selection", "field", "abcd", "<Left> <S-Left> <S-Left> x" },
            new[] { "shift home selects to the start", "field", "abcd", "<Left> <S-Home>" },
            new[] { "an arrow collapses a selection to its side", "field", "abcd", "<S-Home> <Right>" },
            new[] { "home and end", "field", "abcd", "<Home> x <End> y" },
            new[] { "delete forward and backspace", "field", "abcd", "<Home> <Del> <Right> <BS>" },
            new[] { "nothing to delete at the ends", "field", "ab", "<Del> <Home> <BS>" },
            new[] { "backspace removes a selection", "field", "abcd", "<S-Left> <S-Left> <BS>" },
            new[] { "delete removes a selection", "field", "abcd", "<Home> <S-Right> <Del>" },
            new[] { "a backspace character does not delete a second time", "field", "abc", "<BS> #8" },
            new[] { "ctrl a selects all", "field", "abc", "<C-A> z" },
            new[] { "a CR LF break goes as one on backspace", "area", "a\r\nb", "<Left> <BS>" },
            new[] { "a CR LF break goes as one on delete", "area", "a\r\nb", "<C-Home> <Right> <Del>" },
            new[] { "a CR LF break goes as one on arrows", "area", "a\r\nb", "<Left> <Left> x" },
            new[] { "home and end keep to the cursor's line", "area", "ab\ncd", "<Left> <Home> x <End> y" },
            new[] { "ctrl home and end go to the text's ends", "area", "ab\ncd", "<C-Home> <End> x <C-End> y" },
            new[] { "up and down keep the column", "area", "ab\nab", "<Up> x <Down> y" },
            new[] { "up past the first line goes to the start", "area", "ab\nab", "<Up> <Up> x" },
            new[] { "down past the last line goes to the end", "area", "ab\nab", "<C-Home> <Down> <Down> y" },
            new[] { "shift up selects to the line above", "area", "ab\nab", "<S-Up>" },
            new[] { "up and down in a one-line field go to the ends", "field", "abc", "<Up> x <Down> y" },
            new[] { "return types a new line in a text area", "area", "a", "<Ret>" },
            new[] { "return is not typed into a one-line field", "field", "a", "<Ret>" },
            new[] { "the length limit stops typing", "field3", "ab", "x y" },
            new[] { "typing over a selection at the limit", "field3", "abc", "<S-Left> y" },
            new[] { "copy and paste", "field", "abc", "<S-Left> <S-Left> <C-C> <End> <C-V>" },
            new[] { "cut and paste twice", "field", "abc", "<Home> <S-Right> <C-X> <End> <C-V> <C-V>" },
            new[] { "paste over a selection", "field", "abc", "=XY <C-A> <C-V>" },
            new[] { "copy without a selection keeps the buffer", "field", "ab", "=keep <C-C> <C-V>" },
            new[] { "paste drops line breaks in a one-line field", "field", "ab", "=x\\r\\ny <C-V>" },
            new[] { "paste keeps new lines in a text area", "area", "ab", "=x\\r\\ny <C-V>" },
            new[] { "paste stops at the length limit", "field3", "ab", "=xyz <C-V>" },
            new[] { "ctrl with alt is no shortcut", "field", "ab", "=zz <C-A-V>" },
        };

        public static string EditingKeys()
        {
            string log = "";
            foreach (string[] c in s_KeyCases)
                log += c[0] + ": " + RunKeys(c[1], c[2], c[3]) + "\n";
            return log + "copy buffer after the cases: " + GUIUtility.systemCopyBuffer;
        }

        // A one-line field with more text than it shows: at the end the text moves left just
        // enough for the cursor's column to be the last inside the padding; Home moves it back;
        // a press maps through the moved text.
        public static string LongTextScrolls()
        {
            s_Kind = "field";
            s_Text = new string('m', 60);
            GameObject probe = new GameObject("text editor probe");
            LayoutProbe script = probe.AddComponent<LayoutProbe>();
            script.useGUILayout = false;
            LayoutProbe.scenario = DrawField;
            string log = "";
            try
            {
                GUIUtility.keyboardControl = 0;
                GUIStyle style = GUI.skin.textField;
                GUIContent content = new GUIContent(s_Text);
                float right = s_Field.x + s_Field.width - style.padding.right - 1;
                Dispatch((int)EventType.MouseDown, 5, 5, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, 5, 5, 0, 0, 0);
                Press("<End>");
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                TextEditor editor = TextEditor.focused;
                float drawn = style.GetCursorPixelPosition(s_Field, content, 60).x - editor.scrollOffset.x;
                log += "wider " + (style.GetCursorPixelPosition(s_Field, content, 60).x > right) + " end cursor at " +
                       (drawn - right);
                Vector2 scroll = editor.scrollOffset;
                Vector2 p50 = style.GetCursorPixelPosition(s_Field, content, 50) - scroll +
                              new Vector2(1, style.lineHeight * 0.5f);
                Dispatch((int)EventType.MouseDown, p50.x, p50.y, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, p50.x, p50.y, 0, 0, 0);
                log += " | press " + editor.cursorIndex;
                Press("<Home>");
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                log += " | home " + editor.scrollOffset.x;
            }
            finally
            {
                LayoutProbe.scenario = null;
                KavriEngine.Object.DestroyImmediate(probe);
            }
            return log;
        }

        // Presses, drags and shift-clicks at the positions where the field's style draws the
        // cursor before given characters (one pixel right of it, half a line down).
        public static string MouseSelection()
        {
            s_Kind = "field";
            s_Text = "abcdefgh";
            GameObject probe = new GameObject("text editor probe");
            LayoutProbe script = probe.AddComponent<LayoutProbe>();
            script.useGUILayout = false;
            LayoutProbe.scenario = DrawField;
            string log = "";
            try
            {
                GUIUtility.keyboardControl = 0;
                GUIStyle style = GUI.skin.textField;
                Func<int, Vector2> at = i => style.GetCursorPixelPosition(s_Field, new GUIContent(s_Text), i) +
                                             new Vector2(1, style.lineHeight * 0.5f);
                Vector2 p2 = at(2), p7 = at(7), p4 = at(4);
                Dispatch((int)EventType.MouseDown, p2.x, p2.y, 0, 0, 0);
                log += "press " + ShowFocused();
                Dispatch((int)EventType.MouseDrag, p7.x, p7.y, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, p7.x, p7.y, 0, 0, 0);
                log += " | drag " + ShowFocused();
                Dispatch((int)EventType.MouseDown, p4.x, p4.y, 0, 0, 1);
                Dispatch((int)EventType.MouseUp, p4.x, p4.y, 0, 0, 1);
                log += " | shift-click " + ShowFocused();
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                // A drag past the field's right end selects to the end of the text.
                Dispatch((int)EventType.MouseDown, p2.x, p2.y, 0, 0, 0);
                Dispatch((int)EventType.MouseDrag, 400, p2.y, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, 400, p2.y, 0, 0, 0);
                log += " | past the end " + ShowFocused();
            }
            finally
            {
                LayoutProbe.scenario = null;
                KavriEngine.Object.DestroyImmediate(probe);
            }
            return log;
        }
    }
}
