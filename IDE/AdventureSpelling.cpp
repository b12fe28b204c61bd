/*
 * Keeps one spelling checker per open adventure connection in a single shared instance, holding
 * each connection weakly so that an entry does not keep it alive. Each look-up first drops entries
 * whose connection has gone or closed; checker makes a missing one on demand. Adding, ignoring and
 * a language change emit changed for the connection, and offText turns a checker that is not ready
 * into a message.
 */
#include "IDE/AdventureSpelling.h"

#include <algorithm>

AdventureSpelling& AdventureSpelling::instance()
{
    // Made on the first call and shared by every caller.
    static AdventureSpelling shared;
    return shared;
}

AdventureSpelling::Entry* AdventureSpelling::find(const ConnectionPtr& cn)
{
    // A connection that has gone or closed is no adventure that is open: its dictionary goes.
    std::erase_if(m_entries, [](const Entry& e) {
        const ConnectionPtr held = e.cn.lock();
        return !held || !held->isOpen();
    });
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.cn.lock() == cn; });
    return it == m_entries.end() ? nullptr : &*it;
}

Spelling::Checker* AdventureSpelling::checker(const ConnectionPtr& cn)
{
    if (!cn || !cn->isOpen())
        return nullptr;
    if (Entry* e = find(cn))
        return e->checker.get();
    // A checker without a dictionary is stored too, so later look-ups find it instead of making
    // another each time.
    auto made = std::make_unique<Spelling::Checker>(Spelling::language(*cn));
    if (made->ready())
        made->knowAdventure(*cn);
    m_entries.push_back({cn, std::move(made)});
    return m_entries.back().checker.get();
}

Spelling::Checker* AdventureSpelling::checkerWithFreshWords(const ConnectionPtr& cn)
{
    if (!cn || !cn->isOpen())
        return nullptr;
    if (Entry* e = find(cn)) {
        // An existing checker learns the adventure's current words again; a new one learns them in
        // checker().
        if (e->checker->ready())
            e->checker->knowAdventure(*cn);
        return e->checker.get();
    }
    return checker(cn);
}

Result<Spelling::AddOutcome> AdventureSpelling::addWord(const ConnectionPtr& cn, const QString& word)
{
    if (!cn || !cn->isOpen())
        throw VbError::objectClosed();
    const Result<Spelling::AddOutcome> added = Spelling::addWord(*cn, word);
    // A word the adventure's dictionary had already is known from now on as well.
    if (added.ok() || added.outcome == Spelling::AddOutcome::AlreadyAdded) {
        // May make the entry when none was there yet.
        if (Spelling::Checker* c = checker(cn))
            c->know(word);
        emit changed(cn.get());
    }
    return added;
}

void AdventureSpelling::ignore(const ConnectionPtr& cn, const QString& word)
{
    if (Spelling::Checker* c = checker(cn)) {
        c->ignore(word);
        emit changed(cn.get());
    }
}

void AdventureSpelling::languageChanged(const ConnectionPtr& cn)
{
    if (Entry* e = find(cn)) {
        // What the author ignored stays ignored in the new language.
        const QStringList ignored = e->checker->ignored();
        // The next checker() call makes a checker for the connection's new language.
        std::erase_if(m_entries, [&](const Entry& x) { return &x == e; });
        if (Spelling::Checker* c = checker(cn))
            for (const QString& w : ignored)
                c->ignore(w);
    }
    // Emitted whether or not an entry existed.
    emit changed(cn.get());
}

QString AdventureSpelling::offText(const ConnectionPtr& cn)
{
    const Spelling::Checker* c = checker(cn);
    // Empty when there is no open connection or spelling works.
    if (!c || c->ready())
        return {};
    if (c->state().outcome == Spelling::Outcome::NoDictionary)
        return noDictionaryText(c->language());
    return c->state().reason;
}

QString AdventureSpelling::noDictionaryText(const QString& language)
{
    // Empty for a name that is no language or when the dictionary is installed after all.
    if (!Spelling::isLanguageName(language) || Spelling::hasDictionary(language))
        return {};
    return QStringLiteral("Spelling is off: no dictionary for %1 is installed. On Debian, the package %2 brings it.")
        .arg(language, dictionaryPackage(language));
}

QString AdventureSpelling::dictionaryPackage(const QString& language)
{
    // Debian packs the German, English and Portuguese dictionaries one to a country
    // (hunspell-de-at, hunspell-en-gb, hunspell-pt-br), the others one to a language
    // (hunspell-fr for fr_FR and fr_BE alike).
    QString name = language.toLower();
    name.replace(u'_', u'-');
    const QString base = name.section(u'-', 0, 0);
    static const QStringList byCountry = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("pt")};
    // For example, "en_GB" becomes "en-gb" with base "en", which is packed by country, giving
    // "hunspell-en-gb"; "fr_BE" gives base "fr" and "hunspell-fr".
    return QStringLiteral("hunspell-") + (byCountry.contains(base) ? name : base);
}
