#pragma once
// The spelling checker of each open adventure, shared by the editors' underlining and the
// verify window. Loading a dictionary takes a noticeable moment, and a word the author chose
// to ignore is ignored in every window until the program ends. No widgets.
//
// A checker belongs to one connection: an adventure opened since (another connection) gets a
// checker of its own, the checker of a connection that has closed or gone is dropped, and a
// new language for the adventure loads its checker again.

#include "Authoring/Spelling.h"
#include "Platform/Database/Connection.h"

#include <QObject>
#include <memory>
#include <vector>

class AdventureSpelling : public QObject {
    Q_OBJECT
public:
    static AdventureSpelling& instance();

    // The checker of the adventure open on `cn`, loaded in the adventure's language the first
    // time and knowing its words; nullptr when `cn` is not open. Throws what the database
    // layer throws.
    Spelling::Checker* checker(const ConnectionPtr& cn);
    // The same, reading the adventure's own words again when the checker was loaded before:
    // the vocabulary may have grown since.
    Spelling::Checker* checkerWithFreshWords(const ConnectionPtr& cn);

    // Adds the word to the adventure's own dictionary and to its checker; the marks are
    // redone. Throws what the database layer throws.
    Result<Spelling::AddOutcome> addWord(const ConnectionPtr& cn, const QString& word);
    // Accepts the word in this adventure until the program ends; nothing is stored.
    void ignore(const ConnectionPtr& cn, const QString& word);
    // The adventure's language was set: its checker is loaded again, in that language.
    void languageChanged(const ConnectionPtr& cn);

    // Why the spelling of the adventure on `cn` is off, for the editors to say; empty while
    // it is checked (or no adventure is open). Throws what the database layer throws.
    QString offText(const ConnectionPtr& cn);
    // The line that says no dictionary for `language` is installed, naming the Debian package
    // that brings one; empty when one is installed, or when the text names no language.
    static QString noDictionaryText(const QString& language);
    // The Debian package of the dictionary for `language` ("hunspell-de-de" for de_DE).
    static QString dictionaryPackage(const QString& language);

signals:
    // What the checker of the adventure on `cn` accepts has changed: its texts are marked
    // again. `cn` is for comparing only.
    void changed(const Connection* cn);

private:
    struct Entry {
        std::weak_ptr<Connection> cn;
        std::unique_ptr<Spelling::Checker> checker;
    };
    Entry* find(const ConnectionPtr& cn);

    std::vector<Entry> m_entries;
};
