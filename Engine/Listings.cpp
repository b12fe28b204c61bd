#include "Engine/StoryEngine.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

void StoryEngine::DisplayInventory()
{
    StepRunner::once(QStringLiteral("DisplayInventory"), [&] { WriteText(FindObjectsCarried()); });
}

QString StoryEngine::FindObjectsCarried()
{
    const QString heading = GetSysMsg(9) + CRLF;
    QString text = heading;
    // Carried and worn objects together, in object-number order; a worn object once, marked.
    for (const ObjectInfo& o : aObjects) {
        if (o.obj_desc.isEmpty())
            continue;
        if (o.obj_worn)
            text += o.obj_desc + GetSysMsg(10) + CRLF;
        else if (o.obj_carried)
            text += o.obj_desc + CRLF;
    }
    if (text == heading)
        text += GetSysMsg(11);
    return StripCarriageReturns(text, false);
}

QString StoryEngine::FindObjectsInLocation(qint32 lLocation) const
{
    // Only the location counts, not the marks.
    QString text;
    for (const ObjectInfo& o : aObjects)
        if (o.obj_location == lLocation && !o.obj_desc.isEmpty())
            text += o.obj_desc + CRLF;
    return text;
}
