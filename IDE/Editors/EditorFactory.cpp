/*
 * Maps a record kind, 1 to 8, to a new editor window of that kind, made on the given host and
 * parent. Any other kind gives nullptr, and the caller must check for it before using the result.
 */
#include "IDE/Editors/EditorFactory.h"

#include "IDE/Editors/frmEvents.h"
#include "IDE/Editors/frmLocations.h"
#include "IDE/Editors/frmMessages.h"
#include "IDE/Editors/frmObjects.h"
#include "IDE/Editors/frmStatus.h"
#include "IDE/Editors/frmSystem.h"
#include "IDE/Editors/frmSystemMessages.h"
#include "IDE/Editors/frmVocab.h"

namespace Editors {

RecordEditor* makeEditor(int kind, EditorHost& host, QWidget* parent)
{
    // The numbers are the kinds that OnRecordUpdate reports; kind 8 is the settings editor.
    switch (kind) {
    case 1:
        return new frmLocations(host, parent);
    case 2:
        return new frmObjects(host, parent);
    case 3:
        return new frmMessages(host, parent);
    case 4:
        return new frmEvents(host, parent);
    case 5:
        return new frmStatus(host, parent);
    case 6:
        return new frmSystemMessages(host, parent);
    case 7:
        return new frmVocab(host, parent);
    case 8:
        return new frmSystem(host, parent);
    default:
        return nullptr;
    }
}

} // namespace Editors
