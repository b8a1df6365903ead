using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// A call an animation clip makes to a script method by name at a time of the clip, with one
    /// optional argument: the string, float, int (also for an enum) or object parameter, or the
    /// event itself, chosen by the method's parameter.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        // The engine reads and writes these fields by name, in this order.
        internal float m_Time;
        internal string m_FunctionName;
        internal string m_StringParameter;
        internal Object m_ObjectReferenceParameter;
        internal float m_FloatParameter;
        internal int m_IntParameter;
        internal int m_MessageOptions;
        internal int m_Source; // 0 none, 1 a legacy animation state, 2 an animator
        internal AnimationState m_StateSender;
        internal AnimatorStateInfo m_AnimatorStateInfo;
        internal AnimatorClipInfo m_AnimatorClipInfo;

        /// <summary>An event at time 0 calling no method, with empty parameters.</summary>
        public AnimationEvent()
        {
            m_FunctionName = "";
            m_StringParameter = "";
        }

        /// <summary>When the event fires, in seconds from the start of the clip.</summary>
        public float time { get { return m_Time; } set { m_Time = value; } }

        /// <summary>The name of the script method it calls.</summary>
        public string functionName { get { return m_FunctionName; } set { m_FunctionName = value; } }

        /// <summary>The argument of a method that takes a string.</summary>
        public string stringParameter { get { return m_StringParameter; } set { m_StringParameter = value; } }

        /// <summary>The argument of a method that takes a float.</summary>
        public float floatParameter { get { return m_FloatParameter; } set { m_FloatParameter = value; } }

        /// <summary>The argument of a method that takes an int or an enum.</summary>
        public int intParameter { get { return m_IntParameter; } set { m_IntParameter = value; } }

        /// <summary>The argument of a method that takes an engine object.</summary>
        public Object objectReferenceParameter
        {
            get { return m_ObjectReferenceParameter; }
            set { m_ObjectReferenceParameter = value; }
        }

        /// <summary>Kept with the event; firing does not consult it.</summary>
        public SendMessageOptions messageOptions
        {
            get { return (SendMessageOptions)m_MessageOptions; }
            set { m_MessageOptions = (int)value; }
        }

        /// <summary>Whether a legacy animation state fired the event.</summary>
        public bool isFiredByLegacy { get { return m_Source == 1; } }

        /// <summary>Whether an animator fired the event.</summary>
        public bool isFiredByAnimator { get { return m_Source == 2; } }

        /// <summary>The legacy animation state that fired the event, or null.</summary>
        public AnimationState animationState { get { return m_StateSender; } }

        /// <summary>The animator state that fired the event (zero when none).</summary>
        public AnimatorStateInfo animatorStateInfo { get { return m_AnimatorStateInfo; } }

        /// <summary>The clip of the animator that fired the event (zero when none).</summary>
        public AnimatorClipInfo animatorClipInfo { get { return m_AnimatorClipInfo; } }
    }
}
