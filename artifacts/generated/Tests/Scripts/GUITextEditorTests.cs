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

        // A mouse event with a click count (2 for the press of a double click).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int DispatchClick(int type, float x, float y, int clickCount);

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
            new[] { "ctrl left stops at word and punctuation starts", "field", "ab cd.ef",
                    "<C-Left> <C-Left> <C-Left> x" },
            new[] { "ctrl right goes past blanks to the next word", "field", "ab  cd.ef",
                    "<C-Home> <C-Right> x <C-Right> <C-Right> y" },
            new[] { "ctrl shift right selects by words", "field", "ab cd ef", "<C-Home> <C-S-Right> <C-S-Right>" },
            new[] { "ctrl shift left selects by words", "field", "ab cd ef", "<C-S-Left> <S-C-Left>" },
            new[] { "ctrl left without shift collapses a selection", "field", "ab cd", "<S-Left> <S-Left> <C-Left> x" },
            new[] { "ctrl left and right at the text's ends stay", "field", "ab", "<C-Right> x <C-Home> <C-Left> y" },
            new[] { "ctrl arrows stop at line breaks", "area", "ab\ncd", "<C-Left> <C-Left> x <C-Right> <C-Right> y" },
            new[] { "ctrl arrows step over a CR LF break as one", "area", "ab\r\ncd", "<C-Left> <C-Left> x" },
            new[] { "ctrl backspace removes the word and blanks before", "field", "ab cd  ", "<C-BS>" },
            new[] { "ctrl delete removes to the next word", "field", "ab  cd", "<C-Home> <C-Del>" },
            new[] { "ctrl backspace removes a selection only", "field", "ab cd", "<S-Left> <C-BS>" },
            new[] { "ctrl delete at the end removes nothing", "field", "ab", "<C-Del>" },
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

        // Runs the scenario with the field of the kind drawn by a script without layout.
        static string WithField(string kind, string text, Func<string> scenario)
        {
            s_Kind = kind;
            s_Text = text;
            GameObject probe = new GameObject("text editor probe");
            LayoutProbe script = probe.AddComponent<LayoutProbe>();
            script.useGUILayout = false;
            LayoutProbe.scenario = DrawField;
            try
            {
                GUIUtility.keyboardControl = 0;
                return scenario();
            }
            finally
            {
                LayoutProbe.scenario = null;
                KavriEngine.Object.DestroyImmediate(probe);
            }
        }

        // Double clicks (a press and release, then a press with click count 2) just right of where
        // the style draws the cursor before a character: the word, run of punctuation or run of
        // blanks there is selected, the cursor at its end; past the text's end the last word.
        public static string DoubleClickSelectsAWord()
        {
            return WithField("field", "one two..three  x", () =>
            {
                GUIStyle style = GUI.skin.textField;
                string log = "";
                foreach (int index in new[] { 5, 4, 8, 15, 1, 17 })
                {
                    Vector2 p = style.GetCursorPixelPosition(s_Field, new GUIContent(s_Text), index) +
                                new Vector2(1, style.lineHeight * 0.5f);
                    if (index == s_Text.Length)
                        p.x = 195;
                    DispatchClick((int)EventType.MouseDown, p.x, p.y, 1);
                    DispatchClick((int)EventType.MouseUp, p.x, p.y, 1);
                    DispatchClick((int)EventType.MouseDown, p.x, p.y, 2);
                    DispatchClick((int)EventType.MouseUp, p.x, p.y, 2);
                    log += (log.Length > 0 ? " | " : "") + index + ": " + ShowFocused();
                }
                // A drag on from a double click keeps the word's start as the selection's other end.
                Func<int, Vector2> at = i => style.GetCursorPixelPosition(s_Field, new GUIContent(s_Text), i) +
                                             new Vector2(1, style.lineHeight * 0.5f);
                Vector2 word = at(5), end = at(10);
                DispatchClick((int)EventType.MouseDown, word.x, word.y, 1);
                DispatchClick((int)EventType.MouseUp, word.x, word.y, 1);
                DispatchClick((int)EventType.MouseDown, word.x, word.y, 2);
                Dispatch((int)EventType.MouseDrag, end.x, end.y, 0, 0, 0);
                DispatchClick((int)EventType.MouseUp, end.x, end.y, 1);
                log += " | drag " + ShowFocused();
                return log;
            });
        }

        // A text area with more lines than it shows: at the text's end the text moves up just
        // enough for the cursor's line to end at the bottom of the padding; Up keeps it while the
        // cursor's line is still inside; Ctrl+Home moves it back; a press maps through it.
        public static string TallTextScrolls()
        {
            string text = "";
            for (int i = 0; i < 12; i++)
                text += (i > 0 ? "\n" : "") + "line" + i;
            return WithField("area", text, () =>
            {
                GUIStyle style = GUI.skin.textArea;
                GUIContent content = new GUIContent(s_Text);
                float bottom = s_Area.y + s_Area.height - style.padding.bottom;
                float top = s_Area.y + style.padding.top;
                float line = style.lineHeight;
                string log = "";
                Dispatch((int)EventType.MouseDown, 5, 5, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, 5, 5, 0, 0, 0);
                Press("<C-End>");
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                TextEditor editor = TextEditor.focused;
                Vector2 last = style.GetCursorPixelPosition(s_Area, content, s_Text.Length);
                log += "taller " + (last.y + line > bottom) + " end line bottom at " +
                       (last.y + line - editor.scrollOffset.y - bottom) + " x " + editor.scrollOffset.x;
                float scrolled = editor.scrollOffset.y;
                Press("<Up>");
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                log += " | up keeps " + (editor.scrollOffset.y == scrolled);
                // Press on the line drawn at the top of the area: line 12 - (visible lines).
                int index = s_Text.IndexOf("line" + 9, StringComparison.Ordinal) + 2;
                Vector2 p = style.GetCursorPixelPosition(s_Area, content, index) - editor.scrollOffset +
                            new Vector2(1, line * 0.5f);
                Dispatch((int)EventType.MouseDown, p.x, p.y, 0, 0, 0);
                Dispatch((int)EventType.MouseUp, p.x, p.y, 0, 0, 0);
                log += " | press " + (editor.cursorIndex - index) + " inside " + (p.y > top && p.y < bottom);
                Press("<C-Home>");
                Dispatch((int)EventType.Repaint, 0, 0, 0, 0, 0);
                log += " | home " + editor.scrollOffset.y;
                return log;
            });
        }
    }
}
