#pragma once
// What the story window keeps while it records a walkthrough: each typed line, the text its
// turn printed, and every box answered during it. It stands in front of the prompts host it
// replaces for as long as it lives: every box still goes to that host (the real dialogs), and
// the answer given is kept as its "?" line with the turn that asked it.

#include "Platform/Prompts.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QList>

class WalkthroughRecorder final : public Prompts::Host {
public:
    explicit WalkthroughRecorder(quint32 seed);
    ~WalkthroughRecorder() override;
    WalkthroughRecorder(const WalkthroughRecorder&) = delete;
    WalkthroughRecorder& operator=(const WalkthroughRecorder&) = delete;

    quint32 seed() const { return m_seed; }

    // A turn begins: the opening (an empty command) or a typed line. Only what happens
    // between beginTurn and endTurn is kept; boxes of other work are passed on unrecorded.
    void beginTurn(const QString& command);
    void endTurn();
    bool inTurn() const { return m_inTurn; }
    // No more turns are kept (the play started again, which a replay cannot follow).
    void close() { m_closed = true; }
    bool closed() const { return m_closed; }

    // The story as the engine changes it (its own text, with CR LF breaks).
    void storyAppended(const QString& added);
    void storyTruncated(qsizetype removed);
    // The saved-game chooser was shown; its answer is read once the turn goes on.
    void chooserShown();

    // The turns so far; each approved text is what the window showed.
    const QList<Walkthrough::Turn>& turns() const { return m_turns; }

    // Prompts::Host
    Prompts::Answer message(const Prompts::MessageBox& box) override;
    std::optional<QString> input(const Prompts::InputBox& box) override;
    std::optional<QString> file(const Prompts::FileDialog& dialog) override;
    std::optional<QColor> colour(const QColor& initial, const QString& title) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    int exec(QDialog& dialog) override;

private:
    // Runs `ask` on the host this one replaced (the fallback host when there was none).
    template <typename F>
    auto forward(F&& ask);
    void keep(const QString& answerLine);
    // The chooser's answer once it has one.
    void noteChooser();

    Prompts::Host* m_previous = nullptr;
    quint32 m_seed;
    QList<Walkthrough::Turn> m_turns;
    bool m_inTurn = false;
    bool m_chooserOpen = false;
    bool m_closed = false;
};
