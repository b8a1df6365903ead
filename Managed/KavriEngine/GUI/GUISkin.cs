using System;

namespace KavriEngine
{
    /// <summary>
    /// The styles the GUI controls draw with: a script asset whose fields the game builder writes
    /// (the built-in skin is "GameSkin/GameSkin.guiskin").
    /// </summary>
    [Serializable]
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box;
        [SerializeField] GUIStyle m_button;
        [SerializeField] GUIStyle m_toggle;
        [SerializeField] GUIStyle m_label;
        [SerializeField] GUIStyle m_textField;
        [SerializeField] GUIStyle m_window;
        [SerializeField] GUIStyle m_textArea;
        [SerializeField] GUIStyle m_horizontalScrollbar;
        [SerializeField] GUIStyle m_horizontalScrollbarThumb;
        [SerializeField] GUIStyle m_verticalScrollbar;
        [SerializeField] GUIStyle m_verticalScrollbarThumb;
        [SerializeField] GUIStyle m_scrollView;
        // Made from the scroll bar styles when first asked for; skins store no slider styles.
        GUIStyle m_horizontalSlider;
        GUIStyle m_horizontalSliderThumb;
        GUIStyle m_verticalSlider;
        GUIStyle m_verticalSliderThumb;

        /// <summary>The font.</summary>
        public Font font { get { return m_Font; } set { m_Font = value; } }
        /// <summary>The box.</summary>
        public GUIStyle box { get { return m_box ?? (m_box = new GUIStyle()); } set { m_box = value; } }
        /// <summary>The button.</summary>
        public GUIStyle button { get { return m_button ?? (m_button = new GUIStyle()); } set { m_button = value; } }
        /// <summary>The toggle.</summary>
        public GUIStyle toggle { get { return m_toggle ?? (m_toggle = new GUIStyle()); } set { m_toggle = value; } }
        /// <summary>The label.</summary>
        public GUIStyle label { get { return m_label ?? (m_label = new GUIStyle()); } set { m_label = value; } }
        /// <summary>The text field.</summary>
        public GUIStyle textField
        {
            get { return m_textField ?? (m_textField = new GUIStyle()); }
            set { m_textField = value; }
        }
        /// <summary>The text area.</summary>
        public GUIStyle textArea
        {
            get { return m_textArea ?? (m_textArea = new GUIStyle()); }
            set { m_textArea = value; }
        }
        /// <summary>The window.</summary>
        public GUIStyle window { get { return m_window ?? (m_window = new GUIStyle()); } set { m_window = value; } }
        /// <summary>The track of horizontal scroll bars (its fixed height is the bar's thickness).</summary>
        public GUIStyle horizontalScrollbar
        {
            get { return m_horizontalScrollbar ?? (m_horizontalScrollbar = BarStyle(true)); }
            set { m_horizontalScrollbar = value; }
        }
        /// <summary>The thumb of horizontal scroll bars.</summary>
        public GUIStyle horizontalScrollbarThumb
        {
            get { return m_horizontalScrollbarThumb ?? (m_horizontalScrollbarThumb = BarStyle(true)); }
            set { m_horizontalScrollbarThumb = value; }
        }
        /// <summary>The track of vertical scroll bars (its fixed width is the bar's thickness).</summary>
        public GUIStyle verticalScrollbar
        {
            get { return m_verticalScrollbar ?? (m_verticalScrollbar = BarStyle(false)); }
            set { m_verticalScrollbar = value; }
        }
        /// <summary>The thumb of vertical scroll bars.</summary>
        public GUIStyle verticalScrollbarThumb
        {
            get { return m_verticalScrollbarThumb ?? (m_verticalScrollbarThumb = BarStyle(false)); }
            set { m_verticalScrollbarThumb = value; }
        }
        /// <summary>The track of horizontal sliders (by default the horizontal scroll bar's look).</summary>
        public GUIStyle horizontalSlider
        {
            get { return m_horizontalSlider ?? (m_horizontalSlider = SliderStyle(horizontalScrollbar, true, false)); }
            set { m_horizontalSlider = value; }
        }
        /// <summary>The thumb of horizontal sliders (by default the scroll bar thumb's look, 10 wide).</summary>
        public GUIStyle horizontalSliderThumb
        {
            get
            {
                return m_horizontalSliderThumb ??
                       (m_horizontalSliderThumb = SliderStyle(horizontalScrollbarThumb, true, true));
            }
            set { m_horizontalSliderThumb = value; }
        }
        /// <summary>The track of vertical sliders (by default the vertical scroll bar's look).</summary>
        public GUIStyle verticalSlider
        {
            get { return m_verticalSlider ?? (m_verticalSlider = SliderStyle(verticalScrollbar, false, false)); }
            set { m_verticalSlider = value; }
        }
        /// <summary>The thumb of vertical sliders (by default the scroll bar thumb's look, 10 high).</summary>
        public GUIStyle verticalSliderThumb
        {
            get
            {
                return m_verticalSliderThumb ??
                       (m_verticalSliderThumb = SliderStyle(verticalScrollbarThumb, false, true));
            }
            set { m_verticalSliderThumb = value; }
        }

        /// <summary>The background of scroll views.</summary>
        public GUIStyle scrollView
        {
            get { return m_scrollView ?? (m_scrollView = new GUIStyle()); }
            set { m_scrollView = value; }
        }

        // A slider style made from a scroll bar style: the track as thick as the default, the
        // thumb of the default length along the track.
        static GUIStyle SliderStyle(GUIStyle bar, bool horizontal, bool thumb)
        {
            GUIStyle style = new GUIStyle(bar);
            float thickness = GUISlider.kDefaultTrackThickness;
            if (horizontal)
            {
                style.fixedHeight = thickness;
                style.fixedWidth = thumb ? GUISlider.kDefaultThumbLength : 0;
            }
            else
            {
                style.fixedWidth = thickness;
                style.fixedHeight = thumb ? GUISlider.kDefaultThumbLength : 0;
            }
            return style;
        }

        // A bar style for a skin that has none: no background, the default thickness.
        static GUIStyle BarStyle(bool horizontal)
        {
            GUIStyle style = new GUIStyle();
            if (horizontal)
                style.fixedHeight = GUIScrollViews.kDefaultBarThickness;
            else
                style.fixedWidth = GUIScrollViews.kDefaultBarThickness;
            return style;
        }
    }
}
