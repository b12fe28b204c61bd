#pragma once
// One engine of the explorer's and the host it plays in: a turn played from any state kept,
// with the yes/no boxes answered as told, and what play reached along the way.
//
// The host plays as a walkthrough's replay does, so that a path it finds replays the same:
// the random draws of the same fixed seed, in order (their position is part of what a turn
// starts from), waits that take no time, input boxes and the saved-game chooser cancelled,
// and every other box given its default button.

#include "Core/StoryEngine.h"

#include <QString>

#include <optional>

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

class QRandomGenerator;

namespace Explore {

// What play has reached: the locations stood in, the messages printed, the objects brought
// into play and the entries that ran.
struct Reached {
    std::bitset<StoryEngine::RecordCount> locations, messages, objects;
    std::bitset<StoryEngine::TableSize> events, status;

    void add(const Reached& other);
    // The location and the objects in play of the engine's state.
    void visit(const StoryEngine& engine);
};

// The lines a player would type that reach anything the adventure's tables hold, in a fixed
// order: the direction words of the exits, the movement words that an event names, every word
// pair an event names (a word spelt as the vocabulary first spells its number, so each synonym
// group is tried once), a verb with the wildcard alone and with each object's word, and the
// engine's own "i" and "r". At most MaxCommands of them.
inline constexpr std::size_t MaxCommands = 1 << 16;
std::vector<Core::Text> commandsOf(const StoryEngine& engine);

// The explorer's host: nothing shows, and every box is answered at once, as a replay answers
// it: a yes/no box as the turn's script says (Yes beyond it), input boxes and the saved-game
// chooser cancelled, every other box its default button. Its random draws are the fixed
// seed's in order, and a turn starts from any position among them. Messages come only within
// its own calls, so the interpreter runs no message loop between steps.
class QuietHost final : public Core::StoryHost {
public:
    explicit QuietHost(quint32 seed = 1);
    ~QuietHost() override;

    Core::Text input;
    bool inputEnabled = true;
    // The first error box's text and the last box's, which say why an opening failed.
    QString firstError, lastBox;

    // The next turn's draws start at `draws`; its first `scripted` yes/no boxes are answered
    // No where `noBits` has their bit.
    void beginTurn(std::uint32_t draws, std::uint32_t noBits, int scripted);
    std::uint32_t draws() const { return m_next; }
    // The yes/no boxes answered in this turn (at most Player::MaxAnswered).
    int answered() const { return m_answered; }

    void storyAppended(const Core::Text&) override {}
    void storyReplaced(const Core::Text&) override {}
    void storyTruncated(Core::Size, const Core::Text&) override {}
    void scrollStoryToEnd() override {}
    Core::Text inputText() const override { return input; }
    void setInputText(const Core::Text& text) override { input = text; }
    void setInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void focusInput() override {}
    Core::Text caption() const override { return m_caption; }
    void setCaption(const Core::Text& caption) override { m_caption = caption; }
    void setTextFont(int, const Core::Text&, int) override {}
    // A value that names no colour is error 6, as in the story windows.
    void setForeColour(int, Core::Colour colour) override;
    void setBackColour(int, Core::Colour colour) override;
    void setBusy(bool) override {}
    void processEvents() override {}
    void waitFor(int) override {}
    void waitForEvents() override {}
    double random() override;
    void reseedRandom() override {}
    Core::Answer messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon icon, const Core::Text& title,
                            int defaultButton) override;
    std::optional<Core::Text> inputBox(const Core::Text&, const Core::Text&, const Core::Text&) override
    {
        return std::nullopt;
    }
    std::optional<Core::Text> chooseAdventureFile() override { return std::nullopt; }
    std::optional<Core::Text> chooseSavedGame(const std::vector<Core::Text>&) override { return std::nullopt; }
    void closeWindow() override { markClosed(); }
    void endProgram() override { markClosed(); }
    bool windowClosed() const override { return closedMark(); }
    // The error box's default, Abort, as a replay answers it.
    Core::Answer showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure) override;

private:
    std::unique_ptr<QRandomGenerator> m_random;
    std::vector<double> m_drawn;
    std::uint32_t m_next = 0;
    std::uint32_t m_noBits = 0;
    int m_scripted = 0;
    int m_answered = 0;
    Core::Text m_caption;
};

class Player {
public:
    // `goalMessage`: the message whose printing each turn reports (-1: none).
    Player(QString file, quint32 seed, std::int32_t goalMessage = -1);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays the adventure's opening; failure() says why when it cannot be played. Its first
    // `scripted` yes/no boxes are answered No where `noBits` has their bit, later ones Yes.
    void open(std::uint32_t noBits = 0, int scripted = 0);
    // The yes/no boxes the last opening answered (at most MaxAnswered).
    int openingAnswered() const { return m_openingAnswered; }
    const QString& failure() const { return m_failure; }
    // Opens it again after a turn ended the session.
    void reopen();

    StoryEngine& engine() { return *m_engine; }
    // The draws the opening took.
    std::uint32_t drawsAfterOpening() const { return m_openingDraws; }

    struct Turn {
        bool ended = false;    // the session ended (the story window would close)
        bool quit = false;     // the player quit
        bool gameOver = false; // the game ended
        int answered = 0;      // yes/no boxes answered by the script or Yes (at most MaxAnswered)
        std::uint32_t draws = 0;
        std::int32_t score = 0;
        std::int32_t lastMessage = -1; // the last message the turn printed
        bool printedGoal = false;
    };
    // Yes/no boxes of one turn beyond this many are given their default, never tried both ways.
    static constexpr int MaxAnswered = 8;

    // Puts `from` (with the random generator at `draws`) into the engine and types `line`.
    // The first `scripted` yes/no boxes are answered No where `noBits` has their bit, else Yes;
    // later ones Yes.
    Turn play(const PlayState& from, std::uint32_t draws, const Core::Text& line, std::uint32_t noBits,
              int scripted);

    const Reached& reached() const { return m_reached; }

private:
    class Watch;
    void make();

    QString m_file;
    quint32 m_seed;
    std::int32_t m_goalMessage;
    std::unique_ptr<QuietHost> m_host;
    std::unique_ptr<Watch> m_watch;
    std::unique_ptr<StoryEngine> m_engine;
    std::uint32_t m_openingDraws = 0;
    int m_openingAnswered = 0;
    QString m_failure;
    Reached m_reached;
};

} // namespace Explore
