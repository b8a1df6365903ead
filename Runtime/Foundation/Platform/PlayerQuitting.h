#pragma once
// The player's quitting flag: set for good once the player quits (its window destroyed or a
// quit carried out), and for short spans while a graphics context is brought up, when window
// messages must neither pause the player nor run a frame. While it is set the main loop runs no
// frames and deactivating the window does not pause the player. It lives here, below the player
// and the graphics devices, so that both reach it. Main thread.
bool IsPlayerQuitDone();
// Sets the flag and answers its earlier value.
bool ExchangePlayerQuitDone(bool done);

// Holds the flag set for its life, then puts the earlier value back.
class HeldPlayerQuitting
{
public:
    HeldPlayerQuitting() : m_Earlier(ExchangePlayerQuitDone(true)) {}
    ~HeldPlayerQuitting() { ExchangePlayerQuitDone(m_Earlier); }
    HeldPlayerQuitting(const HeldPlayerQuitting&) = delete;
    HeldPlayerQuitting& operator=(const HeldPlayerQuitting&) = delete;

private:
    bool m_Earlier;
};
