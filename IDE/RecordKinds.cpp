/*
 * Builds the table of record kinds once and hands out the same list on every call.
 */
#include "IDE/RecordKinds.h"

const QList<RecordKind>& recordKinds()
{
    // A function-local static is initialised on the first call only, and C++ makes that
    // initialisation thread-safe.
    static const QList<RecordKind> kinds = [] {
        QStringList locationCaptions = {"No", "Description"};
        // Locations get "No" and "Description" followed by twelve "Exits" captions, so its third
        // to fourteenth columns all read "Exits".
        for (int i = 0; i < 12; ++i)
            locationCaptions << QStringLiteral("Exits");
        // Each entry's index equals its position, which recordKind(n) relies on when it calls
        // at(n); out-of-range n fails there. Settings alone hides a column, sys_password.
        return QList<RecordKind>{
            {0, "Taleweave", "", "", "", "", {}, {}},
            {1, "Locations", "Locations", "frmLocations", "Locations", "Define your locations", locationCaptions, {}},
            {2, "Objects", "Objects", "frmObjects", "Objects", "Define your objects",
             {"No", "Description", "Word", "Location Start", "Carried", "Worn"}, {}},
            {3, "Messages", "Messages", "frmMessages", "Messages", "Define your messages", {"No", "Message"}, {}},
            {4, "Events", "Events", "frmEvents", "Events", "Define your events", {"No", "Word 1", "Word 2", "Actions"}, {}},
            {5, "Status", "Status", "frmStatus", "Status Table", "Define your status events", {"No", "Word", "Actions"}, {}},
            {6, "System Messages", "SysMsg", "frmSystemMessages", "System Messages", "Define your system messages",
             {"No", "Message"}, {}},
            {7, "Vocab", "Words", "frmVocab", "Vocab", "", {"No", "Word"}, {}},
            {8, "Settings", "Sys", "frmSystem", "Settings", "General settings",
             {"Adv. Name", "Author", "Date", "Start Loc", "Max Obj", "Font", "Font Size", "Back Colour", "Fore Colour"},
             {"sys_password"}},
            {9, "Visual Map", "", "", "Visual Map", "Show your locations as a visual map", {}, {}},
        };
    }();
    return kinds;
}
