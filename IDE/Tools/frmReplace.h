#pragma once
// The preview of "Replace…": every planned change with its kind, number, field (named as its
// editor labels it) and the text around the change before and after, each with a tick box,
// all ticked at first. A change its column cannot hold is shown with the reason and cannot be
// ticked; so is an event word that the vocabulary does not hold as the ticked vocabulary
// changes leave it, and it comes back ticked when a ticked vocabulary change brings the word.
// Past the first AdventureSearch::MostShown changes the list stops, and a line above it says
// how many more there are: those are made as well. It only chooses; the find window backs up
// and writes.

#include "Authoring/AdventureReplace.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;

class frmReplace final : public QDialog {
    Q_OBJECT
public:
    // `words` is the vocabulary as it stands, for judging the event words.
    frmReplace(const QList<AdventureReplace::Change>& changes, const QList<AdventureReplace::Word>& words,
               QWidget* parent = nullptr);

    // The changes ticked, in the order listed, then those past the list that can be made.
    QList<AdventureReplace::Change> ticked() const;

    QTreeWidget* lstChanges = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblMore = nullptr; // shown when the list stops short of the changes
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void showCount();
    void rejudgeWords();

    QList<AdventureReplace::Change> m_changes;
    QList<AdventureReplace::Word> m_words;
    qsizetype m_beyond = 0;        // changes past the list that will be made
    qsizetype m_beyondRefused = 0; // and those that cannot be
};
