#pragma once
// An action text read into its steps exactly as the interpreter reads it when it plays: each
// step's keyword, the operation the interpreter makes of it, and its argument with the number
// or pair read from it. Read-only, for checks and searches outside play; reading never runs
// anything.

#include "Core/Numbers.h"

#include <array>
#include <vector>

namespace ActionSteps {

// The interpreter's operations, in the order its keyword table holds them. Unknown is a
// keyword the interpreter does not know: at play it shows "Fallen Through Case".
enum class Op : std::uint8_t {
    At, NotAt, AtGt, AtLt, IsAt, IsNotAt, Message, Goto, Present, Absent, Destroy, Create, Get, Drop, Wear,
    Remove, AutoG, AutoD, Carried, NotCarr, Worn, NotWorn, Zero, NotZero, Chance, Desc, Inven, Quit, End, Debug,
    AnyKey, Load, Save, Cls, DropAll, TakeAll, Swap, Place, Let, Minus, Plus, Clear, Set, Eq, Gt, Lt, Turns,
    Score, Pause, Beep, Border, Ink, Paper, Ok, Done, Unknown
};

// The keywords the interpreter knows, as it spells them (it reads them in letters of any
// case): each operation's in the order above, then the two words that stand alone without
// being one.
inline constexpr std::array<const char16_t*, std::size_t(Op::Unknown) + 2> Keywords{
    u"at",      u"notat",   u"atgt",    u"atlt",    u"isat",   u"isnotat", u"message", u"goto",
    u"present", u"absent",  u"destroy", u"create",  u"get",    u"drop",    u"wear",    u"remove",
    u"autog",   u"autod",   u"carried", u"notcarr", u"worn",   u"notworn", u"zero",    u"notzero",
    u"chance",  u"desc",    u"inven",   u"quit",    u"end",    u"debug",   u"anykey",  u"load",
    u"save",    u"cls",     u"dropall", u"takeall", u"swap",   u"place",   u"let",     u"minus",
    u"plus",    u"clear",   u"set",     u"eq",      u"gt",     u"lt",      u"turns",   u"score",
    u"pause",   u"beep",    u"border",  u"ink",     u"paper",  u"ok",      u"done",    u"autow",
    u"autor"};

// The keywords that take no argument: every other one takes the next word as its argument.
inline constexpr std::array<const char16_t*, 16> SingularWords{
    u"score", u"inven", u"desc",  u"quit",  u"end",   u"done",  u"ok",    u"anykey",
    u"save",  u"turns", u"debug", u"autog", u"autod", u"autow", u"autor", u"cls"};

// What an operation takes from its argument.
enum class Takes : std::uint8_t { Number, Pair, Text };
constexpr Takes takesOf(Op op)
{
    switch (op) {
    case Op::IsAt:
    case Op::IsNotAt:
    case Op::Swap:
    case Op::Place:
    case Op::Let:
    case Op::Minus:
    case Op::Plus:
    case Op::Eq:
    case Op::Gt:
    case Op::Lt:
        return Takes::Pair;
    case Op::Beep:
    case Op::Border:
    case Op::Ink:
    case Op::Paper:
    case Op::Unknown: // its keyword is shown
        return Takes::Text;
    default:
        return Takes::Number;
    }
}

// The operations whose number names an object.
constexpr bool takesObject(Op op)
{
    switch (op) {
    case Op::Present:
    case Op::Absent:
    case Op::Destroy:
    case Op::Create:
    case Op::Get:
    case Op::Drop:
    case Op::Wear:
    case Op::Remove:
    case Op::Carried:
    case Op::NotCarr:
    case Op::Worn:
    case Op::NotWorn:
        return true;
    default:
        return false;
    }
}

// A step's words are views of the text it was read from, valid while that text lives.
struct Step {
    Op op = Op::Unknown;
    Core::TextView keyword;   // as written, blanks trimmed
    Core::TextView argument;  // the token handed over; a word that takes none hands itself
    Numbers::Whole number; // the argument's leading number (for Takes::Number)
    Numbers::Pair pair;    // the argument's "a-b" pair (for Takes::Pair)
};

// The steps of an action text, in order, into `steps` (emptied first, so that one vector can
// serve a whole table). The work grows with the text's length only.
void read(const Core::Text& actionText, std::vector<Step>& steps);
// The steps' words would view a text gone at the end of the call.
void read(Core::Text&& actionText, std::vector<Step>& steps) = delete;

} // namespace ActionSteps
