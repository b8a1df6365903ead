using System;

namespace KavriEngine
{
    /// <summary>
    /// The editing state of a text field: its text, the cursor and the other end of the
    /// selection (equal to the cursor when nothing is selected), and the edits and moves that
    /// keys, the mouse and the copy buffer make. <see cref="GUI.TextField(Rect, string)"/> and
    /// <see cref="GUI.TextArea(Rect, string)"/> keep one for the field that has keyboard focus.
    /// Indices count UTF-16 code units; a CR LF pair and a surrogate pair are stepped over as one.
    /// </summary>
    public class TextEditor
    {
        /// <summary>The text being edited.</summary>
        public string text = "";
        /// <summary>Where the cursor is: the index of the character after it.</summary>
        public int cursorIndex;
        /// <summary>The other end of the selection; equal to the cursor without a selection.</summary>
        public int selectIndex;
        /// <summary>Whether new lines may be typed or pasted.</summary>
        public bool multiline;
        /// <summary>The most characters the text may hold; 0 or less for no limit.</summary>
        public int maxLength;
        /// <summary>The field's rectangle, for moves between lines and mouse positions.</summary>
        public Rect position;
        /// <summary>The field's style, for moves between lines and mouse positions.</summary>
        public GUIStyle style;
        /// <summary>The control whose state this is.</summary>
        public int controlID;
        /// <summary>
        /// How far the text is moved left (and, in a text area, up) so that the cursor stays
        /// inside the field; mouse positions are mapped and the text drawn with it.
        /// </summary>
        public Vector2 scrollOffset;

        // The state of the last text field that had keyboard focus (kept by GUI's text fields).
        internal static TextEditor s_Focused;

        /// <summary>The editing state of the text field that has keyboard focus now, or null.</summary>
        public static TextEditor focused
        {
            get
            {
                TextEditor editor = s_Focused;
                return editor != null && editor.controlID != 0 && GUIUtility.keyboardControl == editor.controlID
                           ? editor
                           : null;
            }
        }

        /// <summary>Whether some text is selected.</summary>
        public bool hasSelection { get { return cursorIndex != selectIndex; } }

        /// <summary>The selected text (empty without a selection).</summary>
        public string SelectedText
        {
            get
            {
                ClampIndices();
                int first = Math.Min(cursorIndex, selectIndex);
                return text.Substring(first, Math.Abs(cursorIndex - selectIndex));
            }
        }

        /// <summary>Keeps both indices inside the text and off the middle of a CR LF or surrogate pair.</summary>
        public void ClampIndices()
        {
            if (text == null)
                text = "";
            cursorIndex = Snap(Math.Max(0, Math.Min(cursorIndex, text.Length)));
            selectIndex = Snap(Math.Max(0, Math.Min(selectIndex, text.Length)));
        }

        int Snap(int index)
        {
            return index > 0 && index < text.Length && IsPair(index - 1) ? index - 1 : index;
        }

        // Whether the code units at i and i + 1 form one character as far as editing goes.
        bool IsPair(int i)
        {
            if (i < 0 || i + 1 >= text.Length)
                return false;
            return (text[i] == '\r' && text[i + 1] == '\n') ||
                   (char.IsHighSurrogate(text[i]) && char.IsLowSurrogate(text[i + 1]));
        }

        int PreviousIndex(int index)
        {
            if (index <= 0)
                return 0;
            return IsPair(index - 2) ? index - 2 : index - 1;
        }

        int NextIndex(int index)
        {
            if (index >= text.Length)
                return text.Length;
            return IsPair(index) ? index + 2 : index + 1;
        }

        /// <summary>Selects the whole text, the cursor at its end.</summary>
        public void SelectAll()
        {
            selectIndex = 0;
            cursorIndex = text.Length;
        }

        /// <summary>Drops the selection, keeping the cursor where it is.</summary>
        public void SelectNone() { selectIndex = cursorIndex; }

        /// <summary>Removes the selected text; false when nothing was selected.</summary>
        public bool DeleteSelection()
        {
            ClampIndices();
            if (!hasSelection)
                return false;
            int first = Math.Min(cursorIndex, selectIndex);
            text = text.Remove(first, Math.Abs(cursorIndex - selectIndex));
            cursorIndex = selectIndex = first;
            return true;
        }

        /// <summary>
        /// Puts the given text in place of the selection (or at the cursor), the cursor after it.
        /// A one-line field drops line breaks; with a length limit only what fits is put in.
        /// Returns whether the text changed.
        /// </summary>
        public bool ReplaceSelection(string replacement)
        {
            if (replacement == null)
                replacement = "";
            if (!multiline)
                replacement = replacement.Replace("\r", "").Replace("\n", "");
            bool deleted = DeleteSelection();
            if (maxLength > 0 && text.Length + replacement.Length > maxLength)
            {
                int room = Math.Max(0, maxLength - text.Length);
                // Never cut a surrogate pair in half.
                if (room > 0 && room < replacement.Length && char.IsHighSurrogate(replacement[room - 1]))
                    room--;
                replacement = replacement.Substring(0, room);
            }
            if (replacement.Length == 0)
                return deleted;
            text = text.Insert(cursorIndex, replacement);
            cursorIndex += replacement.Length;
            selectIndex = cursorIndex;
            return true;
        }

        /// <summary>Types one character over the selection; returns whether the text changed.</summary>
        public bool Insert(char c) { return ReplaceSelection(c.ToString()); }

        /// <summary>Removes the selection, else the character before the cursor.</summary>
        public bool Backspace()
        {
            if (DeleteSelection())
                return true;
            if (cursorIndex == 0)
                return false;
            int previous = PreviousIndex(cursorIndex);
            text = text.Remove(previous, cursorIndex - previous);
            cursorIndex = selectIndex = previous;
            return true;
        }

        /// <summary>Removes the selection, else the character after the cursor.</summary>
        public bool Delete()
        {
            if (DeleteSelection())
                return true;
            if (cursorIndex >= text.Length)
                return false;
            text = text.Remove(cursorIndex, NextIndex(cursorIndex) - cursorIndex);
            return true;
        }

        // Moves the cursor to index; with select the selection's other end stays, else it follows.
        void MoveTo(int index, bool select)
        {
            cursorIndex = Math.Max(0, Math.Min(index, text.Length));
            if (!select)
                selectIndex = cursorIndex;
        }

        /// <summary>One character left; without select a selection collapses to its left end.</summary>
        public void MoveLeft(bool select)
        {
            if (!select && hasSelection)
                MoveTo(Math.Min(cursorIndex, selectIndex), false);
            else
                MoveTo(PreviousIndex(cursorIndex), select);
        }

        /// <summary>One character right; without select a selection collapses to its right end.</summary>
        public void MoveRight(bool select)
        {
            if (!select && hasSelection)
                MoveTo(Math.Max(cursorIndex, selectIndex), false);
            else
                MoveTo(NextIndex(cursorIndex), select);
        }

        // What a character counts as when moving by words: a run of word characters (letters,
        // digits, '_' and characters outside the basic plane) or of other visible characters
        // (punctuation) is one word; blanks separate words; a line break stands alone.
        enum CharClass
        {
            Blank,
            LineBreak,
            Word,
            Punctuation
        }

        CharClass ClassAt(int index)
        {
            char c = text[index];
            if (c == '\n' || c == '\r')
                return CharClass.LineBreak;
            if (char.IsWhiteSpace(c))
                return CharClass.Blank;
            if (char.IsLetterOrDigit(c) || c == '_' || char.IsSurrogate(c))
                return CharClass.Word;
            return CharClass.Punctuation;
        }

        /// <summary>
        /// Where Ctrl+Right goes from index: past the rest of the word (or run of punctuation)
        /// and the blanks after it, to the start of the next word; from a line break, just past it.
        /// </summary>
        public int FindNextWordStart(int index)
        {
            index = Math.Max(0, Math.Min(index, text.Length));
            if (index >= text.Length)
                return text.Length;
            CharClass start = ClassAt(index);
            if (start == CharClass.LineBreak)
                return NextIndex(index);
            if (start != CharClass.Blank)
                while (index < text.Length && ClassAt(index) == start)
                    index = NextIndex(index);
            while (index < text.Length && ClassAt(index) == CharClass.Blank)
                index = NextIndex(index);
            return index;
        }

        /// <summary>
        /// Where Ctrl+Left goes from index: back over blanks, then to the start of the word (or run
        /// of punctuation) before them; right after a line break, to just before it; blanks that
        /// start a line stop at the line's start.
        /// </summary>
        public int FindPreviousWordStart(int index)
        {
            index = Math.Max(0, Math.Min(index, text.Length));
            int i = index;
            while (i > 0 && ClassAt(i - 1) == CharClass.Blank)
                i--;
            if (i == 0)
                return 0;
            CharClass before = ClassAt(i - 1);
            if (before == CharClass.LineBreak)
                return i == index ? PreviousIndex(i) : i;
            while (i > 0 && ClassAt(i - 1) == before)
                i--;
            return Snap(i);
        }

        /// <summary>One word right (Ctrl+Right); without select a selection collapses to its right end.</summary>
        public void MoveWordRight(bool select)
        {
            if (!select && hasSelection)
                MoveTo(Math.Max(cursorIndex, selectIndex), false);
            else
                MoveTo(FindNextWordStart(cursorIndex), select);
        }

        /// <summary>One word left (Ctrl+Left); without select a selection collapses to its left end.</summary>
        public void MoveWordLeft(bool select)
        {
            if (!select && hasSelection)
                MoveTo(Math.Min(cursorIndex, selectIndex), false);
            else
                MoveTo(FindPreviousWordStart(cursorIndex), select);
        }

        /// <summary>Removes the selection, else back to the start of the word before the cursor.</summary>
        public bool DeleteWordBack()
        {
            if (DeleteSelection())
                return true;
            int start = FindPreviousWordStart(cursorIndex);
            if (start == cursorIndex)
                return false;
            text = text.Remove(start, cursorIndex - start);
            cursorIndex = selectIndex = start;
            return true;
        }

        /// <summary>Removes the selection, else up to the start of the next word.</summary>
        public bool DeleteWordForward()
        {
            if (DeleteSelection())
                return true;
            int end = FindNextWordStart(cursorIndex);
            if (end == cursorIndex)
                return false;
            text = text.Remove(cursorIndex, end - cursorIndex);
            return true;
        }

        /// <summary>
        /// Selects the word (or run of punctuation, or of blanks) at the cursor, the cursor at its
        /// end: what a double click does. The character after the cursor decides, or the one before
        /// it at a line's or the text's end.
        /// </summary>
        public void SelectCurrentWord()
        {
            ClampIndices();
            int at = cursorIndex;
            if (at >= text.Length || ClassAt(at) == CharClass.LineBreak)
            {
                if (at == 0 || ClassAt(at - 1) == CharClass.LineBreak)
                {
                    selectIndex = cursorIndex;
                    return;
                }
                at = PreviousIndex(at);
            }
            CharClass kind = ClassAt(at);
            int start = at, end = at;
            while (start > 0 && ClassAt(start - 1) == kind)
                start--;
            while (end < text.Length && ClassAt(end) == kind)
                end++;
            selectIndex = Snap(start);
            cursorIndex = end;
        }

        /// <summary>To the start of the cursor's line (the text's start in a one-line field).</summary>
        public void MoveLineStart(bool select)
        {
            int start = cursorIndex > 0 ? text.LastIndexOf('\n', cursorIndex - 1) + 1 : 0;
            MoveTo(start, select);
        }

        /// <summary>To the end of the cursor's line, before its line break.</summary>
        public void MoveLineEnd(bool select)
        {
            int end = text.IndexOf('\n', cursorIndex);
            if (end < 0)
                end = text.Length;
            else if (end > 0 && text[end - 1] == '\r')
                end--;
            MoveTo(Math.Max(end, cursorIndex), select);
        }

        /// <summary>To the start of the text.</summary>
        public void MoveTextStart(bool select) { MoveTo(0, select); }

        /// <summary>To the end of the text.</summary>
        public void MoveTextEnd(bool select) { MoveTo(text.Length, select); }

        /// <summary>
        /// One line up (lines = -1) or down (lines = 1) at the same horizontal position, as the style
        /// lays the text out in the field; past the first or last line to the text's start or end. A
        /// one-line field goes to its start or end.
        /// </summary>
        public void MoveLines(int lines, bool select)
        {
            if (!multiline || style == null)
            {
                MoveTo(lines < 0 ? 0 : text.Length, select);
                return;
            }
            GUIContent content = GUIContent.Temp(text);
            Vector2 at = style.GetCursorPixelPosition(position, content, cursorIndex);
            float lineHeight = style.lineHeight;
            // Aim at the middle of the target line so rounding never lands on a neighbour.
            Vector2 target = new Vector2(at.x, at.y + lineHeight * (lines + 0.5f));
            Vector2 first = style.GetCursorPixelPosition(position, content, 0);
            Vector2 last = style.GetCursorPixelPosition(position, content, text.Length);
            if (target.y < first.y)
                MoveTo(0, select);
            else if (target.y > last.y + lineHeight)
                MoveTo(text.Length, select);
            else
                MoveTo(Snap(style.GetCursorStringIndex(position, content, target)), select);
        }

        /// <summary>Puts the cursor at the character nearest a point (a mouse press).</summary>
        public void MoveCursorToPosition(Vector2 point) { MoveToPoint(point, false); }

        /// <summary>
        /// Moves the cursor to the character nearest a point, keeping the selection's other end (a drag).
        /// </summary>
        public void SelectToPosition(Vector2 point) { MoveToPoint(point, true); }

        void MoveToPoint(Vector2 point, bool select)
        {
            if (style == null)
                return;
            MoveTo(Snap(style.GetCursorStringIndex(position, GUIContent.Temp(text), point + scrollOffset)), select);
        }

        /// <summary>
        /// Moves the text so that the cursor lies inside the field's padding, and no further than
        /// needed: a text that fits is not moved. A one-line field moves its text left; a text
        /// area moves it up so that the cursor's whole line shows, and left for a long line.
        /// </summary>
        public void UpdateScrollOffset()
        {
            if (style == null)
            {
                scrollOffset = Vector2.zero;
                return;
            }
            GUIContent content = GUIContent.Temp(text);
            RectOffset padding = style.padding;
            Vector2 cursor = style.GetCursorPixelPosition(position, content, cursorIndex);
            // The end of the cursor's line (the text's end in a one-line field) bounds the
            // horizontal move, so a text that gets shorter moves back.
            int lineEnd = text.Length;
            if (multiline)
            {
                int save = cursorIndex, saveSelect = selectIndex;
                MoveLineEnd(false);
                lineEnd = cursorIndex;
                cursorIndex = save;
                selectIndex = saveSelect;
            }
            float end = style.GetCursorPixelPosition(position, content, lineEnd).x;
            // The cursor is one pixel wide: its last column is still inside the field.
            float x = Keep(scrollOffset.x, cursor.x, 1, end + 1, position.x + padding.left,
                           position.x + position.width - padding.right);
            float y = 0;
            if (multiline)
            {
                float lineHeight = style.lineHeight;
                float bottom = style.GetCursorPixelPosition(position, content, text.Length).y + lineHeight;
                y = Keep(scrollOffset.y, cursor.y, lineHeight, bottom, position.y + padding.top,
                         position.y + position.height - padding.bottom);
            }
            scrollOffset = new Vector2(x, y);
        }

        // The offset along one axis that shows [at, at + extent) between near and far, changed as
        // little as possible from the current one and never past what the content's far edge needs.
        static float Keep(float current, float at, float extent, float contentFar, float near, float far)
        {
            float offset = Math.Min(current, Math.Max(0, contentFar - far));
            if (at + extent - offset > far)
                offset = at + extent - far;
            if (at - offset < near)
                offset = at - near;
            return Math.Max(0, offset);
        }

        /// <summary>Puts the selected text in the copy buffer (nothing without a selection).</summary>
        public void Copy()
        {
            if (hasSelection)
                GUIUtility.systemCopyBuffer = SelectedText;
        }

        /// <summary>Moves the selected text to the copy buffer; returns whether the text changed.</summary>
        public bool Cut()
        {
            if (!hasSelection)
                return false;
            Copy();
            return DeleteSelection();
        }

        /// <summary>Types the copy buffer's text over the selection; returns whether the text changed.</summary>
        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            // Line breaks from other programs come as CR LF; a text area keeps plain new lines.
            return ReplaceSelection(pasted.Replace("\r\n", "\n"));
        }

        /// <summary>
        /// Carries out an editing key (arrows, Home, End, Backspace, Delete and the Ctrl shortcuts
        /// A, C, X and V); Shift extends the selection, Ctrl with Home or End goes to the text's
        /// ends, Ctrl with Left or Right moves by words and Ctrl with Backspace or Delete removes
        /// up to the word's start. Returns whether the key was one of these; changed tells whether
        /// the text changed. Typed characters are not handled here.
        /// </summary>
        public bool HandleKeyEvent(Event e, out bool changed)
        {
            changed = false;
            ClampIndices();
            bool shift = (e.modifiers & 1) != 0;
            bool control = (e.modifiers & 2) != 0;
            bool alt = (e.modifiers & 4) != 0;
            switch (e.keyCode)
            {
            case KeyCode.LeftArrow:
                if (control)
                    MoveWordLeft(shift);
                else
                    MoveLeft(shift);
                return true;
            case KeyCode.RightArrow:
                if (control)
                    MoveWordRight(shift);
                else
                    MoveRight(shift);
                return true;
            case KeyCode.UpArrow: MoveLines(-1, shift); return true;
            case KeyCode.DownArrow: MoveLines(1, shift); return true;
            case KeyCode.Home:
                if (control)
                    MoveTextStart(shift);
                else
                    MoveLineStart(shift);
                return true;
            case KeyCode.End:
                if (control)
                    MoveTextEnd(shift);
                else
                    MoveLineEnd(shift);
                return true;
            case KeyCode.Backspace: changed = control ? DeleteWordBack() : Backspace(); return true;
            case KeyCode.Delete: changed = control ? DeleteWordForward() : Delete(); return true;
            }
            // Ctrl with Alt is AltGr on many layouts: that types a character, not a shortcut.
            if (!control || alt)
                return false;
            switch (e.keyCode)
            {
            case KeyCode.A: SelectAll(); return true;
            case KeyCode.C: Copy(); return true;
            case KeyCode.X: changed = Cut(); return true;
            case KeyCode.V: changed = Paste(); return true;
            }
            return false;
        }
    }
}
