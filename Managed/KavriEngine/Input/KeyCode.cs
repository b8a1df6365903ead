namespace KavriEngine
{
    /// <summary>
    /// Key codes: keyboard keys, mouse buttons (<see cref="Mouse0"/> to <see cref="Mouse6"/>) and
    /// joystick buttons (any joystick, or joystick 1 to 11), as <see cref="Input.GetKey(KeyCode)"/> takes
    /// them. Printable keys have the value of their lower-case character.
    /// </summary>
    public enum KeyCode
    {
        /// <summary>No key.</summary>
        None = 0,
        /// <summary>The Backspace key (code 8).</summary>
        Backspace = 8,
        /// <summary>The Tab key (code 9).</summary>
        Tab = 9,
        /// <summary>The Clear key (code 12).</summary>
        Clear = 12,
        /// <summary>The Return key (code 13).</summary>
        Return = 13,
        /// <summary>The Pause key (code 19).</summary>
        Pause = 19,
        /// <summary>The Escape key (code 27).</summary>
        Escape = 27,
        /// <summary>The Space key (code 32).</summary>
        Space = 32,
        /// <summary>The Exclaim key (code 33).</summary>
        Exclaim = 33,
        /// <summary>The DoubleQuote key (code 34).</summary>
        DoubleQuote = 34,
        /// <summary>The Hash key (code 35).</summary>
        Hash = 35,
        /// <summary>The Dollar key (code 36).</summary>
        Dollar = 36,
        /// <summary>The Ampersand key (code 38).</summary>
        Ampersand = 38,
        /// <summary>The Quote key (code 39).</summary>
        Quote = 39,
        /// <summary>The LeftParen key (code 40).</summary>
        LeftParen = 40,
        /// <summary>The RightParen key (code 41).</summary>
        RightParen = 41,
        /// <summary>The Asterisk key (code 42).</summary>
        Asterisk = 42,
        /// <summary>The Plus key (code 43).</summary>
        Plus = 43,
        /// <summary>The Comma key (code 44).</summary>
        Comma = 44,
        /// <summary>The Minus key (code 45).</summary>
        Minus = 45,
        /// <summary>The Period key (code 46).</summary>
        Period = 46,
        /// <summary>The Slash key (code 47).</summary>
        Slash = 47,
        /// <summary>The Alpha0 key (code 48).</summary>
        Alpha0 = 48,
        /// <summary>The Alpha1 key (code 49).</summary>
        Alpha1 = 49,
        /// <summary>The Alpha2 key (code 50).</summary>
        Alpha2 = 50,
        /// <summary>The Alpha3 key (code 51).</summary>
        Alpha3 = 51,
        /// <summary>The Alpha4 key (code 52).</summary>
        Alpha4 = 52,
        /// <summary>The Alpha5 key (code 53).</summary>
        Alpha5 = 53,
        /// <summary>The Alpha6 key (code 54).</summary>
        Alpha6 = 54,
        /// <summary>The Alpha7 key (code 55).</summary>
        Alpha7 = 55,
        /// <summary>The Alpha8 key (code 56).</summary>
        Alpha8 = 56,
        /// <summary>The Alpha9 key (code 57).</summary>
        Alpha9 = 57,
        /// <summary>The Colon key (code 58).</summary>
        Colon = 58,
        /// <summary>The Semicolon key (code 59).</summary>
        Semicolon = 59,
        /// <summary>The Less key (code 60).</summary>
        Less = 60,
        /// <summary>The Equals key (code 61).</summary>
        Equals = 61,
        /// <summary>The Greater key (code 62).</summary>
        Greater = 62,
        /// <summary>The Question key (code 63).</summary>
        Question = 63,
        /// <summary>The At key (code 64).</summary>
        At = 64,
        /// <summary>The LeftBracket key (code 91).</summary>
        LeftBracket = 91,
        /// <summary>The Backslash key (code 92).</summary>
        Backslash = 92,
        /// <summary>The RightBracket key (code 93).</summary>
        RightBracket = 93,
        /// <summary>The Caret key (code 94).</summary>
        Caret = 94,
        /// <summary>The Underscore key (code 95).</summary>
        Underscore = 95,
        /// <summary>The BackQuote key (code 96).</summary>
        BackQuote = 96,
        /// <summary>The A key (code 97).</summary>
        A = 97,
        /// <summary>The B key (code 98).</summary>
        B = 98,
        /// <summary>The C key (code 99).</summary>
        C = 99,
        /// <summary>The D key (code 100).</summary>
        D = 100,
        /// <summary>The E key (code 101).</summary>
        E = 101,
        /// <summary>The F key (code 102).</summary>
        F = 102,
        /// <summary>The G key (code 103).</summary>
        G = 103,
        /// <summary>The H key (code 104).</summary>
        H = 104,
        /// <summary>The I key (code 105).</summary>
        I = 105,
        /// <summary>The J key (code 106).</summary>
        J = 106,
        /// <summary>The K key (code 107).</summary>
        K = 107,
        /// <summary>The L key (code 108).</summary>
        L = 108,
        /// <summary>The M key (code 109).</summary>
        M = 109,
        /// <summary>The N key (code 110).</summary>
        N = 110,
        /// <summary>The O key (code 111).</summary>
        O = 111,
        /// <summary>The P key (code 112).</summary>
        P = 112,
        /// <summary>The Q key (code 113).</summary>
        Q = 113,
        /// <summary>The R key (code 114).</summary>
        R = 114,
        /// <summary>The S key (code 115).</summary>
        S = 115,
        /// <summary>The T key (code 116).</summary>
        T = 116,
        /// <summary>The U key (code 117).</summary>
        U = 117,
        /// <summary>The V key (code 118).</summary>
        V = 118,
        /// <summary>The W key (code 119).</summary>
        W = 119,
        /// <summary>The X key (code 120).</summary>
        X = 120,
        /// <summary>The Y key (code 121).</summary>
        Y = 121,
        /// <summary>The Z key (code 122).</summary>
        Z = 122,
        /// <summary>The Delete key (code 127).</summary>
        Delete = 127,
        /// <summary>The Keypad0 key (code 256).</summary>
        Keypad0 = 256,
        /// <summary>The Keypad1 key (code 257).</summary>
        Keypad1 = 257,
        /// <summary>The Keypad2 key (code 258).</summary>
        Keypad2 = 258,
        /// <summary>The Keypad3 key (code 259).</summary>
        Keypad3 = 259,
        /// <summary>The Keypad4 key (code 260).</summary>
        Keypad4 = 260,
        /// <summary>The Keypad5 key (code 261).</summary>
        Keypad5 = 261,
        /// <summary>The Keypad6 key (code 262).</summary>
        Keypad6 = 262,
        /// <summary>The Keypad7 key (code 263).</summary>
        Keypad7 = 263,
        /// <summary>The Keypad8 key (code 264).</summary>
        Keypad8 = 264,
        /// <summary>The Keypad9 key (code 265).</summary>
        Keypad9 = 265,
        /// <summary>The KeypadPeriod key (code 266).</summary>
        KeypadPeriod = 266,
        /// <summary>The KeypadDivide key (code 267).</summary>
        KeypadDivide = 267,
        /// <summary>The KeypadMultiply key (code 268).</summary>
        KeypadMultiply = 268,
        /// <summary>The KeypadMinus key (code 269).</summary>
        KeypadMinus = 269,
        /// <summary>The KeypadPlus key (code 270).</summary>
        KeypadPlus = 270,
        /// <summary>The KeypadEnter key (code 271).</summary>
        KeypadEnter = 271,
        /// <summary>The KeypadEquals key (code 272).</summary>
        KeypadEquals = 272,
        /// <summary>The UpArrow key (code 273).</summary>
        UpArrow = 273,
        /// <summary>The DownArrow key (code 274).</summary>
        DownArrow = 274,
        /// <summary>The RightArrow key (code 275).</summary>
        RightArrow = 275,
        /// <summary>The LeftArrow key (code 276).</summary>
        LeftArrow = 276,
        /// <summary>The Insert key (code 277).</summary>
        Insert = 277,
        /// <summary>The Home key (code 278).</summary>
        Home = 278,
        /// <summary>The End key (code 279).</summary>
        End = 279,
        /// <summary>The PageUp key (code 280).</summary>
        PageUp = 280,
        /// <summary>The PageDown key (code 281).</summary>
        PageDown = 281,
        /// <summary>The F1 key (code 282).</summary>
        F1 = 282,
        /// <summary>The F2 key (code 283).</summary>
        F2 = 283,
        /// <summary>The F3 key (code 284).</summary>
        F3 = 284,
        /// <summary>The F4 key (code 285).</summary>
        F4 = 285,
        /// <summary>The F5 key (code 286).</summary>
        F5 = 286,
        /// <summary>The F6 key (code 287).</summary>
        F6 = 287,
        /// <summary>The F7 key (code 288).</summary>
        F7 = 288,
        /// <summary>The F8 key (code 289).</summary>
        F8 = 289,
        /// <summary>The F9 key (code 290).</summary>
        F9 = 290,
        /// <summary>The F10 key (code 291).</summary>
        F10 = 291,
        /// <summary>The F11 key (code 292).</summary>
        F11 = 292,
        /// <summary>The F12 key (code 293).</summary>
        F12 = 293,
        /// <summary>The F13 key (code 294).</summary>
        F13 = 294,
        /// <summary>The F14 key (code 295).</summary>
        F14 = 295,
        /// <summary>The F15 key (code 296).</summary>
        F15 = 296,
        /// <summary>The Numlock key (code 300).</summary>
        Numlock = 300,
        /// <summary>The CapsLock key (code 301).</summary>
        CapsLock = 301,
        /// <summary>The ScrollLock key (code 302).</summary>
        ScrollLock = 302,
        /// <summary>The RightShift key (code 303).</summary>
        RightShift = 303,
        /// <summary>The LeftShift key (code 304).</summary>
        LeftShift = 304,
        /// <summary>The RightControl key (code 305).</summary>
        RightControl = 305,
        /// <summary>The LeftControl key (code 306).</summary>
        LeftControl = 306,
        /// <summary>The RightAlt key (code 307).</summary>
        RightAlt = 307,
        /// <summary>The LeftAlt key (code 308).</summary>
        LeftAlt = 308,
        /// <summary>The RightCommand key (code 309).</summary>
        RightCommand = 309,
        /// <summary>The LeftCommand key (code 310).</summary>
        LeftCommand = 310,
        /// <summary>The LeftWindows key (code 311).</summary>
        LeftWindows = 311,
        /// <summary>The RightWindows key (code 312).</summary>
        RightWindows = 312,
        /// <summary>The AltGr key (code 313).</summary>
        AltGr = 313,
        /// <summary>The Help key (code 315).</summary>
        Help = 315,
        /// <summary>The Print key (code 316).</summary>
        Print = 316,
        /// <summary>The SysReq key (code 317).</summary>
        SysReq = 317,
        /// <summary>The Break key (code 318).</summary>
        Break = 318,
        /// <summary>The Menu key (code 319).</summary>
        Menu = 319,
        /// <summary>Mouse button 0 (0 left, 1 right, 2 middle).</summary>
        Mouse0 = 323,
        /// <summary>Mouse button 1 (0 left, 1 right, 2 middle).</summary>
        Mouse1 = 324,
        /// <summary>Mouse button 2 (0 left, 1 right, 2 middle).</summary>
        Mouse2 = 325,
        /// <summary>Mouse button 3 (0 left, 1 right, 2 middle).</summary>
        Mouse3 = 326,
        /// <summary>Mouse button 4 (0 left, 1 right, 2 middle).</summary>
        Mouse4 = 327,
        /// <summary>Mouse button 5 (0 left, 1 right, 2 middle).</summary>
        Mouse5 = 328,
        /// <summary>Mouse button 6 (0 left, 1 right, 2 middle).</summary>
        Mouse6 = 329,
        /// <summary>Button 0 of any joystick.</summary>
        JoystickButton0 = 330,
        /// <summary>Button 1 of any joystick.</summary>
        JoystickButton1 = 331,
        /// <summary>Button 2 of any joystick.</summary>
        JoystickButton2 = 332,
        /// <summary>Button 3 of any joystick.</summary>
        JoystickButton3 = 333,
        /// <summary>Button 4 of any joystick.</summary>
        JoystickButton4 = 334,
        /// <summary>Button 5 of any joystick.</summary>
        JoystickButton5 = 335,
        /// <summary>Button 6 of any joystick.</summary>
        JoystickButton6 = 336,
        /// <summary>Button 7 of any joystick.</summary>
        JoystickButton7 = 337,
        /// <summary>Button 8 of any joystick.</summary>
        JoystickButton8 = 338,
        /// <summary>Button 9 of any joystick.</summary>
        JoystickButton9 = 339,
        /// <summary>Button 10 of any joystick.</summary>
        JoystickButton10 = 340,
        /// <summary>Button 11 of any joystick.</summary>
        JoystickButton11 = 341,
        /// <summary>Button 12 of any joystick.</summary>
        JoystickButton12 = 342,
        /// <summary>Button 13 of any joystick.</summary>
        JoystickButton13 = 343,
        /// <summary>Button 14 of any joystick.</summary>
        JoystickButton14 = 344,
        /// <summary>Button 15 of any joystick.</summary>
        JoystickButton15 = 345,
        /// <summary>Button 16 of any joystick.</summary>
        JoystickButton16 = 346,
        /// <summary>Button 17 of any joystick.</summary>
        JoystickButton17 = 347,
        /// <summary>Button 18 of any joystick.</summary>
        JoystickButton18 = 348,
        /// <summary>Button 19 of any joystick.</summary>
        JoystickButton19 = 349,
        /// <summary>Button 0 of joystick 1.</summary>
        Joystick1Button0 = 350,
        /// <summary>Button 1 of joystick 1.</summary>
        Joystick1Button1 = 351,
        /// <summary>Button 2 of joystick 1.</summary>
        Joystick1Button2 = 352,
        /// <summary>Button 3 of joystick 1.</summary>
        Joystick1Button3 = 353,
        /// <summary>Button 4 of joystick 1.</summary>
        Joystick1Button4 = 354,
        /// <summary>Button 5 of joystick 1.</summary>
        Joystick1Button5 = 355,
        /// <summary>Button 6 of joystick 1.</summary>
        Joystick1Button6 = 356,
        /// <summary>Button 7 of joystick 1.</summary>
        Joystick1Button7 = 357,
        /// <summary>Button 8 of joystick 1.</summary>
        Joystick1Button8 = 358,
        /// <summary>Button 9 of joystick 1.</summary>
        Joystick1Button9 = 359,
        /// <summary>Button 10 of joystick 1.</summary>
        Joystick1Button10 = 360,
        /// <summary>Button 11 of joystick 1.</summary>
        Joystick1Button11 = 361,
        /// <summary>Button 12 of joystick 1.</summary>
        Joystick1Button12 = 362,
        /// <summary>Button 13 of joystick 1.</summary>
        Joystick1Button13 = 363,
        /// <summary>Button 14 of joystick 1.</summary>
        Joystick1Button14 = 364,
        /// <summary>Button 15 of joystick 1.</summary>
        Joystick1Button15 = 365,
        /// <summary>Button 16 of joystick 1.</summary>
        Joystick1Button16 = 366,
        /// <summary>Button 17 of joystick 1.</summary>
        Joystick1Button17 = 367,
        /// <summary>Button 18 of joystick 1.</summary>
        Joystick1Button18 = 368,
        /// <summary>Button 19 of joystick 1.</summary>
        Joystick1Button19 = 369,
        /// <summary>Button 0 of joystick 2.</summary>
        Joystick2Button0 = 370,
        /// <summary>Button 1 of joystick 2.</summary>
        Joystick2Button1 = 371,
        /// <summary>Button 2 of joystick 2.</summary>
        Joystick2Button2 = 372,
        /// <summary>Button 3 of joystick 2.</summary>
        Joystick2Button3 = 373,
        /// <summary>Button 4 of joystick 2.</summary>
        Joystick2Button4 = 374,
        /// <summary>Button 5 of joystick 2.</summary>
        Joystick2Button5 = 375,
        /// <summary>Button 6 of joystick 2.</summary>
        Joystick2Button6 = 376,
        /// <summary>Button 7 of joystick 2.</summary>
        Joystick2Button7 = 377,
        /// <summary>Button 8 of joystick 2.</summary>
        Joystick2Button8 = 378,
        /// <summary>Button 9 of joystick 2.</summary>
        Joystick2Button9 = 379,
        /// <summary>Button 10 of joystick 2.</summary>
        Joystick2Button10 = 380,
        /// <summary>Button 11 of joystick 2.</summary>
        Joystick2Button11 = 381,
        /// <summary>Button 12 of joystick 2.</summary>
        Joystick2Button12 = 382,
        /// <summary>Button 13 of joystick 2.</summary>
        Joystick2Button13 = 383,
        /// <summary>Button 14 of joystick 2.</summary>
        Joystick2Button14 = 384,
        /// <summary>Button 15 of joystick 2.</summary>
        Joystick2Button15 = 385,
        /// <summary>Button 16 of joystick 2.</summary>
        Joystick2Button16 = 386,
        /// <summary>Button 17 of joystick 2.</summary>
        Joystick2Button17 = 387,
        /// <summary>Button 18 of joystick 2.</summary>
        Joystick2Button18 = 388,
        /// <summary>Button 19 of joystick 2.</summary>
        Joystick2Button19 = 389,
        /// <summary>Button 0 of joystick 3.</summary>
        Joystick3Button0 = 390,
        /// <summary>Button 1 of joystick 3.</summary>
        Joystick3Button1 = 391,
        /// <summary>Button 2 of joystick 3.</summary>
        Joystick3Button2 = 392,
        /// <summary>Button 3 of joystick 3.</summary>
        Joystick3Button3 = 393,
        /// <summary>Button 4 of joystick 3.</summary>
        Joystick3Button4 = 394,
        /// <summary>Button 5 of joystick 3.</summary>
        Joystick3Button5 = 395,
        /// <summary>Button 6 of joystick 3.</summary>
        Joystick3Button6 = 396,
        /// <summary>Button 7 of joystick 3.</summary>
        Joystick3Button7 = 397,
        /// <summary>Button 8 of joystick 3.</summary>
        Joystick3Button8 = 398,
        /// <summary>Button 9 of joystick 3.</summary>
        Joystick3Button9 = 399,
        /// <summary>Button 10 of joystick 3.</summary>
        Joystick3Button10 = 400,
        /// <summary>Button 11 of joystick 3.</summary>
        Joystick3Button11 = 401,
        /// <summary>Button 12 of joystick 3.</summary>
        Joystick3Button12 = 402,
        /// <summary>Button 13 of joystick 3.</summary>
        Joystick3Button13 = 403,
        /// <summary>Button 14 of joystick 3.</summary>
        Joystick3Button14 = 404,
        /// <summary>Button 15 of joystick 3.</summary>
        Joystick3Button15 = 405,
        /// <summary>Button 16 of joystick 3.</summary>
        Joystick3Button16 = 406,
        /// <summary>Button 17 of joystick 3.</summary>
        Joystick3Button17 = 407,
        /// <summary>Button 18 of joystick 3.</summary>
        Joystick3Button18 = 408,
        /// <summary>Button 19 of joystick 3.</summary>
        Joystick3Button19 = 409,
        /// <summary>Button 0 of joystick 4.</summary>
        Joystick4Button0 = 410,
        /// <summary>Button 1 of joystick 4.</summary>
        Joystick4Button1 = 411,
        /// <summary>Button 2 of joystick 4.</summary>
        Joystick4Button2 = 412,
        /// <summary>Button 3 of joystick 4.</summary>
        Joystick4Button3 = 413,
        /// <summary>Button 4 of joystick 4.</summary>
        Joystick4Button4 = 414,
        /// <summary>Button 5 of joystick 4.</summary>
        Joystick4Button5 = 415,
        /// <summary>Button 6 of joystick 4.</summary>
        Joystick4Button6 = 416,
        /// <summary>Button 7 of joystick 4.</summary>
        Joystick4Button7 = 417,
        /// <summary>Button 8 of joystick 4.</summary>
        Joystick4Button8 = 418,
        /// <summary>Button 9 of joystick 4.</summary>
        Joystick4Button9 = 419,
        /// <summary>Button 10 of joystick 4.</summary>
        Joystick4Button10 = 420,
        /// <summary>Button 11 of joystick 4.</summary>
        Joystick4Button11 = 421,
        /// <summary>Button 12 of joystick 4.</summary>
        Joystick4Button12 = 422,
        /// <summary>Button 13 of joystick 4.</summary>
        Joystick4Button13 = 423,
        /// <summary>Button 14 of joystick 4.</summary>
        Joystick4Button14 = 424,
        /// <summary>Button 15 of joystick 4.</summary>
        Joystick4Button15 = 425,
        /// <summary>Button 16 of joystick 4.</summary>
        Joystick4Button16 = 426,
        /// <summary>Button 17 of joystick 4.</summary>
        Joystick4Button17 = 427,
        /// <summary>Button 18 of joystick 4.</summary>
        Joystick4Button18 = 428,
        /// <summary>Button 19 of joystick 4.</summary>
        Joystick4Button19 = 429,
        /// <summary>Button 0 of joystick 5.</summary>
        Joystick5Button0 = 430,
        /// <summary>Button 1 of joystick 5.</summary>
        Joystick5Button1 = 431,
        /// <summary>Button 2 of joystick 5.</summary>
        Joystick5Button2 = 432,
        /// <summary>Button 3 of joystick 5.</summary>
        Joystick5Button3 = 433,
        /// <summary>Button 4 of joystick 5.</summary>
        Joystick5Button4 = 434,
        /// <summary>Button 5 of joystick 5.</summary>
        Joystick5Button5 = 435,
        /// <summary>Button 6 of joystick 5.</summary>
        Joystick5Button6 = 436,
        /// <summary>Button 7 of joystick 5.</summary>
        Joystick5Button7 = 437,
        /// <summary>Button 8 of joystick 5.</summary>
        Joystick5Button8 = 438,
        /// <summary>Button 9 of joystick 5.</summary>
        Joystick5Button9 = 439,
        /// <summary>Button 10 of joystick 5.</summary>
        Joystick5Button10 = 440,
        /// <summary>Button 11 of joystick 5.</summary>
        Joystick5Button11 = 441,
        /// <summary>Button 12 of joystick 5.</summary>
        Joystick5Button12 = 442,
        /// <summary>Button 13 of joystick 5.</summary>
        Joystick5Button13 = 443,
        /// <summary>Button 14 of joystick 5.</summary>
        Joystick5Button14 = 444,
        /// <summary>Button 15 of joystick 5.</summary>
        Joystick5Button15 = 445,
        /// <summary>Button 16 of joystick 5.</summary>
        Joystick5Button16 = 446,
        /// <summary>Button 17 of joystick 5.</summary>
        Joystick5Button17 = 447,
        /// <summary>Button 18 of joystick 5.</summary>
        Joystick5Button18 = 448,
        /// <summary>Button 19 of joystick 5.</summary>
        Joystick5Button19 = 449,
        /// <summary>Button 0 of joystick 6.</summary>
        Joystick6Button0 = 450,
        /// <summary>Button 1 of joystick 6.</summary>
        Joystick6Button1 = 451,
        /// <summary>Button 2 of joystick 6.</summary>
        Joystick6Button2 = 452,
        /// <summary>Button 3 of joystick 6.</summary>
        Joystick6Button3 = 453,
        /// <summary>Button 4 of joystick 6.</summary>
        Joystick6Button4 = 454,
        /// <summary>Button 5 of joystick 6.</summary>
        Joystick6Button5 = 455,
        /// <summary>Button 6 of joystick 6.</summary>
        Joystick6Button6 = 456,
        /// <summary>Button 7 of joystick 6.</summary>
        Joystick6Button7 = 457,
        /// <summary>Button 8 of joystick 6.</summary>
        Joystick6Button8 = 458,
        /// <summary>Button 9 of joystick 6.</summary>
        Joystick6Button9 = 459,
        /// <summary>Button 10 of joystick 6.</summary>
        Joystick6Button10 = 460,
        /// <summary>Button 11 of joystick 6.</summary>
        Joystick6Button11 = 461,
        /// <summary>Button 12 of joystick 6.</summary>
        Joystick6Button12 = 462,
        /// <summary>Button 13 of joystick 6.</summary>
        Joystick6Button13 = 463,
        /// <summary>Button 14 of joystick 6.</summary>
        Joystick6Button14 = 464,
        /// <summary>Button 15 of joystick 6.</summary>
        Joystick6Button15 = 465,
        /// <summary>Button 16 of joystick 6.</summary>
        Joystick6Button16 = 466,
        /// <summary>Button 17 of joystick 6.</summary>
        Joystick6Button17 = 467,
        /// <summary>Button 18 of joystick 6.</summary>
        Joystick6Button18 = 468,
        /// <summary>Button 19 of joystick 6.</summary>
        Joystick6Button19 = 469,
        /// <summary>Button 0 of joystick 7.</summary>
        Joystick7Button0 = 470,
        /// <summary>Button 1 of joystick 7.</summary>
        Joystick7Button1 = 471,
        /// <summary>Button 2 of joystick 7.</summary>
        Joystick7Button2 = 472,
        /// <summary>Button 3 of joystick 7.</summary>
        Joystick7Button3 = 473,
        /// <summary>Button 4 of joystick 7.</summary>
        Joystick7Button4 = 474,
        /// <summary>Button 5 of joystick 7.</summary>
        Joystick7Button5 = 475,
        /// <summary>Button 6 of joystick 7.</summary>
        Joystick7Button6 = 476,
        /// <summary>Button 7 of joystick 7.</summary>
        Joystick7Button7 = 477,
        /// <summary>Button 8 of joystick 7.</summary>
        Joystick7Button8 = 478,
        /// <summary>Button 9 of joystick 7.</summary>
        Joystick7Button9 = 479,
        /// <summary>Button 10 of joystick 7.</summary>
        Joystick7Button10 = 480,
        /// <summary>Button 11 of joystick 7.</summary>
        Joystick7Button11 = 481,
        /// <summary>Button 12 of joystick 7.</summary>
        Joystick7Button12 = 482,
        /// <summary>Button 13 of joystick 7.</summary>
        Joystick7Button13 = 483,
        /// <summary>Button 14 of joystick 7.</summary>
        Joystick7Button14 = 484,
        /// <summary>Button 15 of joystick 7.</summary>
        Joystick7Button15 = 485,
        /// <summary>Button 16 of joystick 7.</summary>
        Joystick7Button16 = 486,
        /// <summary>Button 17 of joystick 7.</summary>
        Joystick7Button17 = 487,
        /// <summary>Button 18 of joystick 7.</summary>
        Joystick7Button18 = 488,
        /// <summary>Button 19 of joystick 7.</summary>
        Joystick7Button19 = 489,
        /// <summary>Button 0 of joystick 8.</summary>
        Joystick8Button0 = 490,
        /// <summary>Button 1 of joystick 8.</summary>
        Joystick8Button1 = 491,
        /// <summary>Button 2 of joystick 8.</summary>
        Joystick8Button2 = 492,
        /// <summary>Button 3 of joystick 8.</summary>
        Joystick8Button3 = 493,
        /// <summary>Button 4 of joystick 8.</summary>
        Joystick8Button4 = 494,
        /// <summary>Button 5 of joystick 8.</summary>
        Joystick8Button5 = 495,
        /// <summary>Button 6 of joystick 8.</summary>
        Joystick8Button6 = 496,
        /// <summary>Button 7 of joystick 8.</summary>
        Joystick8Button7 = 497,
        /// <summary>Button 8 of joystick 8.</summary>
        Joystick8Button8 = 498,
        /// <summary>Button 9 of joystick 8.</summary>
        Joystick8Button9 = 499,
        /// <summary>Button 10 of joystick 8.</summary>
        Joystick8Button10 = 500,
        /// <summary>Button 11 of joystick 8.</summary>
        Joystick8Button11 = 501,
        /// <summary>Button 12 of joystick 8.</summary>
        Joystick8Button12 = 502,
        /// <summary>Button 13 of joystick 8.</summary>
        Joystick8Button13 = 503,
        /// <summary>Button 14 of joystick 8.</summary>
        Joystick8Button14 = 504,
        /// <summary>Button 15 of joystick 8.</summary>
        Joystick8Button15 = 505,
        /// <summary>Button 16 of joystick 8.</summary>
        Joystick8Button16 = 506,
        /// <summary>Button 17 of joystick 8.</summary>
        Joystick8Button17 = 507,
        /// <summary>Button 18 of joystick 8.</summary>
        Joystick8Button18 = 508,
        /// <summary>Button 19 of joystick 8.</summary>
        Joystick8Button19 = 509,
        /// <summary>Button 0 of joystick 9.</summary>
        Joystick9Button0 = 510,
        /// <summary>Button 1 of joystick 9.</summary>
        Joystick9Button1 = 511,
        /// <summary>Button 2 of joystick 9.</summary>
        Joystick9Button2 = 512,
        /// <summary>Button 3 of joystick 9.</summary>
        Joystick9Button3 = 513,
        /// <summary>Button 4 of joystick 9.</summary>
        Joystick9Button4 = 514,
        /// <summary>Button 5 of joystick 9.</summary>
        Joystick9Button5 = 515,
        /// <summary>Button 6 of joystick 9.</summary>
        Joystick9Button6 = 516,
        /// <summary>Button 7 of joystick 9.</summary>
        Joystick9Button7 = 517,
        /// <summary>Button 8 of joystick 9.</summary>
        Joystick9Button8 = 518,
        /// <summary>Button 9 of joystick 9.</summary>
        Joystick9Button9 = 519,
        /// <summary>Button 10 of joystick 9.</summary>
        Joystick9Button10 = 520,
        /// <summary>Button 11 of joystick 9.</summary>
        Joystick9Button11 = 521,
        /// <summary>Button 12 of joystick 9.</summary>
        Joystick9Button12 = 522,
        /// <summary>Button 13 of joystick 9.</summary>
        Joystick9Button13 = 523,
        /// <summary>Button 14 of joystick 9.</summary>
        Joystick9Button14 = 524,
        /// <summary>Button 15 of joystick 9.</summary>
        Joystick9Button15 = 525,
        /// <summary>Button 16 of joystick 9.</summary>
        Joystick9Button16 = 526,
        /// <summary>Button 17 of joystick 9.</summary>
        Joystick9Button17 = 527,
        /// <summary>Button 18 of joystick 9.</summary>
        Joystick9Button18 = 528,
        /// <summary>Button 19 of joystick 9.</summary>
        Joystick9Button19 = 529,
        /// <summary>Button 0 of joystick 10.</summary>
        Joystick10Button0 = 530,
        /// <summary>Button 1 of joystick 10.</summary>
        Joystick10Button1 = 531,
        /// <summary>Button 2 of joystick 10.</summary>
        Joystick10Button2 = 532,
        /// <summary>Button 3 of joystick 10.</summary>
        Joystick10Button3 = 533,
        /// <summary>Button 4 of joystick 10.</summary>
        Joystick10Button4 = 534,
        /// <summary>Button 5 of joystick 10.</summary>
        Joystick10Button5 = 535,
        /// <summary>Button 6 of joystick 10.</summary>
        Joystick10Button6 = 536,
        /// <summary>Button 7 of joystick 10.</summary>
        Joystick10Button7 = 537,
        /// <summary>Button 8 of joystick 10.</summary>
        Joystick10Button8 = 538,
        /// <summary>Button 9 of joystick 10.</summary>
        Joystick10Button9 = 539,
        /// <summary>Button 10 of joystick 10.</summary>
        Joystick10Button10 = 540,
        /// <summary>Button 11 of joystick 10.</summary>
        Joystick10Button11 = 541,
        /// <summary>Button 12 of joystick 10.</summary>
        Joystick10Button12 = 542,
        /// <summary>Button 13 of joystick 10.</summary>
        Joystick10Button13 = 543,
        /// <summary>Button 14 of joystick 10.</summary>
        Joystick10Button14 = 544,
        /// <summary>Button 15 of joystick 10.</summary>
        Joystick10Button15 = 545,
        /// <summary>Button 16 of joystick 10.</summary>
        Joystick10Button16 = 546,
        /// <summary>Button 17 of joystick 10.</summary>
        Joystick10Button17 = 547,
        /// <summary>Button 18 of joystick 10.</summary>
        Joystick10Button18 = 548,
        /// <summary>Button 19 of joystick 10.</summary>
        Joystick10Button19 = 549,
        /// <summary>Button 0 of joystick 11.</summary>
        Joystick11Button0 = 550,
        /// <summary>Button 1 of joystick 11.</summary>
        Joystick11Button1 = 551,
        /// <summary>Button 2 of joystick 11.</summary>
        Joystick11Button2 = 552,
        /// <summary>Button 3 of joystick 11.</summary>
        Joystick11Button3 = 553,
        /// <summary>Button 4 of joystick 11.</summary>
        Joystick11Button4 = 554,
        /// <summary>Button 5 of joystick 11.</summary>
        Joystick11Button5 = 555,
        /// <summary>Button 6 of joystick 11.</summary>
        Joystick11Button6 = 556,
        /// <summary>Button 7 of joystick 11.</summary>
        Joystick11Button7 = 557,
        /// <summary>Button 8 of joystick 11.</summary>
        Joystick11Button8 = 558,
        /// <summary>Button 9 of joystick 11.</summary>
        Joystick11Button9 = 559,
        /// <summary>Button 10 of joystick 11.</summary>
        Joystick11Button10 = 560,
        /// <summary>Button 11 of joystick 11.</summary>
        Joystick11Button11 = 561,
        /// <summary>Button 12 of joystick 11.</summary>
        Joystick11Button12 = 562,
        /// <summary>Button 13 of joystick 11.</summary>
        Joystick11Button13 = 563,
        /// <summary>Button 14 of joystick 11.</summary>
        Joystick11Button14 = 564,
        /// <summary>Button 15 of joystick 11.</summary>
        Joystick11Button15 = 565,
        /// <summary>Button 16 of joystick 11.</summary>
        Joystick11Button16 = 566,
        /// <summary>Button 17 of joystick 11.</summary>
        Joystick11Button17 = 567,
        /// <summary>Button 18 of joystick 11.</summary>
        Joystick11Button18 = 568,
        /// <summary>Button 19 of joystick 11.</summary>
        Joystick11Button19 = 569,
    }
}
