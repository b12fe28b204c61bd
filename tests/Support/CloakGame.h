#pragma once
// A small playable adventure for the walkthrough windows' tests: a cellar with a cloak to get,
// wear and drop, "shou" printing message 200, and "fini" ending the game. Words are stored in
// lower case, as the engine compares them.

#include <QStringList>

namespace TestSupport {

inline QStringList cloakGame()
{
    return {
        QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A cellar.')"),
        QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a cloak', 'cloa', 0)"),
        QStringLiteral("INSERT INTO Words VALUES (50, 'cloa')"),
        QStringLiteral("INSERT INTO Words VALUES (60, 'fini')"),
        QStringLiteral("INSERT INTO Words VALUES (70, 'shou')"),
        QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (200, 'Nobody hears you.')"),
        QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (100, 50, 'get 1 ok')"),
        QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (103, 50, 'wear 1 ok')"),
        QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (101, 50, 'drop 1 ok')"),
        QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (70, 255, 'message 200')"),
        QStringLiteral("INSERT INTO Events (evt_word1no, evt_word2no, evt_action) VALUES (60, 255, 'end')"),
    };
}

} // namespace TestSupport
