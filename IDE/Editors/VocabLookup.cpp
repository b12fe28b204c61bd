/*
 * Looks up the numbers of vocabulary words in the Words table and adds a word the table lacks.
 * Every database step runs inside a StepRunner attempt, and open() turns a null or closed
 * connection into a thrown objectClosed error inside that step. GetWordID and CheckandUpdateVocab
 * share find(), so a word counts as present under the same case-blind match in both. A step that
 * does not end Done makes GetWordID return nothing and CheckandUpdateVocab return a default
 * Result, whose outcome is Error.
 */
#include "IDE/Editors/VocabLookup.h"

#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Core/Numbers.h"
#include "Platform/Prompts.h"

namespace VocabLookup {

namespace {

Connection& open(const ConnectionPtr& cn)
{
    if (!cn || !cn->isOpen())
        throw VbError::objectClosed();
    return *cn;
}

// The number of a row whose text is `word`, case ignored; Missing when none is.
qint32 find(Connection& cn, const QString& word)
{
    const QVariant id =
        cn.scalar(QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = ? COLLATE NOCASE LIMIT 1"), {word});
    // A NULL scalar means no row matched, which is told apart from a failed query: that one throws
    // and never reaches here.
    return id.isNull() ? Missing : Numbers::longOf(id.toLongLong());
}

} // namespace

std::optional<qint32> GetWordID(const QString& sWord, const ConnectionPtr& cn)
{
    // Compared before any trimming, so " _" is not AnyWord and is looked up in the table like any
    // other word.
    if (sWord == QLatin1String("_"))
        return AnyWord;
    std::optional<qint32> id;
    StepRunner steps(QStringLiteral("GetWordID"));
    // Nothing here means the look-up itself failed; Missing means it worked and found no row.
    if (steps.attempt([&] { id = find(open(cn), trimBlanks(sWord)); }) != StepRunner::Outcome::Done)
        return std::nullopt;
    return id;
}

QString wordToAdd(const QString& typed)
{
    return trimBlanks(QStringView(typed).left(4));
}

std::optional<qint32> nextWordNumber(Connection& cn)
{
    // The filter keeps 255 itself out of the maximum: with ids 0 to 10 and 255 stored, highest is
    // 10 and the next number is 11.
    const QVariant highest = cn.scalar(QStringLiteral("SELECT MAX(wrd_id) FROM Words WHERE wrd_id < ?"), {AnyWord});
    if (highest.isNull())
        return 0;
    const qint64 h = highest.toLongLong();
    // 254 is the last number below AnyWord, so a highest of 254 leaves no number to give.
    if (h >= AnyWord - 1)
        return std::nullopt;
    // Word numbers run from 0; a table that holds only negative ones starts again at 0, so
    // that no word is ever added under the number that means "missing".
    return h < 0 ? 0 : qint32(h + 1);
}

Result CheckandUpdateVocab(const ConnectionPtr& cn, const QString& sWord,
                           const std::function<bool(const QString& word)>& askFirst)
{
    const QString word = wordToAdd(sWord);
    if (word.isEmpty())
        return {Outcome::Empty, Missing};
    StepRunner steps(QStringLiteral("CheckandUpdateVocab"));
    // True only when the body ran to Done; any other outcome ends the addition with the default
    // Error result.
    const auto step = [&](auto&& body) { return steps.attempt(body) == StepRunner::Outcome::Done; };

    qint32 found = Missing;
    if (!step([&] { found = find(open(cn), word); }))
        return {};
    if (found != Missing)
        return {Outcome::Found, found};
    // Asked only after the look-up has found nothing, so the author is never asked about a word
    // that is already stored.
    if (askFirst && !askFirst(word))
        return {Outcome::Declined, Missing};
    std::optional<qint32> number;
    if (!step([&] { number = nextWordNumber(open(cn)); }))
        return {};
    if (!number) {
        Prompts::msgBox(QStringLiteral("The maximum number of words has been reached, please re-use any spare numbers "
                                       "you may have deleted"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Error"));
        return {Outcome::Full, Missing};
    }
    if (!step([&] {
            open(cn).Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), {*number, word});
        }))
        return {};
    return {Outcome::Added, *number};
}

} // namespace VocabLookup
