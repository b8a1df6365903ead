using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace KavriEngine
{
    // A text writer into the engine's log: what scripts write to the console ends up there.
    internal sealed class KavriLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void WriteStringToKavriLog(string text);

        // Sends the console's output and error streams to the engine's log.
        public static void Init()
        {
            KavriLogWriter writer = new KavriLogWriter();
            Console.SetOut(writer);
            Console.SetError(writer);
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToKavriLog(value.ToString());
        }

        public override void Write(string text)
        {
            WriteStringToKavriLog(text);
        }
    }
}
