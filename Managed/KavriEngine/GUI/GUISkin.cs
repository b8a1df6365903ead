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
    }
}
