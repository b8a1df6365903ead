namespace KavriEngine
{
    /// <summary>The reverb presets of reverb filters and zones; User keeps the component's own values.</summary>
    public enum AudioReverbPreset
    {
        /// <summary>No reverb.</summary>
        Off = 0,
        /// <summary>The generic preset.</summary>
        Generic = 1,
        /// <summary>The padded cell preset.</summary>
        PaddedCell = 2,
        /// <summary>The room preset.</summary>
        Room = 3,
        /// <summary>The bathroom preset.</summary>
        Bathroom = 4,
        /// <summary>The livingroom preset.</summary>
        Livingroom = 5,
        /// <summary>The stoneroom preset.</summary>
        Stoneroom = 6,
        /// <summary>The auditorium preset.</summary>
        Auditorium = 7,
        /// <summary>The concerthall preset.</summary>
        Concerthall = 8,
        /// <summary>The cave preset.</summary>
        Cave = 9,
        /// <summary>The arena preset.</summary>
        Arena = 10,
        /// <summary>The hangar preset.</summary>
        Hangar = 11,
        /// <summary>The carpeted hallway preset.</summary>
        CarpetedHallway = 12,
        /// <summary>The hallway preset.</summary>
        Hallway = 13,
        /// <summary>The stone corridor preset.</summary>
        StoneCorridor = 14,
        /// <summary>The alley preset.</summary>
        Alley = 15,
        /// <summary>The forest preset.</summary>
        Forest = 16,
        /// <summary>The city preset.</summary>
        City = 17,
        /// <summary>The mountains preset.</summary>
        Mountains = 18,
        /// <summary>The quarry preset.</summary>
        Quarry = 19,
        /// <summary>The plain preset.</summary>
        Plain = 20,
        /// <summary>The parking lot preset.</summary>
        ParkingLot = 21,
        /// <summary>The sewer pipe preset.</summary>
        SewerPipe = 22,
        /// <summary>The underwater preset.</summary>
        Underwater = 23,
        /// <summary>The drugged preset.</summary>
        Drugged = 24,
        /// <summary>The dizzy preset.</summary>
        Dizzy = 25,
        /// <summary>The psychotic preset.</summary>
        Psychotic = 26,
        /// <summary>The component's own values.</summary>
        User = 27,
    }
}
