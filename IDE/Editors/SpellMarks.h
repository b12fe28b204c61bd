#pragma once
// Underlines the misspelt words of an editor's text box as the author types, and puts the
// spelling's choices on the box's context menu above its standard entries: the dictionary's
// suggestions for the word there (choosing one replaces it, as one edit that Undo takes
// back), "Add to Adventure's Words" and "Ignore". The words are checked by the adventure's
// shared checker (IDE/AdventureSpelling.h); a language without a dictionary marks nothing.

#include "Authoring/Spelling.h"
#include "Platform/Database/Connection.h"

#include <QList>
#include <functional>

class QMenu;
class QWidget;

namespace SpellMarks {

// The connection of the adventure whose text the box holds; none while there is none, and
// nothing is marked then.
using Adventure = std::function<ConnectionPtr()>;
// Where "Add to Adventure's Words" hands its word when the box's window stores it with its
// own changes (on its save, in the same change); the word is accepted from now on meanwhile.
// Empty: the word is stored at once.
using KeepWord = std::function<void(const QString& word)>;

// Marks `box`, a QPlainTextEdit or a QLineEdit, from now on; the marking goes with the box.
void attach(QWidget* box, Adventure adventure, KeepWord keepWord = {});

// While `unmarked` holds, nothing of the box's text is marked nor offered on its menu; the
// marks come back as soon as it no longer holds (and go again when it holds again). It is
// asked as the text changes.
using Unmarked = std::function<bool()>;
void leaveUnmarkedWhile(QWidget* box, Unmarked unmarked);

// The box's context menu for the character position `position` of its text: the spelling's
// entries when a misspelt word stands there, then the box's standard entries. The caller
// owns it.
QMenu* menuFor(QWidget* box, int position);

// Where the box's text is underlined now, in order, in positions of its whole text.
QList<Spelling::Range> marked(const QWidget* box);

} // namespace SpellMarks
