using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// A key of an <see cref="AnimationCurve"/>: a value at a time, with the slopes the curve has
    /// as it comes in and goes out.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        // The native key's layout (four floats): arrays of keys are copied to and from the engine
        // as they are.
        float m_Time;
        float m_Value;
        float m_InTangent;
        float m_OutTangent;

        /// <summary>The key of <paramref name="value"/> at <paramref name="time"/>, with flat tangents.</summary>
        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = 0;
            m_OutTangent = 0;
        }

        /// <summary>
        /// The key of <paramref name="value"/> at <paramref name="time"/> with the given incoming
        /// and outgoing slopes.
        /// </summary>
        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = inTangent;
            m_OutTangent = outTangent;
        }

        /// <summary>The time of the key, usually in seconds.</summary>
        public float time { get { return m_Time; } set { m_Time = value; } }

        /// <summary>The curve's value at the key.</summary>
        public float value { get { return m_Value; } set { m_Value = value; } }

        /// <summary>The slope of the curve as it comes into the key (value per unit of time).</summary>
        public float inTangent { get { return m_InTangent; } set { m_InTangent = value; } }

        /// <summary>The slope of the curve as it leaves the key (value per unit of time).</summary>
        public float outTangent { get { return m_OutTangent; } set { m_OutTangent = value; } }
    }
}
