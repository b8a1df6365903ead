using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A crash report kept from an earlier run. The player keeps none: <see cref="reports"/> is
    /// always empty and <see cref="lastReport"/> null.
    /// </summary>
    public sealed class CrashReport
    {
        private readonly string m_Id;

        /// <summary>When the crash happened.</summary>
        public readonly DateTime time;

        /// <summary>The report's text.</summary>
        public readonly string text;

        private CrashReport(string id, DateTime time, string text)
        {
            m_Id = id;
            this.time = time;
            this.text = text;
        }

        /// <summary>Every report kept, oldest first.</summary>
        public static CrashReport[] reports
        {
            get
            {
                string[] ids = GetReports();
                CrashReport[] result = new CrashReport[ids.Length];
                for (int i = 0; i < ids.Length; ++i)
                {
                    double seconds;
                    string reportText;
                    GetReportData(ids[i], out seconds, out reportText);
                    DateTime when = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc).AddSeconds(seconds);
                    result[i] = new CrashReport(ids[i], when, reportText);
                }
                return result;
            }
        }

        /// <summary>The newest report, or null.</summary>
        public static CrashReport lastReport
        {
            get
            {
                CrashReport[] all = reports;
                return all.Length == 0 ? null : all[all.Length - 1];
            }
        }

        /// <summary>Removes every report kept.</summary>
        public static void RemoveAll()
        {
            foreach (CrashReport report in reports)
                report.Remove();
        }

        /// <summary>Removes this report.</summary>
        public void Remove() { RemoveReport(m_Id); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetReportData(string id, out double secondsSinceEpoch, out string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool RemoveReport(string id);
    }
}
