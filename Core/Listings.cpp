/*
 * Builds the text listings of objects. One listing is the inventory of carried and worn objects
 * under a system-message heading, with a mark on each worn object. The other lists the objects at
 * one location, each description on its own line.
 */
#include "Core/StoryEngine.h"

namespace {
const Core::Text CRLF = u"\r\n";
}

void StoryEngine::DisplayInventory()
{
    Core::StepRunner::once(m_host, u"DisplayInventory", [&] { WriteText(FindObjectsCarried()); });
}

Core::Text StoryEngine::FindObjectsCarried()
{
    const Core::Text heading = GetSysMsg(SystemMessages::Carrying) + CRLF;
    Core::Text text = heading;
    // Carried and worn objects together, in object-number order; a worn object once, marked.
    for (const ObjectInfo& o : aObjects) {
        // Objects without a description never appear in either listing, whatever their marks.
        if (o.obj_desc.isEmpty())
            continue;
        if (o.obj_worn)
            text += o.obj_desc + GetSysMsg(SystemMessages::WornMark) + CRLF;
        else if (o.obj_carried)
            text += o.obj_desc + CRLF;
    }
    // Text still equal to the heading means no object qualified, so the nothing-carried message
    // follows the heading.
    if (text == heading)
        text += GetSysMsg(SystemMessages::NothingCarried);
    return StripCarriageReturns(text, false);
}

Core::Text StoryEngine::FindObjectsInLocation(std::int32_t lLocation) const
{
    // Only the location counts, not the marks.
    Core::Text text;
    for (const ObjectInfo& o : aObjects)
        if (o.obj_location == lLocation && !o.obj_desc.isEmpty())
            text += o.obj_desc + CRLF;
    return text;
}
