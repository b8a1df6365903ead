namespace KavriEngine
{
    /// <summary>A slider's translation limits.</summary>
    public struct JointTranslationLimits2D
    {
        float m_LowerTranslation;
        float m_UpperTranslation;

        /// <summary>The lower translation.</summary>
        public float min { get { return m_LowerTranslation; } set { m_LowerTranslation = value; } }

        /// <summary>The upper translation.</summary>
        public float max { get { return m_UpperTranslation; } set { m_UpperTranslation = value; } }
    }
}
