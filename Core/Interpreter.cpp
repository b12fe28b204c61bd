#include "Core/StoryEngine.h"


#include "Core/ErrorSteps.h"
#include "Core/ActionSteps.h"
#include "Core/Numbers.h"

#include <array>
#include <cassert>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// An action text is read step by step exactly as ParseCommand reads it. Since what a text
// reads as depends on nothing but the text, each entry's steps are read once and kept with
// the text they came from; a changed text is read again. Walking then costs no text work.

namespace {


// The keywords, in the order the walk tests them.
using Op = ActionSteps::Op;

// A fixed list of short words in small plain letters. A word is looked up as one number,
// its length and its letters a byte each, in a small hash table of those numbers.
class WordList {
public:
    static constexpr Core::Size Longest = 7;

    template <typename Words>
    explicit WordList(const Words& words)
    {
        m_slots.fill(Slot{});
        for (const char16_t* w : words) {
            const std::optional<std::uint64_t> key = keyOf(Core::TextView(w));
            assert(key && m_size < int(Slots / 2));
            std::size_t at = slotOf(*key);
            while (m_slots[at].index >= 0)
                at = (at + 1) % Slots;
            m_slots[at] = Slot{*key, m_size++};
        }
    }
    int size() const { return m_size; }

    // The word's place in the list; -1 when it is not there.
    int indexOf(Core::TextView word) const
    {
        const std::optional<std::uint64_t> key = keyOf(word);
        return key ? find(*key) : -1;
    }

    // The same for a word in letters of any case, as its full lower-casing gives it: only
    // plain letters are lower-cased here, since any other letter may lower-case to a
    // different length, or even to a plain letter.
    int indexOfAnyCase(Core::TextView word) const
    {
        if (word.size() <= Longest) {
            std::uint64_t key = std::uint64_t(word.size()) << (8 * Longest);
            for (Core::Size i = 0; i < word.size(); ++i) {
                char16_t c = word[i];
                if (c >= 0x80)
                    return indexOf(word.toString().toLower());
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + (u'a' - u'A'));
                key |= std::uint64_t(c) << (8 * i);
            }
            return find(key);
        }
        for (const char16_t c : word)
            if (c >= 0x80)
                return indexOf(word.toString().toLower());
        return -1;
    }

private:
    // A word as one number: its length, then a byte for each letter. No value for a word
    // that no list word can be: too long, or not all plain letters.
    static std::optional<std::uint64_t> keyOf(Core::TextView word)
    {
        if (word.size() > Longest)
            return std::nullopt;
        std::uint64_t key = std::uint64_t(word.size()) << (8 * Longest);
        for (Core::Size i = 0; i < word.size(); ++i) {
            const char16_t c = word[i];
            if (c >= 0x80)
                return std::nullopt;
            key |= std::uint64_t(c) << (8 * i);
        }
        return key;
    }

    // The numbers in a table of twice as many slots as words, each at its hash or past it.
    static constexpr std::size_t Slots = 128;
    struct Slot {
        std::uint64_t key = 0;
        int index = -1;
    };
    static std::size_t slotOf(std::uint64_t key) { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 57); }
    int find(std::uint64_t key) const
    {
        for (std::size_t at = slotOf(key);; at = (at + 1) % Slots) {
            const Slot& slot = m_slots[at];
            if (slot.index < 0 || slot.key == key)
                return slot.index;
        }
    }

    std::array<Slot, Slots> m_slots;
    int m_size = 0;
};

// What a keyword is: its operation, and whether it stands alone, taking no argument.
struct Keyword {
    Op op = Op::Unknown;
    bool singular = false;
};

// A keyword as written, in letters of any case; one look-up tells both.
Keyword keywordOf(Core::TextView word)
{
    // The operations in their order, then the words that stand alone without being one.
    static const WordList words(ActionSteps::Keywords);
    static const std::vector<bool> singular = [] {
        std::vector<bool> v(std::size_t(words.size()), false);
        for (const char16_t* w : ActionSteps::SingularWords)
            v[std::size_t(words.indexOf(Core::TextView(w)))] = true;
        return v;
    }();
    const int i = words.indexOfAnyCase(word);
    if (i < 0)
        return {};
    return {i < int(Op::Unknown) ? Op(i) : Op::Unknown, singular[std::size_t(i)]};
}

// A keyword as written (blanks trimmed, letters of any case) as its operation.
Op opOf(Core::TextView keyword)
{
    return keywordOf(trimmedBlanks(keyword)).op;
}

// Where the first blank of a short text is; -1 when it has none.
Core::Size blankIn(Core::TextView text)
{
    for (Core::Size i = 0; i < text.size(); ++i)
        if (text[i] == u' ')
            return i;
    return -1;
}

// One step as ParseCommand reads it off the front of a text, as views of that text.
// Positions count from 1 and point just behind the keyword and just behind the argument.
struct ReadStep {
    Core::TextView keyword;
    Core::TextView argument;
    Core::Size keywordEnd = 1;
    Core::Size argumentEnd = 1;
    bool singular = false;
    Op op = Op::Unknown; // the keyword's
};

ReadStep readStep(Core::TextView sAction)
{
    ReadStep r;
    // Up to the first blank there is no blank to trim, so the keyword begins the text.
    const Core::Size blank = blankIn(sAction);
    r.keyword = blank < 0 ? sAction : sAction.left(blank);
    r.keywordEnd = r.keyword.size() + 1;
    const Keyword k = keywordOf(r.keyword);
    r.singular = k.singular;
    r.op = k.op;
    // The argument is the next token however many blanks come first; a keyword that ends
    // the text takes itself.
    Core::TextView sRest = sAction;
    Core::Size restStart = 0;
    if (blank >= 0) {
        restStart = blank + 1;
        while (restStart < sAction.size() && sAction.at(restStart) == u' ')
            ++restStart;
        sRest = trimmedBlanks(sAction.mid(blank + 1));
    }
    const Core::Size next = blankIn(sRest);
    r.argument = next < 0 ? sRest : trimmedBlanks(sRest.left(next));
    r.argumentEnd = restStart + r.argument.size() + 1;
    return r;
}

// A step's words as read: views of the text the step was read from.
struct StepText {
    Core::TextView keyword;  // as written
    Core::TextView argument; // the token handed over; a no-argument word hands itself

    // The keyword as the author is shown it: trimmed and lower case.
    Core::Text shownKeyword() const { return trimBlanks(keyword).toLower(); }
};

using ActionSteps::Takes;
using ActionSteps::takesOf;

// A step's words and its keyword's operation.
struct NextStep {
    StepText words;
    Op op;
};

// Reads the step at the front of `rest` and moves `rest` past it: only 1024 characters behind
// each step are read on.
NextStep readNext(Core::TextView& rest)
{
    const ReadStep r = readStep(rest);
    const StepText words{r.keyword, r.singular ? r.keyword : r.argument};
    rest = trimmedBlanks(rest.mid((r.singular ? r.keywordEnd : r.argumentEnd) - 1, 1024));
    return {words, r.op};
}

// What a walk needs of a step, kept small so that a whole table's steps stay close together:
// the operation and what it takes from the argument, read with the step. A number that does
// not fit is reported when it is used.
struct Step {
    Op op = Op::Unknown;
    bool shortFits = false;
    std::int16_t shortValue = 0; // the argument's leading number as a 16-bit number
    Numbers::Whole whole;  // the same as a 32-bit number
    Numbers::Pair pair;    // the argument's "a-b" pair
    std::uint32_t text = 0;      // for an operation that takes words, where its words are kept

    std::int32_t toLong() const { return whole.get(); }
    std::int16_t toShort() const
    {
        if (!shortFits)
            Numbers::overflowed();
        return shortValue;
    }
};

// A step of the operation `op` with the words `t`.
Step stepOf(Op op, const StepText& t)
{
    Step s;
    s.op = op;
    switch (takesOf(s.op)) {
    case Takes::Number:
        s.whole = Numbers::Whole(t.argument);
        s.shortFits = s.whole.fits && s.whole.value >= std::numeric_limits<std::int16_t>::min()
                      && s.whole.value <= std::numeric_limits<std::int16_t>::max();
        s.shortValue = s.shortFits ? std::int16_t(s.whole.value) : 0;
        break;
    case Takes::Pair:
        s.pair = Numbers::Pair(t.argument);
        break;
    case Takes::Text:
        break;
    }
    return s;
}

// Past this length a step could end beyond what a 16-bit reading position holds; such a
// text is read while it is walked, so ParseCommand reports it the moment it is reached.
constexpr Core::Size ReadAheadLimit = 32766;

// An entry's steps, read as far as walks have needed them: a walk mostly ends at a
// condition that fails, and reading costs more than walking.
struct Program {
    bool blank = false;    // nothing but blanks: the status table ends here
    bool readLive = false; // past the read-ahead limit: read while walked
    // The text (when read while walked, as it is walked); steps' words are views of it. Shared
    // with the cache's slot, so that keeping a program copies no text.
    std::shared_ptr<const Core::Text> text;

    // The words of a step that takes them.
    StepText wordsOf(const Step& s) const { return texts[s.text]; }

    // The steps are read when first walked to: `steps` holds those read so far (most entries
    // have fewer than their text holds), `rest` the text behind them.
    mutable Core::TextView rest;             // what is left to read
    mutable std::vector<Step> steps; // the steps read so far
    mutable std::vector<StepText> texts;  // the words of those that take words

    // Reads the next step; only while `rest` is not empty.
    void readOn() const
    {
        const auto [words, op] = readNext(rest);
        steps.push_back(stepOf(op, words));
        if (takesOf(op) == Takes::Text) {
            steps.back().text = std::uint32_t(texts.size());
            texts.push_back(words);
        }
    }
};
using ProgramPtr = std::shared_ptr<const Program>;

// The text trimmed, then without its closing line breaks, read in place; `blank` tells
// whether nothing but blanks was there.
Core::TextView readableText(const Core::Text& sSource, bool& blank)
{
    Core::TextView sText = trimmedBlanks(sSource);
    blank = sText.isEmpty();
    while (!sText.isEmpty() && (sText.endsWith(u'\r') || sText.endsWith(u'\n')))
        sText.chop(1);
    return sText;
}

ProgramPtr readProgram(const std::shared_ptr<const Core::Text>& sSource)
{
    auto p = std::make_shared<Program>();
    p->text = sSource; // shared, not copied: the steps' words are views of it
    Core::TextView sText = readableText(*p->text, p->blank);
    if (sText.size() > ReadAheadLimit) {
        p->readLive = true;
        p->text = std::make_shared<const Core::Text>(sText.toString());
        return p;
    }
    p->rest = sText;
    return p;
}

// The typed word of "autog" and "autod": up to six characters from the first blank of the line.
Core::Text typedWord(const Core::Text& sLine)
{
    const Core::Size blank = sLine.indexOf(u' ');
    return blank < 0 ? Core::Text() : trimBlanks(sLine.mid(blank, 6));
}

struct Walk {
    StoryEngine& e;
    std::int16_t iVerb;
    std::int16_t iNoun;
    bool bResult = false;   // the step result
    bool bEnded = false;    // the walk ends with bWalkResult
    bool bWalkResult = false;

    void end(bool result)
    {
        bEnded = true;
        bWalkResult = result;
    }

    // The line of the turn that runs; outside a turn (the status run at load) the live line.
    Core::Text typedLine() const { return e.turnRunning() ? e.sTurnInput : e.host().inputText(); }

    // `t`: the step's words, for the operations that take them.
    void run(const Step& s, const StepText* t)
    {
        const auto n = [&s] { return s.toLong(); };
        const auto sn = [&s] { return s.toShort(); };
        switch (s.op) {
        case Op::IsAt:
        case Op::IsNotAt:
        case Op::Present:
        case Op::Absent:
        case Op::Carried:
        case Op::NotCarr:
        case Op::Worn:
        case Op::NotWorn:
        case Op::Zero:
        case Op::NotZero:
        case Op::Let:
        case Op::Minus:
        case Op::Plus:
        case Op::Clear:
        case Op::Set:
        case Op::Eq:
        case Op::Gt:
        case Op::Lt:
        case Op::At:
        case Op::NotAt:
        case Op::AtGt:
        case Op::AtLt: runLeaf<false>(s); break;
        case Op::Message:
            e.WriteText(e.GetMessage(n()));
            bResult = true;
            break;
        case Op::Goto: bResult = e.MoveToLocation(n(), false); break;
        case Op::Destroy: objectAction(e.DestroyObject(n())); break;
        case Op::Create: objectAction(e.CreateObject(n())); break;
        case Op::Get:
            e.bActionReplied = true;
            objectAction(e.GetObject(n()));
            break;
        case Op::Drop:
            e.bActionReplied = true;
            objectAction(e.DropObject(n()));
            break;
        case Op::Wear:
            e.bActionReplied = true;
            objectAction(e.WearObject(n()));
            break;
        case Op::Remove:
            e.bActionReplied = true;
            objectAction(e.RemoveObject(n()));
            break;
        case Op::AutoG:
        case Op::AutoD: {
            const Core::Text sLine = typedLine();
            if (sLine.isEmpty()) {
                bResult = true;
                break;
            }
            const Core::Text sObject = typedWord(sLine);
            bResult = (s.op == Op::AutoG ? e.AutoGet(sObject, iVerb, iNoun) : e.AutoDrop(sObject, iVerb, iNoun))
                          .value_or(false);
            break;
        }
        case Op::Chance: bResult = e.Chance(sn()); break;
        case Op::Desc: end(e.ReDrawLocation(e.lCurrentLocation)); break;
        case Op::Inven:
            e.DisplayInventory();
            bResult = true;
            break;
        case Op::Quit:
            if (e.QuitGame())
                bResult = true;
            else
                end(true);
            break;
        case Op::End:
            e.EndGame();
            bResult = true;
            break;
        case Op::Debug:
            e.ShowDebugInfo(false);
            bResult = true;
            break;
        case Op::AnyKey:
            e.pressAnyKey();
            bResult = true;
            break;
        case Op::Load:
            e.LoadGame();
            bResult = true;
            break;
        case Op::Save:
            e.SaveGame();
            bResult = true;
            break;
        case Op::Cls:
            e.ClearScreen();
            bResult = true;
            break;
        case Op::DropAll:
            e.DropAll();
            bResult = true;
            break;
        case Op::TakeAll:
            e.TakeAll();
            bResult = true;
            break;
        case Op::Swap: bResult = e.SwapObjects(s.pair).value_or(false); break;
        case Op::Place: bResult = e.PlaceObject(s.pair).value_or(false); break;
        case Op::Turns: bResult = e.ShowTurns(); break;
        case Op::Score: bResult = e.ShowScore(); break;
        case Op::Pause: bResult = e.AdvPause(sn(), true); break;
        case Op::Beep: bResult = e.wBeep(t->argument.toString()); break;
        case Op::Border: bResult = e.Border(t->argument.toString()).value_or(false); break;
        case Op::Ink: bResult = e.Ink(t->argument.toString()).value_or(false); break;
        case Op::Paper: bResult = e.Paper(t->argument.toString()).value_or(false); break;
        case Op::Ok:
            if (bResult)
                e.WriteText(e.GetSysMsg(SystemMessages::Ok));
            end(bResult);
            break;
        case Op::Done: end(bResult); break;
        case Op::Unknown:
            // Shown to the author; the step result stays as it was.
            e.host().messageBox(Core::Text(u"DEBUG: Fallen Through Case.. Check Syntax in Events or Status for [")
                                + t->shownKeyword() + u"]",
                                Core::Buttons::OkOnly, Core::Icon::None, e.settings().programName);
            break;
        }
    }

    // A step that is a location test or one call of a leaf procedure (StoryEngine::leaf), made
    // before the step changes anything: under the procedure's handler, or Bare, without it (run
    // bare, the step can run again under the handler). False, doing nothing, for any other
    // step. A bare step calls nothing that waits for the page, so that on the web it carries
    // none of the machinery for that.
    template <bool Bare>
    bool runLeaf(const Step& s)
    {
        const auto n = [&s] { return s.toLong(); };
        const auto sn = [&s] { return s.toShort(); };
        switch (s.op) {
        case Op::IsAt: bResult = Bare ? e.objectAt(s.pair) : e.IsObjectAt(s.pair).value_or(false); break;
        case Op::IsNotAt: bResult = Bare ? e.objectNotAt(s.pair) : e.IsObjectNotAt(s.pair).value_or(false); break;
        case Op::Present: bResult = Bare ? e.objectHere(n()) : e.EvaluateObjectAtLocation(n()).value_or(false); break;
        case Op::Absent: bResult = !(Bare ? e.objectHere(n()) : e.EvaluateObjectAtLocation(n()).value_or(false)); break;
        case Op::Carried: bResult = Bare ? e.objectCarried(n()) : e.EvaluateObjectCarried(n()).value_or(false); break;
        case Op::NotCarr: bResult = !(Bare ? e.objectCarried(n()) : e.EvaluateObjectCarried(n()).value_or(false)); break;
        case Op::Worn: bResult = Bare ? e.objectWorn(n()) : e.EvaluateObjectWorn(n()).value_or(false); break;
        case Op::NotWorn: bResult = Bare ? e.objectNotWorn(n()) : e.EvaluateObjectNotWorn(n()).value_or(false); break;
        case Op::Zero: bResult = Bare ? e.flagZero(sn()) : e.Zero(sn()).value_or(false); break;
        case Op::NotZero: bResult = Bare ? e.flagNotZero(sn()) : e.NotZero(sn()).value_or(false); break;
        case Op::Let: bResult = Bare ? e.setFlagTo(s.pair) : e.SetFlag(s.pair).value_or(false); break;
        case Op::Minus: bResult = Bare ? e.takeFromFlag(s.pair) : e.MinusFlag(s.pair).value_or(false); break;
        case Op::Plus: bResult = Bare ? e.addToFlag(s.pair) : e.PlusFlag(s.pair).value_or(false); break;
        case Op::Clear: bResult = Bare ? e.clearFlag(s.whole) : e.ClearFlag(s.whole).value_or(false); break;
        case Op::Set: bResult = Bare ? e.setFlagTo255(s.whole) : e.SetFlag255(s.whole).value_or(false); break;
        case Op::Eq: bResult = Bare ? e.flagEqual(s.pair) : e.IsFlagEqual(s.pair).value_or(false); break;
        case Op::Gt: bResult = Bare ? e.flagGreater(s.pair) : e.IsFlagGreater(s.pair).value_or(false); break;
        case Op::Lt: bResult = Bare ? e.flagLess(s.pair) : e.IsFlagLess(s.pair).value_or(false); break;
        case Op::At: bResult = e.EvaluateLocation(n()); break;
        case Op::NotAt: bResult = !e.EvaluateLocation(n()); break;
        case Op::AtGt: bResult = e.EvaluateLocationGreaterThan(n()); break;
        case Op::AtLt: bResult = e.EvaluateLocationLessThan(n()); break;
        default: return false;
        }
        return true;
    }

    // An object action that fails ends the whole walk, without a result.
    void objectAction(std::optional<bool> result)
    {
        bResult = result.value_or(false);
        if (!bResult)
            end(false);
    }
};

} // namespace

// The programs of one engine's event (0) and status (1) entries, each with the text it was
// read from.
struct StoryEngine::ProgramCache {
    struct Slot {
        std::shared_ptr<const Core::Text> source; // the entry's text the program was read from
        ProgramPtr program;
    };
    std::array<std::array<Slot, TableSize>, 2> kept;
    // How many walks run (a wait inside one may start another), and the programs replaced
    // meanwhile: a text that changes during a walk does not pull its steps away. Walks hold
    // plain references, since counting each one would cost more than the walk of a short entry.
    int walking = 0;
    std::vector<ProgramPtr> retired;

    // The steps of entry `index` of a table as read from `sSource`; nothing when its text has
    // changed since (or it was never read).
    const Program* keptProgram(int table, int index, const Core::Text& sSource) const
    {
        const Slot& slot = kept[table][index];
        return slot.program && *slot.source == sSource ? slot.program.get() : nullptr;
    }

    // The steps of entry `index` of a table, read again only when its text has changed.
    const Program& programOf(int table, int index, const Core::Text& sSource)
    {
        Slot& slot = kept[table][index];
        if (!slot.program || *slot.source != sSource) {
            if (slot.program && walking > 0)
                retired.push_back(std::move(slot.program));
            slot.source = std::make_shared<const Core::Text>(sSource);
            slot.program = readProgram(slot.source);
        }
        return *slot.program;
    }

    // Marks a walk that runs, for as long as it lives.
    struct Walking {
        explicit Walking(std::shared_ptr<ProgramCache> cache) : c(std::move(cache)) { ++c->walking; }
        ~Walking()
        {
            if (--c->walking == 0)
                c->retired.clear();
        }
        Walking(const Walking&) = delete;
        Walking& operator=(const Walking&) = delete;
        std::shared_ptr<ProgramCache> c;
    };
};

bool StoryEngine::ProcessEvent(Core::Text& sResponse, std::int16_t iTypeOfRequest)
{
    Core::StepRunner steps(m_host, u"ProcessEvent");
    std::int16_t iVerb = WildcardWord;
    std::int16_t iNoun = WildcardWord;

    // The request's verb and noun: four characters of a single word, or the first word and
    // the four characters behind the first blank.
    if (!steps.run([&] {
            const Core::Size blank = sResponse.indexOf(u' ');
            if (blank < 0) {
                sResponse = trimBlanks(sResponse.left(4));
                iVerb = Numbers::shortOf(GetOtherWords(sResponse));
                iNoun = WildcardWord;
            } else {
                const Core::Text sVerb = trimBlanks(sResponse.left(blank));
                const Core::Text sNoun = trimBlanks(sResponse.mid(blank, 5));
                sResponse = sVerb + u' ' + sNoun;
                iVerb = Numbers::shortOf(GetOtherWords(sVerb));
                iNoun = Numbers::shortOf(GetOtherWords(sNoun));
            }
        }))
        return false;
    // Nothing is kept behind a wildcard, and a single word gets the wildcard noun.
    if (!steps.run([&] {
            if (sResponse.contains(u'_') && sResponse != u"_ _")
                sResponse.truncate(sResponse.indexOf(u'_') + 1);
            if (!sResponse.contains(u'_') && !sResponse.contains(u' '))
                sResponse += u" _";
        }))
        return false;

    const bool bStatusTable = iTypeOfRequest == 1;
    if (!m_programs)
        m_programs = std::make_shared<ProgramCache>();
    const ProgramCache::Walking walking(m_programs);
    ProgramCache& cache = *walking.c;
    iAnyEntryDone = 0;
    Walk walk{*this, iVerb, iNoun};

    // An entry past the read-ahead limit, read while walked, each step under its own handler.
    // False when the procedure was aborted.
    const auto walkLive = [&](const Program& program) {
        Core::Text sText = *program.text;
        while (!sText.isEmpty()) {
            letMessagesRun();
            const Core::Text sKeyword = ParseCommand(sText, 1);
            const Core::Text sArgument = ParseCommand(sText, 2);
            const auto cut = steps.attempt([&] {
                if (iParsePos < 1)
                    throw VbError::invalidProcedureCall();
                sText = trimBlanks(sText.mid(iParsePos - 1, 1024));
            });
            iParsePos = 0;
            if (cut == Core::StepRunner::Outcome::Aborted)
                return false;
            // A text that could not be read on has nothing further to give.
            if (cut != Core::StepRunner::Outcome::Done)
                sText.clear();
            const StepText text{sKeyword, sArgument};
            const Step step = stepOf(opOf(sKeyword), text);
            if (!steps.run([&] { walk.run(step, &text); }))
                return false;
            if (walk.bEnded || !walk.bResult)
                break;
        }
        return true;
    };

    // The table's entries in turn, the whole walk under one handler: on the web a handler
    // around each step would cost more than the steps. Nothing in it needs freeing, so that
    // none of its calls pays for a handler either.
    using Resume = Core::StepRunner::Resume;
    using Failure = Core::StepRunner::Failure;
    const int table = bStatusTable ? 1 : 0;
    int iPos = 0;
    const Core::Text* source = nullptr; // the entry's text
    const Program* program = nullptr;   // its steps
    Core::Size k = 0;                   // the step that runs
    // Where the walk stands: the next entry to find, an entry found, before step k's
    // messages, before step k, behind it, behind the entry.
    enum class At { Entry, Found, Messages, Step, Stepped, EntryOver };
    At at = At::Entry;
    bool guarded = false; // step k runs again under its procedures' handlers
    bool inStep = false, inBareStep = false;
    std::optional<bool> walked; // the walk's result, once it is over

    // What walkQuietly leaves to walkOn, having come as far as it could.
    enum class Needs { Nothing, Program, ReadOn, Step, Live };
    // The walk as far as it goes without calling out: the entries found, their kept steps,
    // the messages before each step, and the steps that can run bare. On the web, code that
    // can reach a wait for the page carries machinery for it that costs as much again; for a
    // host whose messages come within its own calls (Quiet), this part reaches none, so it
    // carries none.
    const auto walkQuietly = [&](auto quiet) __attribute__((noinline)) {
        for (;;) {
            switch (at) {
            case At::Entry:
                if (bStatusTable) {
                    if (iPos >= TableSize) {
                        walked = false;
                        return Needs::Nothing;
                    }
                    source = &sStatusAction[iPos];
                } else {
                    source = &FindEvent(iVerb, iNoun, iPos);
                    if (iPos < 0 || iPos >= TableSize || sEvtAction[iPos].isEmpty()) {
                        walked = sResponse == u"_ _" || iAnyEntryDone == 1;
                        return Needs::Nothing;
                    }
                }
                program = cache.keptProgram(table, iPos, *source);
                if (!program)
                    return Needs::Program;
                at = At::Found;
                break;
            case At::Found:
                if (bStatusTable && program->blank) {
                    walked = false;
                    return Needs::Nothing;
                }
                walk.bResult = walk.bEnded = walk.bWalkResult = false;
                k = 0;
                if (program->readLive)
                    return Needs::Live;
                at = At::Messages;
                break;
            case At::Messages:
            case At::Step:
                // The steps of an entry in a loop of their own: through the switch, each step
                // took three of its jumps. `at` still says at each point where the walk stands;
                // a walk that goes on at a step (after a failure) skips that step's messages.
                for (bool messages = at == At::Messages;; messages = true) {
                    if (messages) {
                        if (k >= Core::Size(program->steps.size())) {
                            if (!program->rest.isEmpty())
                                return Needs::ReadOn;
                            at = At::EntryOver;
                            break;
                        }
                        if constexpr (decltype(quiet)::value) {
                            if (m_host.closedMark())
                                throw SessionEnded{};
                        } else {
                            letMessagesRun();
                        }
                        at = At::Step;
                    }
                    if (guarded)
                        return Needs::Step;
                    inStep = inBareStep = true;
                    const bool bare = walk.runLeaf<true>(program->steps[std::size_t(k)]);
                    inStep = inBareStep = false;
                    if (!bare)
                        return Needs::Step;
                    if (walk.bEnded || !walk.bResult) {
                        at = At::EntryOver;
                        break;
                    }
                    ++k;
                    at = At::Messages;
                }
                break;
            case At::Stepped:
                if (walk.bEnded || !walk.bResult) {
                    at = At::EntryOver;
                    break;
                }
                ++k;
                at = At::Messages;
                break;
            case At::EntryOver:
                if (m_watcher && (walk.bResult || walk.bEnded))
                    m_watcher->entryRan(bStatusTable, iPos);
                if (walk.bEnded) {
                    walked = walk.bWalkResult;
                    return Needs::Nothing;
                }
                if (walk.bResult)
                    iAnyEntryDone = 1;
                ++iPos;
                at = At::Entry;
                break;
            }
        }
    };
    const auto walkOn = [&](Resume resume) {
        // A failed step goes on as answered: once more, behind it, or under its handlers.
        if (resume == Resume::Ignored)
            at = At::Stepped;
        guarded = resume == Resume::Guarded;
        const bool quiet = m_host.quietBetweenCalls();
        for (;;) {
            switch (quiet ? walkQuietly(std::true_type()) : walkQuietly(std::false_type())) {
            case Needs::Nothing: return;
            case Needs::Program:
                program = &cache.programOf(table, iPos, *source);
                at = At::Found;
                break;
            case Needs::ReadOn: program->readOn(); break;
            case Needs::Step: {
                // A copy: a wait inside the step may let another walk read on.
                const Step step = program->steps[std::size_t(k)];
                std::optional<StepText> words;
                if (takesOf(step.op) == Takes::Text)
                    words = program->wordsOf(step);
                guarded = false;
                inStep = true;
                walk.run(step, words ? &*words : nullptr);
                inStep = false;
                at = At::Stepped;
                break;
            }
            case Needs::Live:
                if (!walkLive(*program)) {
                    walked = false;
                    return;
                }
                at = At::EntryOver;
                break;
            }
        }
    };
    const auto failure = [&] {
        if (!std::exchange(inStep, false))
            return Failure::Between;
        return std::exchange(inBareStep, false) ? Failure::InBareStep : Failure::InStep;
    };
    if (!steps.walk(walkOn, failure))
        return false;
    return *walked;
}

Core::Text StoryEngine::ParseCommand(const Core::Text& sAction, std::int16_t iWhichWord)
{
    return Core::StepRunner::once(m_host, u"ParseCommand", Core::Text(), [&] {
        if (iWhichWord != 1 && iWhichWord != 2)
            return Core::Text();
        const ReadStep r = readStep(sAction);
        iParsePos = Numbers::shortOf(r.keywordEnd);
        if (iWhichWord == 1 || r.singular)
            return trimBlanks(r.keyword);
        iParsePos = Numbers::shortOf(r.argumentEnd);
        return trimBlanks(r.argument);
    });
}

bool StoryEngine::IsActionSingular(const Core::Text& sAction)
{
    return isSingularWord(sAction);
}

bool StoryEngine::isSingularWord(Core::TextView sAction)
{
    return keywordOf(sAction).singular;
}

const Core::Text& StoryEngine::FindEvent(std::int16_t iWord1, std::int16_t iWord2, int& iPos) const
{
    static const Core::Text none;
    // Never beyond the last entry; the first entry is tested for its words only.
    if (iPos < 0 || iPos >= TableSize)
        return none;
    for (;;) {
        if (iEvtWord1No[iPos] == iWord1 && iEvtWord2No[iPos] == iWord2)
            return sEvtAction[iPos];
        ++iPos;
        if (iPos >= TableSize || sEvtAction[iPos].isEmpty())
            return none;
    }
}

void ActionSteps::read(const Core::Text& actionText, std::vector<Step>& steps)
{
    steps.clear();
    bool blank = false;
    Core::TextView rest = readableText(actionText, blank);
    while (!rest.isEmpty()) {
        const auto [words, op] = readNext(rest);
        const ::Step s = stepOf(op, words);
        steps.push_back({s.op, trimmedBlanks(words.keyword), trimmedBlanks(words.argument), s.whole, s.pair});
    }
}
