using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// The look of an immediate-mode GUI control: its text colour per state, its edges (border,
    /// margin, padding, overflow), font size and style, alignment, wrapping and fixed size.
    /// Usable as a script field; the GUI's controls draw and measure with it.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        // The address of the native style the constructor allocates: script data stores and
        // reads that record in place of the managed object.
        internal IntPtr m_Ptr;
        // Views of the native style's records, made on first use. Filling the native style
        // from stored data drops them (InternalOnAfterDeserialize).
        GUIStyleState[] m_States;
        RectOffset[] m_Offsets;

        /// <summary>A new style with the default look.</summary>
        public GUIStyle()
        {
            Init();
        }

        /// <summary>A new style with a copy of everything <paramref name="other"/> has.</summary>
        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        /// <summary>Frees the native style.</summary>
        ~GUIStyle()
        {
            Cleanup();
        }

        /// <summary>The style's name, by which skins find it.</summary>
        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The look of a control in its normal state. Setting it copies the given state's values
        /// into the style.
        /// </summary>
        public GUIStyleState normal { get { return State(0); } set { AssignStyleState(0, value.m_Ptr); } }

        /// <summary>The look while the mouse is over the control. Setting it copies the given state's values.</summary>
        public GUIStyleState hover { get { return State(1); } set { AssignStyleState(1, value.m_Ptr); } }

        /// <summary>The look while the control is pressed. Setting it copies the given state's values.</summary>
        public GUIStyleState active { get { return State(2); } set { AssignStyleState(2, value.m_Ptr); } }

        /// <summary>
        /// The look while the control has keyboard focus. Setting it copies the given state's
        /// values.
        /// </summary>
        public GUIStyleState focused { get { return State(3); } set { AssignStyleState(3, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on (a ticked toggle) in its normal state. Setting it
        /// copies the given state's values.
        /// </summary>
        public GUIStyleState onNormal { get { return State(4); } set { AssignStyleState(4, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on while the mouse is over it. Setting it copies the given
        /// state's values.
        /// </summary>
        public GUIStyleState onHover { get { return State(5); } set { AssignStyleState(5, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on while it is pressed. Setting it copies the given
        /// state's values.
        /// </summary>
        public GUIStyleState onActive { get { return State(6); } set { AssignStyleState(6, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on while it has keyboard focus. Setting it copies the
        /// given state's values.
        /// </summary>
        public GUIStyleState onFocused { get { return State(7); } set { AssignStyleState(7, value.m_Ptr); } }

        /// <summary>
        /// The edges of the background image that do not stretch. Setting it copies the given
        /// offsets.
        /// </summary>
        public RectOffset border { get { return Offset(0); } set { AssignRectOffset(0, value.m_Ptr); } }

        /// <summary>
        /// The space kept between this control and its neighbours. Setting it copies the given
        /// offsets.
        /// </summary>
        public RectOffset margin { get { return Offset(1); } set { AssignRectOffset(1, value.m_Ptr); } }

        /// <summary>
        /// The space between the control's edges and its content. Setting it copies the given
        /// offsets.
        /// </summary>
        public RectOffset padding { get { return Offset(2); } set { AssignRectOffset(2, value.m_Ptr); } }

        /// <summary>
        /// How far the background image reaches beyond the control's rectangle. Setting it copies
        /// the given offsets.
        /// </summary>
        public RectOffset overflow { get { return Offset(3); } set { AssignRectOffset(3, value.m_Ptr); } }

        /// <summary>The font size in points; 0 uses the font's own size.</summary>
        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The font style as a number: 0 normal, 1 bold, 2 italic, 3 bold and italic.</summary>
        public extern int fontStyle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Where the content sits in the control, as a number from 0 to 8: upper left, upper
        /// centre, upper right, middle left ... lower right.
        /// </summary>
        public extern int alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether text longer than the control's width wraps onto further lines.</summary>
        public extern bool wordWrap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether markup tags in the text (bold, colour ...) are obeyed.</summary>
        public extern bool richText
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// What happens to text too large for the control, as a number: 0 it overflows, 1 it is
        /// clipped.
        /// </summary>
        public extern int clipping
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// How an image and text share the control, as a number: 0 image left, 1 image above, 2
        /// image only, 3 text only.
        /// </summary>
        public extern int imagePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A fixed width in pixels for controls of this style; 0 lets the layout decide.</summary>
        public extern float fixedWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A fixed height in pixels for controls of this style; 0 lets the layout decide.</summary>
        public extern float fixedHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the layout may stretch controls of this style horizontally.</summary>
        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the layout may stretch controls of this style vertically.</summary>
        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far the content is moved from where the style would put it, in pixels.</summary>
        public Vector2 contentOffset
        {
            get { Vector2 offset; INTERNAL_get_contentOffset(out offset); return offset; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        /// <summary>The font; null uses the skin's or the GUI's default font.</summary>
        public Font font { get { return GetFontInternal(); } set { SetFontInternal(value); } }

        /// <summary>The height of one line of text in this style's font.</summary>
        public float lineHeight { get { return Internal_GetLineHeight(m_Ptr); } }

        // How far a scrolling text field has moved its text.
        internal Vector2 Internal_clipOffset
        {
            get { Vector2 offset; INTERNAL_get_Internal_clipOffset(out offset); return offset; }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        /// <summary>Draws the style with the given flags (on repaint events only).</summary>
        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        /// <summary>Draws the style for a control: hover, active and focus from the GUI state.</summary>
        public void Draw(Rect position, GUIContent content, int controlID, bool on = false)
        {
            INTERNAL_CALL_Internal_Draw2(m_Ptr, ref position, content, controlID, on);
        }

        /// <summary>Draws a text field's look with its cursor (or selection) when it has focus.</summary>
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = Color.white;
            arguments.selectionColor = new Color(0.5f, 0.5f, 1f, 0.5f);
            bool mouseOver = position.Contains(Event.current.mousePosition);
            arguments.isHover = mouseOver ? 1 : 0;
            arguments.isActive = GUIUtility.hotControl == controlID ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = GUIUtility.keyboardControl == controlID && GUI.enabled ? 1 : 0;
            arguments.drawSelectionAsComposition = 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        // A prefix label drawn for a control without disturbing the control's own content.
        internal void DrawPrefixLabel(Rect position, GUIContent content, int controlID)
        {
            INTERNAL_CALL_Internal_DrawPrefixLabel(m_Ptr, ref position, content, controlID, false);
        }

        /// <summary>Draws the text cursor before a character of the content (a one-pixel bar).</summary>
        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            Color cursorColor = Color.white;
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content, character, ref cursorColor);
        }

        // How many leading characters of the text fit into the width inside the padding.
        internal int GetNumCharactersThatFitWithinWidth(string text, float width)
        {
            return Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width);
        }

        /// <summary>The size the content needs in this style, padding included.</summary>
        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content, out size);
            return size;
        }

        /// <summary>The height the content needs at the given width.</summary>
        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(m_Ptr, content, width); }

        /// <summary>The narrowest and widest the content can be laid out.</summary>
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        /// <summary>Where the text cursor before a character is drawn.</summary>
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out result);
            return result;
        }

        /// <summary>The character index nearest to a point.</summary>
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }

        /// <summary>The GUI's default font (null: the built-in one).</summary>
        internal static void SetDefaultFontForGUI(Font font) { SetDefaultFont(font); }

        struct Internal_DrawArguments
        {
            public IntPtr target;
            public Rect position;
            public int isHover, isActive, on, hasKeyboardFocus;
        }

        struct Internal_DrawWithTextSelectionArguments
        {
            public IntPtr target;
            public Rect position;
            public int firstPos, lastPos;
            public Color cursorColor, selectionColor;
            public int isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
        }

        GUIStyleState State(int index)
        {
            if (m_States == null)
                m_States = new GUIStyleState[8];
            return m_States[index] ?? (m_States[index] = new GUIStyleState(this, GetStyleStatePtr(index)));
        }

        RectOffset Offset(int index)
        {
            if (m_Offsets == null)
                m_Offsets = new RectOffset[4];
            return m_Offsets[index] ?? (m_Offsets[index] = new RectOffset(this, GetRectOffsetPtr(index)));
        }

        // Called by the engine after it has filled the native style from stored data.
        internal void InternalOnAfterDeserialize()
        {
            m_States = null;
            m_Offsets = null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetRectOffsetPtr(int index);
        // Copy the record over the style's own; views already handed out see the new values.
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignStyleState(int index, IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignRectOffset(int index, IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_contentOffset(out Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_contentOffset(ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_Internal_clipOffset(out Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_Internal_clipOffset(ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFontInternal(Font value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Font GetFontInternal();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content,
                                                        int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(GUIContent content,
                                                          ref Internal_DrawWithTextSelectionArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawPrefixLabel(IntPtr style, ref Rect position, GUIContent content,
                                                                  int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr style, ref Rect position, GUIContent content,
                                                             int character, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetNumCharactersThatFitWithinWidth(IntPtr style, string text, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetDefaultFont(Font font);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position,
                                                                         GUIContent content, int cursorStringIndex,
                                                                         out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position,
                                                                      GUIContent content,
                                                                      ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth,
                                                    out float maxWidth);
    }
}
