using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The immediate-mode GUI that scripts draw from OnGUI: colours and flags, labels, boxes,
    /// buttons, toggles, text fields, groups and windows. Rectangles are in the current GUI
    /// coordinates (screen pixels from the top left inside no group, with the GUI matrix applied).
    /// </summary>
    public static class GUI
    {
        /// <summary>The function a window runs to draw its content.</summary>
        public delegate void WindowFunction(int id);

        static GUISkin s_Skin;
        static readonly int s_BoxHash = "Box".GetHashCode();
        static readonly int s_ToggleHash = "Toggle".GetHashCode();
        static readonly int s_TextFieldHash = "TextField".GetHashCode();
        static readonly int s_TextAreaHash = "TextArea".GetHashCode();
        static readonly int s_PasswordFieldHash = "PasswordField".GetHashCode();
        static readonly GUIStyle s_NoStyle = new GUIStyle();

        /// <summary>The skin the controls take their styles from (the built-in one when unset).</summary>
        public static GUISkin skin
        {
            get { return s_Skin != null ? s_Skin : GUIUtility.GetDefaultSkin(); }
            set { s_Skin = value; }
        }

        /// <summary>The colour that tints backgrounds and text.</summary>
        public static Color color
        {
            get { Color c; INTERNAL_get_color(out c); return c; }
            set { INTERNAL_set_color(ref value); }
        }

        /// <summary>The background color.</summary>
        public static Color backgroundColor
        {
            get { Color c; INTERNAL_get_backgroundColor(out c); return c; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        /// <summary>The content color.</summary>
        public static Color contentColor
        {
            get { Color c; INTERNAL_get_contentColor(out c); return c; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        /// <summary>Whether a control changed its value since this was last cleared.</summary>
        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether controls react to input.</summary>
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The draw order of this script's GUI: lower is in front.</summary>
        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The tooltip of the control under the mouse or with keyboard focus.</summary>
        public static string tooltip
        {
            get { return Internal_GetTooltip() ?? ""; }
            set { Internal_SetTooltip(value); }
        }

        /// <summary>The GUI matrix every rectangle goes through.</summary>
        public static Matrix4x4 matrix { get { return GUIClip.matrix; } set { GUIClip.matrix = value; } }

        /// <summary>Label; a missing style comes from the current skin.</summary>
        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), skin.label); }
        /// <summary>Label; a missing style comes from the current skin.</summary>
        public static void Label(Rect position, GUIContent content) { Label(position, content, skin.label); }
        /// <summary>Label; a missing style comes from the current skin.</summary>
        public static void Label(Rect position, string text, GUIStyle style)
        {
            Label(position, GUIContent.Temp(text), style);
        }
        /// <summary>Label; a missing style comes from the current skin.</summary>
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, StylePtr(style));
        }

        /// <summary>Label showing an image; a missing style comes from the current skin.</summary>
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), skin.label); }
        /// <summary>Label showing an image, drawn with the style.</summary>
        public static void Label(Rect position, Texture image, GUIStyle style)
        {
            Label(position, GUIContent.Temp(image), style);
        }

        /// <summary>Box; a missing style comes from the current skin.</summary>
        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), skin.box); }
        /// <summary>Box; a missing style comes from the current skin.</summary>
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        /// <summary>Box showing an image; a missing style comes from the current skin.</summary>
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Temp(image), skin.box); }
        /// <summary>Box drawn with the style.</summary>
        public static void Box(Rect position, string text, GUIStyle style)
        {
            Box(position, GUIContent.Temp(text), style);
        }
        /// <summary>Box; a missing style comes from the current skin.</summary>
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        /// <summary>Button; a missing style comes from the current skin.</summary>
        public static bool Button(Rect position, string text)
        {
            return Button(position, GUIContent.Temp(text), skin.button);
        }
        /// <summary>Button; a missing style comes from the current skin.</summary>
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, skin.button); }
        /// <summary>Button showing an image; a missing style comes from the current skin.</summary>
        public static bool Button(Rect position, Texture image)
        {
            return Button(position, GUIContent.Temp(image), skin.button);
        }
        /// <summary>Button showing an image, drawn with the style.</summary>
        public static bool Button(Rect position, Texture image, GUIStyle style)
        {
            return Button(position, GUIContent.Temp(image), style);
        }
        /// <summary>Button; a missing style comes from the current skin.</summary>
        public static bool Button(Rect position, string text, GUIStyle style)
        {
            return Button(position, GUIContent.Temp(text), style);
        }
        /// <summary>Button; a missing style comes from the current skin.</summary>
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, StylePtr(style));
        }

        /// <summary>Toggle; a missing style comes from the current skin.</summary>
        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, GUIContent.Temp(text), skin.toggle);
        }
        /// <summary>Toggle; a missing style comes from the current skin.</summary>
        public static bool Toggle(Rect position, bool value, GUIContent content)
        {
            return Toggle(position, value, content, skin.toggle);
        }
        /// <summary>Toggle showing an image; a missing style comes from the current skin.</summary>
        public static bool Toggle(Rect position, bool value, Texture image)
        {
            return Toggle(position, value, GUIContent.Temp(image), skin.toggle);
        }
        /// <summary>Toggle drawn with the style.</summary>
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style)
        {
            return Toggle(position, value, GUIContent.Temp(text), style);
        }
        /// <summary>Toggle; a missing style comes from the current skin.</summary>
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position);
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, StylePtr(style));
        }

        /// <summary>Text field; a missing style comes from the current skin.</summary>
        public static string TextField(Rect position, string text)
        {
            return TextField(position, text, -1, skin.textField);
        }
        /// <summary>Text field; a missing style comes from the current skin.</summary>
        public static string TextField(Rect position, string text, int maxLength)
        {
            return TextField(position, text, maxLength, skin.textField);
        }
        /// <summary>Text field drawn with the style.</summary>
        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return TextField(position, text, -1, style);
        }

        /// <summary>
        /// A one-line text field: a click gives it keyboard focus; typed characters are appended
        /// (up to maxLength when it is positive) and Backspace removes the last one.
        /// </summary>
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_TextFieldHash, FocusType.Keyboard, position);
            return DoTextField(position, id, text, maxLength, style, false);
        }

        /// <summary>Text area; a missing style comes from the current skin.</summary>
        public static string TextArea(Rect position, string text)
        {
            return TextArea(position, text, -1, skin.textArea);
        }
        /// <summary>Text area of at most maxLength characters (when positive).</summary>
        public static string TextArea(Rect position, string text, int maxLength)
        {
            return TextArea(position, text, maxLength, skin.textArea);
        }
        /// <summary>Text area drawn with the style.</summary>
        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return TextArea(position, text, -1, style);
        }

        /// <summary>
        /// A multi-line text field: as <see cref="TextField(Rect, string, int, GUIStyle)"/>, and
        /// Return starts a new line.
        /// </summary>
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_TextAreaHash, FocusType.Keyboard, position);
            return DoTextField(position, id, text, maxLength, style, true);
        }

        // The editing state of the field with keyboard focus; a field that gains focus starts one
        // with the cursor at the end of its text.
        static TextEditor EditorFor(int id, Rect position, string text, int maxLength, GUIStyle style, bool multiline)
        {
            TextEditor editor = TextEditor.s_Focused;
            if (editor == null || editor.controlID != id)
            {
                editor = new TextEditor();
                editor.controlID = id;
                editor.cursorIndex = editor.selectIndex = text.Length;
                TextEditor.s_Focused = editor;
            }
            // The script may have changed its string since the last event: edit what it passes now.
            editor.text = text;
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.maxLength = maxLength;
            editor.ClampIndices();
            return editor;
        }

        static string DoTextField(Rect position, int id, string text, int maxLength, GUIStyle style, bool multiline)
        {
            if (text == null)
                text = "";
            Event e = Event.current;
            TextEditor editor;
            switch (e.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(e.mousePosition))
                {
                    bool hadFocus = GUIUtility.keyboardControl == id;
                    GUIUtility.hotControl = id;
                    GUIUtility.keyboardControl = id;
                    editor = EditorFor(id, position, text, maxLength, style, multiline);
                    // Shift extends the selection of a field that already had focus; a double
                    // click selects the word under the mouse.
                    if (hadFocus && e.shift)
                    {
                        editor.SelectToPosition(e.mousePosition);
                    }
                    else
                    {
                        editor.MoveCursorToPosition(e.mousePosition);
                        if (e.clickCount == 2)
                            editor.SelectCurrentWord();
                    }
                    e.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                {
                    EditorFor(id, position, text, maxLength, style, multiline).SelectToPosition(e.mousePosition);
                    e.Use();
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    e.Use();
                }
                break;
            case EventType.KeyDown:
                if (GUIUtility.keyboardControl != id)
                    break;
                editor = EditorFor(id, position, text, maxLength, style, multiline);
                bool edited;
                if (editor.HandleKeyEvent(e, out edited))
                {
                    e.Use();
                }
                else if ((e.character >= ' ' && e.character != (char)127) || (multiline && e.character == '\n'))
                {
                    edited = editor.Insert(e.character);
                    e.Use();
                }
                else if (e.character == '\b')
                {
                    // Backspace is carried out on its key; a platform that also delivers the
                    // character must not remove a second one.
                    e.Use();
                }
                if (edited)
                {
                    text = editor.text;
                    changed = true;
                }
                break;
            case EventType.Repaint:
                if (GUIUtility.keyboardControl == id)
                {
                    GUIUtility.textFieldInput = true;
                    editor = EditorFor(id, position, text, maxLength, style, multiline);
                    int first = Math.Min(editor.cursorIndex, editor.selectIndex);
                    int last = Math.Max(editor.cursorIndex, editor.selectIndex);
                    editor.UpdateScrollOffset();
                    // The text moves left by the scroll offset while its clip rectangle stays on
                    // the field: the content offset moves both, the clip offset moves the clip back.
                    Vector2 contentOffset = style.contentOffset;
                    Vector2 clipOffset = style.Internal_clipOffset;
                    style.contentOffset = contentOffset - editor.scrollOffset;
                    style.Internal_clipOffset = clipOffset + editor.scrollOffset;
                    try
                    {
                        style.DrawWithTextSelection(position, GUIContent.Temp(text), id, first, last);
                    }
                    finally
                    {
                        style.contentOffset = contentOffset;
                        style.Internal_clipOffset = clipOffset;
                    }
                }
                else
                {
                    style.DrawWithTextSelection(position, GUIContent.Temp(text), id, text.Length, text.Length);
                }
                break;
            }
            return text;
        }

        /// <summary>Content inside the group is placed and cut relative to the group's rectangle.</summary>
        public static void BeginGroup(Rect position)
        {
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        /// <summary>End group; a missing style comes from the current skin.</summary>
        public static void EndGroup() { GUIClip.Pop(); }

        /// <summary>
        /// Begins a scroll view at position showing viewRect scrolled by scrollPosition; the bars
        /// show when the view is larger than the room. Returns the scroll position.
        /// </summary>
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false);
        }
        /// <summary>Begins a scroll view whose bars may always show; returns the scroll position.</summary>
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin current = skin;
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   current.horizontalScrollbar, current.verticalScrollbar);
        }
        /// <summary>Begins a scroll view with the bars' styles; returns the scroll position.</summary>
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return GUIScrollViews.Begin(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                        horizontalScrollbar, verticalScrollbar, null);
        }
        /// <summary>Ends the scroll view; the wheel over it scrolls it.</summary>
        public static void EndScrollView() { GUIScrollViews.End(true); }
        /// <summary>Ends the scroll view; the wheel scrolls it when handleScrollWheel is true.</summary>
        public static void EndScrollView(bool handleScrollWheel) { GUIScrollViews.End(handleScrollWheel); }

        /// <summary>A horizontal scroll bar over [leftValue, rightValue] showing size of it.</summary>
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            return HorizontalScrollbar(position, value, size, leftValue, rightValue, skin.horizontalScrollbar);
        }
        /// <summary>A horizontal scroll bar whose track is drawn with the style.</summary>
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            return GUIScrollViews.Scrollbar(position, value, size, leftValue, rightValue, style, true);
        }
        /// <summary>A vertical scroll bar over [topValue, bottomValue] showing size of it.</summary>
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue)
        {
            return VerticalScrollbar(position, value, size, topValue, bottomValue, skin.verticalScrollbar);
        }
        /// <summary>A vertical scroll bar whose track is drawn with the style.</summary>
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue, GUIStyle style)
        {
            return GUIScrollViews.Scrollbar(position, value, size, topValue, bottomValue, style, false);
        }

        /// <summary>
        /// A horizontal slider from <paramref name="leftValue"/> at the left end to
        /// <paramref name="rightValue"/> at the right; returns the value the user dragged it to.
        /// </summary>
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider,
                                    skin.horizontalSliderThumb);
        }
        /// <summary>A horizontal slider drawn with the track and thumb styles.</summary>
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            return GUISlider.Slider(position, value, leftValue, rightValue, slider, thumb, true);
        }
        /// <summary>
        /// A vertical slider from <paramref name="topValue"/> at the top to
        /// <paramref name="bottomValue"/> at the bottom; returns the value the user dragged it to.
        /// </summary>
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider,
                                  skin.verticalSliderThumb);
        }
        /// <summary>A vertical slider drawn with the track and thumb styles.</summary>
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            return GUISlider.Slider(position, value, topValue, bottomValue, slider, thumb, false);
        }

        /// <summary>A row of buttons of which one is selected; returns the selected index.</summary>
        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUISelectionGrid.Contents(texts), skin.button);
        }
        /// <summary>A row of image buttons of which one is selected; returns the selected index.</summary>
        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUISelectionGrid.Contents(images), skin.button);
        }
        /// <summary>A row of buttons of which one is selected; returns the selected index.</summary>
        public static int Toolbar(Rect position, int selected, GUIContent[] contents)
        {
            return Toolbar(position, selected, contents, skin.button);
        }
        /// <summary>A row of buttons drawn with the style; returns the selected index.</summary>
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUISelectionGrid.Contents(texts), style);
        }
        /// <summary>A row of buttons drawn with the style; returns the selected index.</summary>
        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            return GUISelectionGrid.Grid(position, selected, contents, contents == null ? 0 : contents.Length, style);
        }

        /// <summary>
        /// A grid of buttons, <paramref name="xCount"/> a row, of which one is selected; returns
        /// the selected index.
        /// </summary>
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, GUISelectionGrid.Contents(texts), xCount, skin.button);
        }
        /// <summary>A grid of image buttons; returns the selected index.</summary>
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, GUISelectionGrid.Contents(images), xCount, skin.button);
        }
        /// <summary>A grid of buttons; returns the selected index.</summary>
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount)
        {
            return SelectionGrid(position, selected, contents, xCount, skin.button);
        }
        /// <summary>A grid of buttons drawn with the style; returns the selected index.</summary>
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUISelectionGrid.Contents(texts), xCount, style);
        }
        /// <summary>A grid of buttons drawn with the style; returns the selected index.</summary>
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount,
                                        GUIStyle style)
        {
            return GUISelectionGrid.Grid(position, selected, contents, xCount, style);
        }

        /// <summary>
        /// A one-line field for a password: it edits <paramref name="password"/> as a text field
        /// does and shows one <paramref name="maskChar"/> per character.
        /// </summary>
        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, skin.textField);
        }
        /// <summary>A password field of at most maxLength characters (when positive).</summary>
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, skin.textField);
        }
        /// <summary>A password field drawn with the style.</summary>
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }
        /// <summary>A password field of at most maxLength characters drawn with the style.</summary>
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength,
                                           GUIStyle style)
        {
            if (password == null)
                password = "";
            int id = GUIUtility.GetControlID(s_PasswordFieldHash, FocusType.Keyboard, position);
            // Every event but the repaint edits the password itself; the repaint draws as many
            // mask characters, so the cursor and selection stay where they are in the password.
            if (Event.current.type == EventType.Repaint)
            {
                DoTextField(position, id, new string(maskChar, password.Length), maxLength, style, false);
                return password;
            }
            return DoTextField(position, id, password, maxLength, style, false);
        }

        /// <summary>Draws the image stretched over the rectangle.</summary>
        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ScaleMode.StretchToFill, true, 0);
        }
        /// <summary>Draws the image fitted to the rectangle as the scale mode says.</summary>
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0);
        }
        /// <summary>Draws the image fitted to the rectangle, blended by its alpha or opaque.</summary>
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0);
        }
        /// <summary>
        /// Draws the image fitted to the rectangle as the scale mode says, tinted by
        /// <see cref="color"/>; <paramref name="imageAspect"/> (width over height) replaces the
        /// image's own when it is not 0. Only repaint events draw; a null image draws nothing. The
        /// image is always blended by its alpha.
        /// </summary>
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend,
                                       float imageAspect)
        {
            GUITextureDrawing.Draw(position, image, scaleMode, imageAspect);
        }

        /// <summary>Window; a missing style comes from the current skin.</summary>
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(text), skin.window, true);
        }
        /// <summary>Window; a missing style comes from the current skin.</summary>
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return DoWindow(id, clientRect, func, content, skin.window, true);
        }
        /// <summary>Window; a missing style comes from the current skin.</summary>
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, true);
        }

        /// <summary>Modal window; a missing style comes from the current skin.</summary>
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            Rect result;
            INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, GUIContent.Temp(text), skin.window, skin, out result);
            return result;
        }

        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style,
                                      bool forceRectOnLayout)
        {
            Rect result;
            INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout, out result);
            return result;
        }

        /// <summary>Inside a window function: dragging in the rectangle moves the window.</summary>
        public static void DragWindow(Rect position) { INTERNAL_CALL_DragWindow(ref position); }
        /// <summary>Drag window; a missing style comes from the current skin.</summary>
        public static void DragWindow() { DragWindow(new Rect(0, 0, 10000, 10000)); }

        // Runs a window's function with the skin and matrix it was declared with.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin windowSkin, int forceRect,
                                                float width, float height, GUIStyle style)
        {
            GUISkin saved = s_Skin;
            if (windowSkin != null)
                s_Skin = windowSkin;
            object layout = GUILayoutUtility.BeginWindow(id, style, forceRect != 0);
            try
            {
                func(id);
                GUILayoutUtility.EndWindow(layout, id, forceRect != 0, width, height);
            }
            finally
            {
                s_Skin = saved;
            }
        }

        static IntPtr StylePtr(GUIStyle style) { return (style ?? s_NoStyle).m_Ptr; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_contentColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitializeGUIClipTexture();
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        /// <summary>Set next control name; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        /// <summary>Get name of focused control; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        /// <summary>Focus control; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content,
                                                  IntPtr style);
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InternalRepaintEditorWindow();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func,
                                                       GUIContent content, GUIStyle style, GUISkin skin,
                                                       out Rect result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title,
                                                  GUIStyle style, GUISkin skin, bool forceRectOnLayout,
                                                  out Rect result);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        /// <summary>Bring window to front; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        /// <summary>Bring window to back; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);
        /// <summary>Focus window; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        /// <summary>Unfocus window; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndWindows();
    }
}
