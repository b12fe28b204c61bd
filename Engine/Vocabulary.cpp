#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

qint32 StoryEngine::FindWordInArray(const QString& sWordToFind) const
{
    (void)sWordToFind;
    throw VbError(51, QStringLiteral("FindWordInArray is not built"));
}

qint32 StoryEngine::GetOtherWords(const QString& sWord) const
{
    (void)sWord;
    throw VbError(51, QStringLiteral("GetOtherWords is not built"));
}

QString StoryEngine::FindWordIDInArray(qint32 sWordID, int& iStart) const
{
    (void)sWordID;
    (void)iStart;
    throw VbError(51, QStringLiteral("FindWordIDInArray is not built"));
}

QString StoryEngine::GetFirstWord(const QString& sText)
{
    (void)sText;
    throw VbError(51, QStringLiteral("GetFirstWord is not built"));
}

QString StoryEngine::FindVocabWordsInResponse(const QString& sResponse)
{
    (void)sResponse;
    throw VbError(51, QStringLiteral("FindVocabWordsInResponse is not built"));
}

bool StoryEngine::WordinVocab(const QString& sWords) const
{
    (void)sWords;
    throw VbError(51, QStringLiteral("WordinVocab is not built"));
}
