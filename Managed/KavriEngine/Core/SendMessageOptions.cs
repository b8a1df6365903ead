namespace KavriEngine
{
    /// <summary>
    /// Whether a message sent by name (SendMessage and its relatives) must find a receiver. This
    /// player reports a message that finds none in neither case.
    /// </summary>
    public enum SendMessageOptions
    {
        /// <summary>A receiver is expected.</summary>
        RequireReceiver = 0,

        /// <summary>A message without a receiver is fine.</summary>
        DontRequireReceiver = 1
    }
}
