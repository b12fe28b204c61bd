#pragma once
// The numbers the engine itself gives a meaning: the flags it reads or changes on its own,
// and the system messages it prints. Every other flag is the adventure's; every other system
// message is printed only if an action prints it. The manual's reference lists each of these.

#include <array>
#include <cstdint>

namespace FixedFlags {

inline constexpr std::int16_t Dark = 0;         // 0 is light, anything else dark
inline constexpr std::int16_t Carried = 1;      // objects in the hands
inline constexpr std::int16_t Described = 2;    // less 1 each time a location is described
inline constexpr std::int16_t AskedInDark = 3;  // less 1 each time a description is asked for in the dark
inline constexpr std::int16_t UnseenInDark = 4; // less 1 each time the dark hides it, object 0 absent
inline constexpr std::int16_t FirstTurnCountdown = 5, LastTurnCountdown = 8; // less 1 every turn
inline constexpr std::int16_t LitCountdown = 9;      // less 1 every turn while it is not dark
inline constexpr std::int16_t NoLightCountdown = 10; // the same while object 0 is not here either
inline constexpr std::int16_t Score = 30;
inline constexpr std::int16_t Turns = 31;
inline constexpr std::int16_t CarryLimit = 37;
inline constexpr std::int16_t Location = 38;

inline constexpr std::array<std::int16_t, 15> All{Dark, Carried, Described, AskedInDark, UnseenInDark, 5, 6, 7, 8,
                                                  LitCountdown, NoLightCountdown, Score, Turns, CarryLimit, Location};

constexpr bool isFixed(long long flag)
{
    for (const std::int16_t f : All)
        if (f == flag)
            return true;
    return false;
}

} // namespace FixedFlags

namespace SystemMessages {

inline constexpr int TooDark = 0;
inline constexpr int AlsoSee = 1;
inline constexpr int FirstPrompt = 2, LastPrompt = 5; // one of them, drawn at random
inline constexpr int NotUnderstood = 6;
inline constexpr int CantGo = 7;
inline constexpr int CantDo = 8;
inline constexpr int Carrying = 9;
inline constexpr int WornMark = 10;
inline constexpr int NothingCarried = 11;
inline constexpr int AreYouSure = 12;
inline constexpr int AnotherGo = 13;
inline constexpr int Ok = 15;
inline constexpr int TurnsTaken = 17, Turn = 18, TurnsPlural = 19;
inline constexpr int Scored = 21, ScoreUnit = 22;
inline constexpr int NotWearing = 23;
inline constexpr int HandsFull = 24;
inline constexpr int AlreadyHave = 25;
inline constexpr int NotHere = 26;
inline constexpr int DontHave = 28;
inline constexpr int AlreadyWearing = 29;

// Every number the engine prints (12 it asks with, in the quit box).
inline constexpr std::array<int, 26> Printed{
    TooDark,    AlsoSee,   FirstPrompt, 3,           4,           LastPrompt, NotUnderstood,  CantGo,  CantDo,
    Carrying,   WornMark,  NothingCarried, AreYouSure, AnotherGo, Ok,         TurnsTaken,     Turn,    TurnsPlural,
    Scored,     ScoreUnit, NotWearing,  HandsFull,   AlreadyHave, NotHere,    DontHave,       AlreadyWearing};

} // namespace SystemMessages
