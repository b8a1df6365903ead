using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>What a GUI control shows: a text, an image and a tooltip.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        // The engine reads these three fields in this order.
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        static readonly GUIContent s_Text = new GUIContent();

        /// <summary>An empty content.</summary>
        public static readonly GUIContent none = new GUIContent("");

        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent() { }
        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent(string text) { m_Text = text; }
        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent(Texture image) { m_Image = image; }
        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent(string text, Texture image) { m_Text = text; m_Image = image; }
        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent(string text, string tooltip) { m_Text = text; m_Tooltip = tooltip; }
        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent(string text, Texture image, string tooltip)
        {
            m_Text = text;
            m_Image = image;
            m_Tooltip = tooltip;
        }
        /// <summary>Guicontent; a missing style comes from the current skin.</summary>
        public GUIContent(GUIContent source)
        {
            m_Text = source.m_Text;
            m_Image = source.m_Image;
            m_Tooltip = source.m_Tooltip;
        }

        /// <summary>The text.</summary>
        public string text { get { return m_Text; } set { m_Text = value; } }
        /// <summary>The image.</summary>
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        /// <summary>The tooltip.</summary>
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // One shared content for the string forms of the controls (never kept by callers).
        internal static GUIContent Temp(string text)
        {
            s_Text.m_Text = text;
            s_Text.m_Image = null;
            s_Text.m_Tooltip = "";
            return s_Text;
        }

        // The shared content for the image forms of the controls.
        internal static GUIContent Temp(Texture image)
        {
            s_Text.m_Text = "";
            s_Text.m_Image = image;
            s_Text.m_Tooltip = "";
            return s_Text;
        }
    }
}
