#pragma once
// The program-wide error box and text helpers, shared by both programs.

#include <QString>

// Shows "Error: [number]  description  [procedure]" with Abort, Retry and Ignore
// (Abort the default) and returns the answer: 3 Abort, 4 Retry, 5 Ignore.
short ShowError(const qint32& number, const QString& description, const QString& procedure);

// Replaces every occurrence of `find` in `text`, left to right in one pass; an inserted
// replacement is never searched again. An empty `find` leaves the text as it is.
QString ReplaceString(QString text, const QString& find, const QString& replacement, const bool& matchCase);

// The saved-game chooser's answer: "" while none has come, "Cancel", or the chosen name.
extern QString sSavedGameChoice;
// True when sSavedGameChoice holds a name picked in the chooser, so that a position really
// named "Cancel" (or "") is told apart from the cancel answer.
extern bool bSavedGameChosen;
