#pragma once
// The small adventure the explorer's tests play: three rooms in a row (0, 1, 2), a key in the
// middle one, and the door of the last, which opens with the key, scores 10 and ends the game.
// Its shortest win is "n, get key, n, open door". Seed it with SeededAdventure.h.

#include <QString>
#include <QStringList>

namespace TestSupport {

inline const QStringList kCorridor = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A porch.', 'n 1')"),
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2) VALUES (1, 'A hall.', 'n 2', 's 0')"),
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (2, 'A vault.', 's 1')"),
    QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a key', 'key', 1)"),
    QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (50, 'key'), (51, 'door'), (110, 'open')"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'The door swings open.')"),
    QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) VALUES "
                   "(6, 'get', 'key', 'get 1 ok', 100, 50), (7, 'drop', 'key', 'drop 1 ok', 101, 50), "
                   "(8, 'open', 'door', 'at 2 carried 1 let 30-10 message 1 end', 110, 51)"),
};

} // namespace TestSupport
