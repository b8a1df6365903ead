using System;

namespace KavriEngine
{
    /// <summary>
    /// Controls placed by the automatic layout: each takes the size its style measures for its
    /// content (or what the options say) and goes below the previous one, or beside it inside a
    /// horizontal group. Call the same GUILayout controls in every event of a frame.
    /// </summary>
    public static class GUILayout
    {
        /// <summary>A label sized to its text.</summary>
        public static void Label(string text, params GUILayoutOption[] options)
        {
            Label(GUIContent.Temp(text), GUI.skin.label, options);
        }
        /// <summary>A label sized to its content.</summary>
        public static void Label(GUIContent content, params GUILayoutOption[] options)
        {
            Label(content, GUI.skin.label, options);
        }
        /// <summary>A label drawn with the style.</summary>
        public static void Label(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            Label(GUIContent.Temp(text), style, options);
        }
        /// <summary>A label drawn with the style.</summary>
        public static void Label(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        /// <summary>A label sized to its image.</summary>
        public static void Label(Texture image, params GUILayoutOption[] options)
        {
            Label(GUIContent.Temp(image), GUI.skin.label, options);
        }
        /// <summary>A label showing an image, drawn with the style.</summary>
        public static void Label(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            Label(GUIContent.Temp(image), style, options);
        }

        /// <summary>A box sized to its text.</summary>
        public static void Box(string text, params GUILayoutOption[] options)
        {
            Box(GUIContent.Temp(text), GUI.skin.box, options);
        }
        /// <summary>A box sized to its content.</summary>
        public static void Box(GUIContent content, params GUILayoutOption[] options)
        {
            Box(content, GUI.skin.box, options);
        }
        /// <summary>A box sized to its image.</summary>
        public static void Box(Texture image, params GUILayoutOption[] options)
        {
            Box(GUIContent.Temp(image), GUI.skin.box, options);
        }
        /// <summary>A box drawn with the style.</summary>
        public static void Box(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            Box(GUIContent.Temp(text), style, options);
        }
        /// <summary>A box drawn with the style.</summary>
        public static void Box(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUI.Box(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        /// <summary>A button sized to its text; true on the event that clicked it.</summary>
        public static bool Button(string text, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Temp(text), GUI.skin.button, options);
        }
        /// <summary>A button sized to its content; true on the event that clicked it.</summary>
        public static bool Button(GUIContent content, params GUILayoutOption[] options)
        {
            return Button(content, GUI.skin.button, options);
        }
        /// <summary>A button sized to its image; true on the event that clicked it.</summary>
        public static bool Button(Texture image, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Temp(image), GUI.skin.button, options);
        }
        /// <summary>A button drawn with the style; true on the event that clicked it.</summary>
        public static bool Button(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Temp(text), style, options);
        }
        /// <summary>A button drawn with the style; true on the event that clicked it.</summary>
        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        /// <summary>A toggle sized to its text; returns the new value.</summary>
        public static bool Toggle(bool value, string text, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Temp(text), GUI.skin.toggle, options);
        }
        /// <summary>A toggle sized to its content; returns the new value.</summary>
        public static bool Toggle(bool value, GUIContent content, params GUILayoutOption[] options)
        {
            return Toggle(value, content, GUI.skin.toggle, options);
        }
        /// <summary>A toggle sized to its image; returns the new value.</summary>
        public static bool Toggle(bool value, Texture image, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Temp(image), GUI.skin.toggle, options);
        }
        /// <summary>A toggle drawn with the style; returns the new value.</summary>
        public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Temp(text), style, options);
        }
        /// <summary>A toggle drawn with the style; returns the new value.</summary>
        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.Toggle(GUILayoutUtility.GetRect(content, style, options), value, content, style);
        }

        /// <summary>A one-line text field sized to its text; returns the edited text.</summary>
        public static string TextField(string text, params GUILayoutOption[] options)
        {
            return TextField(text, -1, GUI.skin.textField, options);
        }
        /// <summary>A one-line text field of at most maxLength characters (when positive).</summary>
        public static string TextField(string text, int maxLength, params GUILayoutOption[] options)
        {
            return TextField(text, maxLength, GUI.skin.textField, options);
        }
        /// <summary>A one-line text field drawn with the style.</summary>
        public static string TextField(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return TextField(text, -1, style, options);
        }
        /// <summary>A one-line text field of at most maxLength characters (when positive).</summary>
        public static string TextField(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            Rect rect = GUILayoutUtility.GetRect(GUIContent.Temp(text ?? ""), style, options);
            return GUI.TextField(rect, text, maxLength, style);
        }

        /// <summary>A multi-line text area sized to its lines; returns the edited text.</summary>
        public static string TextArea(string text, params GUILayoutOption[] options)
        {
            return TextArea(text, -1, GUI.skin.textArea, options);
        }
        /// <summary>A multi-line text area of at most maxLength characters (when positive).</summary>
        public static string TextArea(string text, int maxLength, params GUILayoutOption[] options)
        {
            return TextArea(text, maxLength, GUI.skin.textArea, options);
        }
        /// <summary>A multi-line text area drawn with the style.</summary>
        public static string TextArea(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return TextArea(text, -1, style, options);
        }
        /// <summary>A multi-line text area of at most maxLength characters (when positive).</summary>
        public static string TextArea(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            Rect rect = GUILayoutUtility.GetRect(GUIContent.Temp(text ?? ""), style, options);
            return GUI.TextArea(rect, text, maxLength, style);
        }

        /// <summary>
        /// A password field sized to its masked text; returns the edited password (see
        /// <see cref="GUI.PasswordField(Rect, string, char)"/>).
        /// </summary>
        public static string PasswordField(string password, char maskChar, params GUILayoutOption[] options)
        {
            return PasswordField(password, maskChar, -1, GUI.skin.textField, options);
        }
        /// <summary>A password field of at most maxLength characters (when positive).</summary>
        public static string PasswordField(string password, char maskChar, int maxLength,
                                           params GUILayoutOption[] options)
        {
            return PasswordField(password, maskChar, maxLength, GUI.skin.textField, options);
        }
        /// <summary>A password field of at most maxLength characters drawn with the style.</summary>
        public static string PasswordField(string password, char maskChar, int maxLength, GUIStyle style,
                                           params GUILayoutOption[] options)
        {
            string masked = new string(maskChar, password == null ? 0 : password.Length);
            Rect rect = GUILayoutUtility.GetRect(GUIContent.Temp(masked), style, options);
            return GUI.PasswordField(rect, password, maskChar, maxLength, style);
        }

        /// <summary>A horizontal slider that takes the width of its group.</summary>
        public static float HorizontalSlider(float value, float leftValue, float rightValue,
                                             params GUILayoutOption[] options)
        {
            return HorizontalSlider(value, leftValue, rightValue, GUI.skin.horizontalSlider,
                                    GUI.skin.horizontalSliderThumb, options);
        }
        /// <summary>A horizontal slider drawn with the track and thumb styles.</summary>
        public static float HorizontalSlider(float value, float leftValue, float rightValue, GUIStyle slider,
                                             GUIStyle thumb, params GUILayoutOption[] options)
        {
            Rect rect = SliderRect(slider, true, options);
            return GUI.HorizontalSlider(rect, value, leftValue, rightValue, slider, thumb);
        }
        /// <summary>A vertical slider that takes the height of its group.</summary>
        public static float VerticalSlider(float value, float topValue, float bottomValue,
                                           params GUILayoutOption[] options)
        {
            return VerticalSlider(value, topValue, bottomValue, GUI.skin.verticalSlider, GUI.skin.verticalSliderThumb,
                                  options);
        }
        /// <summary>A vertical slider drawn with the track and thumb styles.</summary>
        public static float VerticalSlider(float value, float topValue, float bottomValue, GUIStyle slider,
                                           GUIStyle thumb, params GUILayoutOption[] options)
        {
            Rect rect = SliderRect(slider, false, options);
            return GUI.VerticalSlider(rect, value, topValue, bottomValue, slider, thumb);
        }

        /// <summary>A horizontal scroll bar that takes the width of its group.</summary>
        public static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue,
                                                params GUILayoutOption[] options)
        {
            return HorizontalScrollbar(value, size, leftValue, rightValue, GUI.skin.horizontalScrollbar, options);
        }
        /// <summary>A horizontal scroll bar whose track is drawn with the style.</summary>
        public static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue,
                                                GUIStyle style, params GUILayoutOption[] options)
        {
            Rect rect = SliderRect(style, true, options);
            return GUI.HorizontalScrollbar(rect, value, size, leftValue, rightValue, style);
        }
        /// <summary>A vertical scroll bar that takes the height of its group.</summary>
        public static float VerticalScrollbar(float value, float size, float topValue, float bottomValue,
                                              params GUILayoutOption[] options)
        {
            return VerticalScrollbar(value, size, topValue, bottomValue, GUI.skin.verticalScrollbar, options);
        }
        /// <summary>A vertical scroll bar whose track is drawn with the style.</summary>
        public static float VerticalScrollbar(float value, float size, float topValue, float bottomValue,
                                              GUIStyle style, params GUILayoutOption[] options)
        {
            Rect rect = SliderRect(style, false, options);
            return GUI.VerticalScrollbar(rect, value, size, topValue, bottomValue, style);
        }

        // A bar along the group's axis: the style's fixed thickness across it (the default track's
        // when it fixes none), stretching along it unless the options fix the length.
        static Rect SliderRect(GUIStyle style, bool horizontal, GUILayoutOption[] options)
        {
            float across = style == null ? 0 : horizontal ? style.fixedHeight : style.fixedWidth;
            if (across <= 0)
                across = GUISlider.kDefaultTrackThickness;
            GUILayoutOption[] all = new GUILayoutOption[(options == null ? 0 : options.Length) + 1];
            all[0] = horizontal ? ExpandWidth(true) : ExpandHeight(true);
            if (options != null)
                options.CopyTo(all, 1);
            return horizontal ? GUILayoutUtility.GetRect(kMinimumBarLength, across, style, all)
                              : GUILayoutUtility.GetRect(across, kMinimumBarLength, style, all);
        }
        const float kMinimumBarLength = 50.0f;

        /// <summary>A row of buttons as wide as its group; returns the selected index.</summary>
        public static int Toolbar(int selected, string[] texts, params GUILayoutOption[] options)
        {
            return Toolbar(selected, GUISelectionGrid.Contents(texts), GUI.skin.button, options);
        }
        /// <summary>A row of image buttons; returns the selected index.</summary>
        public static int Toolbar(int selected, Texture[] images, params GUILayoutOption[] options)
        {
            return Toolbar(selected, GUISelectionGrid.Contents(images), GUI.skin.button, options);
        }
        /// <summary>A row of buttons; returns the selected index.</summary>
        public static int Toolbar(int selected, GUIContent[] contents, params GUILayoutOption[] options)
        {
            return Toolbar(selected, contents, GUI.skin.button, options);
        }
        /// <summary>A row of buttons drawn with the style; returns the selected index.</summary>
        public static int Toolbar(int selected, string[] texts, GUIStyle style, params GUILayoutOption[] options)
        {
            return Toolbar(selected, GUISelectionGrid.Contents(texts), style, options);
        }
        /// <summary>A row of buttons drawn with the style; returns the selected index.</summary>
        public static int Toolbar(int selected, GUIContent[] contents, GUIStyle style,
                                  params GUILayoutOption[] options)
        {
            int count = contents == null ? 0 : contents.Length;
            return GUI.Toolbar(GridRect(contents, count, style, options), selected, contents, style);
        }

        /// <summary>A grid of buttons, xCount a row; returns the selected index.</summary>
        public static int SelectionGrid(int selected, string[] texts, int xCount, params GUILayoutOption[] options)
        {
            return SelectionGrid(selected, GUISelectionGrid.Contents(texts), xCount, GUI.skin.button, options);
        }
        /// <summary>A grid of image buttons; returns the selected index.</summary>
        public static int SelectionGrid(int selected, Texture[] images, int xCount, params GUILayoutOption[] options)
        {
            return SelectionGrid(selected, GUISelectionGrid.Contents(images), xCount, GUI.skin.button, options);
        }
        /// <summary>A grid of buttons; returns the selected index.</summary>
        public static int SelectionGrid(int selected, GUIContent[] contents, int xCount,
                                        params GUILayoutOption[] options)
        {
            return SelectionGrid(selected, contents, xCount, GUI.skin.button, options);
        }
        /// <summary>A grid of buttons drawn with the style; returns the selected index.</summary>
        public static int SelectionGrid(int selected, string[] texts, int xCount, GUIStyle style,
                                        params GUILayoutOption[] options)
        {
            return SelectionGrid(selected, GUISelectionGrid.Contents(texts), xCount, style, options);
        }
        /// <summary>A grid of buttons drawn with the style; returns the selected index.</summary>
        public static int SelectionGrid(int selected, GUIContent[] contents, int xCount, GUIStyle style,
                                        params GUILayoutOption[] options)
        {
            return GUI.SelectionGrid(GridRect(contents, xCount, style, options), selected, contents, xCount, style);
        }

        // Room for a grid of `columns` cells a row, each as large as the largest content measures,
        // stretching across its group.
        static Rect GridRect(GUIContent[] contents, int columns, GUIStyle style, GUILayoutOption[] options)
        {
            int count = contents == null ? 0 : contents.Length;
            float cellWidth = 0, cellHeight = 0;
            if (Event.current.type == EventType.Layout && style != null)
                foreach (GUIContent content in contents ?? new GUIContent[0])
                {
                    Vector2 size = style.CalcSize(content ?? GUIContent.none);
                    cellWidth = Math.Max(cellWidth, size.x);
                    cellHeight = Math.Max(cellHeight, size.y);
                }
            columns = Math.Max(1, Math.Min(columns, Math.Max(count, 1)));
            int rows = (count + columns - 1) / columns;
            float spacingX = style == null ? 0 : Math.Max(style.margin.left, style.margin.right);
            float spacingY = style == null ? 0 : Math.Max(style.margin.top, style.margin.bottom);
            return GUILayoutUtility.GetRect(cellWidth * columns + spacingX * (columns - 1),
                                            cellHeight * rows + spacingY * Math.Max(rows - 1, 0), style, options);
        }

        /// <summary>A gap of the given pixels along the current group.</summary>
        public static void Space(float pixels)
        {
            GUILayoutGroup group = GUILayoutUtility.CurrentGroup;
            if (group.isVertical)
                GUILayoutUtility.GetRect(0, pixels);
            else
                GUILayoutUtility.GetRect(pixels, 0);
        }

        /// <summary>A gap that takes a share of the room left over along the current group.</summary>
        public static void FlexibleSpace()
        {
            GUILayoutGroup group = GUILayoutUtility.CurrentGroup;
            if (Event.current.type != EventType.Layout)
            {
                GUILayoutUtility.GetRect(0, 0);
                return;
            }
            GUILayoutEntry entry = new GUILayoutEntry(0, 0, null, null);
            entry.stretch[group.axis] = true;
            GUILayoutUtility.Add(entry);
        }

        /// <summary>Begins a row: the controls until EndHorizontal go side by side.</summary>
        public static void BeginHorizontal(params GUILayoutOption[] options) { BeginHorizontal(null, options); }
        /// <summary>Begins a row drawn with the style as its background (its padding insets the row).</summary>
        public static void BeginHorizontal(GUIStyle style, params GUILayoutOption[] options)
        {
            BeginGroup(false, style, options);
        }
        /// <summary>Ends the row.</summary>
        public static void EndHorizontal() { GUILayoutUtility.EndGroup(); }

        /// <summary>Begins a column: the controls until EndVertical go one below the other.</summary>
        public static void BeginVertical(params GUILayoutOption[] options) { BeginVertical(null, options); }
        /// <summary>Begins a column drawn with the style as its background (its padding insets it).</summary>
        public static void BeginVertical(GUIStyle style, params GUILayoutOption[] options)
        {
            BeginGroup(true, style, options);
        }
        /// <summary>Ends the column.</summary>
        public static void EndVertical() { GUILayoutUtility.EndGroup(); }

        static void BeginGroup(bool vertical, GUIStyle style, GUILayoutOption[] options)
        {
            GUILayoutGroup group = GUILayoutUtility.BeginGroup(new GUILayoutGroup(vertical, style, options));
            if (style != null && Event.current.type == EventType.Repaint)
                style.Draw(group.rect, GUIContent.none, false, false, false, false);
        }

        /// <summary>Begins a laid out column in a fixed rectangle, cut at its edges.</summary>
        public static void BeginArea(Rect screenRect)
        {
            GUI.BeginGroup(screenRect);
            GUILayoutGroup area = new GUILayoutGroup(true, null, null);
            area.isArea = true;
            area.areaRect = screenRect;
            GUILayoutUtility.BeginGroup(area);
        }
        /// <summary>Ends the area.</summary>
        public static void EndArea()
        {
            GUILayoutUtility.EndGroup();
            GUI.EndGroup();
        }

        /// <summary>Begins a scroll view that takes the room left over; returns the scroll position.</summary>
        public static Vector2 BeginScrollView(Vector2 scrollPosition, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, options);
        }
        /// <summary>Begins a scroll view whose bars may always show; returns the scroll position.</summary>
        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal,
                                              bool alwaysShowVertical, params GUILayoutOption[] options)
        {
            GUISkin skin = GUI.skin;
            GUIScrollGroup group = new GUIScrollGroup(alwaysShowHorizontal, alwaysShowVertical,
                                                      skin.horizontalScrollbar, skin.verticalScrollbar,
                                                      skin.scrollView, options);
            group = (GUIScrollGroup)GUILayoutUtility.BeginGroup(group);
            return GUIScrollViews.Begin(group.rect, scrollPosition, group.viewRect, group.alwaysShowHorizontal,
                                        group.alwaysShowVertical, skin.horizontalScrollbar, skin.verticalScrollbar,
                                        skin.scrollView);
        }
        /// <summary>Ends the scroll view (the wheel over it scrolls it).</summary>
        public static void EndScrollView()
        {
            GUIScrollViews.End(true);
            GUILayoutUtility.EndGroup();
        }

        /// <summary>A window whose function lays out its content inside the client area.</summary>
        public static Rect Window(int id, Rect clientRect, GUI.WindowFunction func, string text,
                                  params GUILayoutOption[] options)
        {
            return Window(id, clientRect, func, GUIContent.Temp(text), GUI.skin.window, options);
        }

        /// <summary>
        /// A window sized by its content: its layout pass makes the window the client rectangle's
        /// size, but at least as large as its content needs and the options' minimums and at most
        /// their maximums (Width and Height fix a side); ExpandWidth(false) and ExpandHeight(false)
        /// fit that side to the content. The new size is kept for the next declaration and
        /// returned by it.
        /// </summary>
        public static Rect Window(int id, Rect clientRect, GUI.WindowFunction func, GUIContent content,
                                  GUIStyle style, params GUILayoutOption[] options)
        {
            GUILayoutUtility.SetWindowOptions(id, options);
            return GUI.DoWindow(id, clientRect, func, content, style, false);
        }

        /// <summary>Exactly this width.</summary>
        public static GUILayoutOption Width(float width) { return Option(GUILayoutOption.Type.FixedWidth, width); }
        /// <summary>At least this width.</summary>
        public static GUILayoutOption MinWidth(float width) { return Option(GUILayoutOption.Type.MinWidth, width); }
        /// <summary>At most this width when stretching.</summary>
        public static GUILayoutOption MaxWidth(float width) { return Option(GUILayoutOption.Type.MaxWidth, width); }
        /// <summary>Exactly this height.</summary>
        public static GUILayoutOption Height(float height) { return Option(GUILayoutOption.Type.FixedHeight, height); }
        /// <summary>At least this height.</summary>
        public static GUILayoutOption MinHeight(float height) { return Option(GUILayoutOption.Type.MinHeight, height); }
        /// <summary>At most this height when stretching.</summary>
        public static GUILayoutOption MaxHeight(float height) { return Option(GUILayoutOption.Type.MaxHeight, height); }
        /// <summary>Whether the control takes a share of the spare width.</summary>
        public static GUILayoutOption ExpandWidth(bool expand)
        {
            return Option(GUILayoutOption.Type.StretchWidth, expand ? 1 : 0);
        }
        /// <summary>Whether the control takes a share of the spare height.</summary>
        public static GUILayoutOption ExpandHeight(bool expand)
        {
            return Option(GUILayoutOption.Type.StretchHeight, expand ? 1 : 0);
        }

        static GUILayoutOption Option(GUILayoutOption.Type type, float value)
        {
            return new GUILayoutOption(type, value);
        }
    }
}
