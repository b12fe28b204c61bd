#pragma once
// The story engine: the world state of one played adventure and every procedure that plays
// it. It has no widgets; it reaches its window through StoryHost, and its boxes through the
// prompts layer.
// One class spans many files: each section below names the .cpp that implements it; the
// members outside a section, and the private helpers whose comment names no file, are in
// StoryEngine.cpp.

#include "Common/Format/EngineLimits.h"
#include "Engine/Core/AdventureStore.h"
#include "Engine/Numbers.h"
#include "Engine/SavedGameStore.h"
#include "Engine/SessionText.h"
#include "Engine/StoryHost.h"
#include "Engine/TurnHistory.h"
#include "Platform/Database/Connection.h"

#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <optional>

struct ObjectInfo {
    qint32 obj_id = 0;
    QString obj_desc;      // empty: the adventure does not use this number
    qint32 obj_startloc = 0;
    qint32 obj_location = 0; // a location, or 252 not created, 253 worn, 254 carried
    bool obj_worn = false;
    bool obj_carried = false;
    QString obj_name;      // lower case; "" when the object has no word
};

// What differs between the authoring program's engine and the player's.
struct EngineSettings {
    QString windowCaption;        // the fixed caption before the adventure's name
    bool authoring = true;        // stores the path it loads, has the flags window, N closes the window
    int debugFlags = 256;         // flags listed by the debug report
    QString pleaseWait;           // printed by the press-any-key wait
    bool beepLetsMessagesRun = true;
    // An adventure file that cannot be written is played from a read-only connection, its
    // saved games kept in the per-user saved-games file (the player); else it is refused.
    bool playsReadOnlyFiles = false;
    QString windowPlaceKey;       // where the story window keeps its size and place per user

    static EngineSettings ide();
    static EngineSettings player();
};

class StoryEngine {
public:
    static constexpr int FlagCount = EngineLimits::Flags;   // flags 0 to 1024
    static constexpr int TableSize = EngineLimits::Entries; // event and status entries 0 to 1024
    static constexpr int RecordCount = EngineLimits::Records; // locations, objects, ... 0 to 255
    static constexpr int HistorySize = 129; // history slots 0 to 128
    static constexpr qint32 NotCreated = 252, Worn = 253, Carried = 254;
    static constexpr qint16 WildcardWord = 255;
    // Fixed flag numbers.
    enum : qint16 {
        FLAG_DARK = 0, FLAG_CARRIED = 1, FLAG_SCORE = 30, FLAG_TURNS = 31, FLAG_CARRY_LIMIT = 37, FLAG_LOCATION = 38
    };

    // Thrown to unwind the running work when the story session ends: the fatal stop, or the
    // window closed while an action waited. It is no error: the places where a session's work
    // begins (Enter, the menu commands, the restart) catch it, and the error box never sees it.
    struct SessionEnded {};

    StoryEngine(StoryHost& host, EngineSettings settings);
    StoryEngine(const StoryEngine&) = delete;
    StoryEngine& operator=(const StoryEngine&) = delete;

    StoryHost& host() { return m_host; }
    const EngineSettings& settings() const { return m_settings; }
    // The story text as the engine printed it (line breaks are CR LF).
    const QString& storyText() const { return m_story; }
    // The engine's own connection to the adventure it plays.
    const ConnectionPtr& connection() const { return m_cn; }

    // ---- The adventure's content ----
    std::array<qint32, FlagCount> lFlags{};
    std::array<ObjectInfo, RecordCount> aObjects{};
    std::array<QString, RecordCount> sLocDesc{};
    // sLocExit[k - 1][location] is exit k (1 to 12) of the location.
    std::array<std::array<QString, RecordCount>, 12> sLocExit{};
    std::array<QString, RecordCount> sVocab{};
    std::array<QString, RecordCount> sMessages{};
    std::array<QString, RecordCount> sSysMsgs{};
    std::array<qint16, TableSize> iEvtWord1No{};
    std::array<qint16, TableSize> iEvtWord2No{};
    std::array<QString, TableSize> sEvtAction{};
    std::array<QString, TableSize> sStatusAction{};
    qint32 lCurrentLocation = 0;
    qint32 lConveyable = 0;
    QString sAdventureFile;
    QString sConnect;

    // ---- The state of play ----
    std::array<QString, HistorySize> sHistory{};
    qint16 iHistoryPos = 0;
    bool bWrapText = false;
    bool bGameOver = false;
    bool bQuitting = false;
    bool bActionReplied = false;
    qint16 iAnyEntryDone = 0;
    qint16 iParsePos = 0;
    QString sObjectsHere;
    bool bDebugWindow = false;

    // ---- World state and loader (Loader.cpp) ----
    void LoadScrivoGame(const QString& sFilename);
    // The loading itself: opens the file, applies its settings and reads every table, without
    // describing the start location. False when the load stopped early.
    bool loadAdventure(const QString& sFilename);
    void PopulateStatusArray();
    void PopulateEventArray();
    void PopulateLocations();
    void PopulateWords();
    void PopulateMessages();
    void PopulateSysMsg();
    void PopulateObjects();
    // How many rows each loading procedure of the last load fetched from its query.
    const QHash<QString, qint64>& rowsFetched() const { return m_rowsFetched; }

    // ---- Story window (StoryText.cpp) ----
    void Form_Load();
    void WriteText(const QString& sMessage);
    void CloseDown();
    void GetNextInput();
    void ShowUserPrompt();
    static QString UnWrapText(const QString& sText);
    void ClearScreen();
    static QString StripCarriageReturns(QString& sMsg, bool AddCRLF);
    QString GetSysMsg(int iId);
    void mnuLoadScrivo_Click();
    // What "Load Tale&weave Adventure" does once a file is chosen: stores the path, starts
    // afresh and loads it.
    void openAdventure(const QString& sFilename);
    void mnuWrapText_Click();
    // Key codes as the window reports them: 38 up, 40 down, 78 N, 89 Y. True when the key
    // was used up (N or Y after a finished game), so the window does not type it.
    bool txtInput_KeyDown(int keyCode);
    // 13 is Enter; the handler sets the code to 0 to swallow the key.
    void txtInput_KeyPress(int& keyAscii);
    // True while a turn runs; Enter is ignored meanwhile.
    bool turnRunning() const { return m_turnDepth > 0; }
    // The input line as it was when the running turn's Enter was pressed (a wait replaces the
    // live line with its waiting text meanwhile).
    QString sTurnInput;
    // Lets pending window messages run; ends the session (SessionEnded) when the window has
    // been closed meanwhile.
    void letMessagesRun();
    // Runs work that begins a session's activity, stopping quietly when the session ends.
    template <typename F>
    void sessionWork(F&& work);
    bool sessionEnded() const { return m_sessionEnded; }
    // Whether a typed line is shown again as "[line]" before its reply. The reader's window
    // may leave it out (a screen reader would read the line twice); a blank line still parts
    // the turns. On unless the window turns it off, so replays and the headless runner print
    // what they always did.
    bool commandEcho() const { return m_commandEcho; }
    void setCommandEcho(bool on) { m_commandEcho = on; }

    // ---- Turn dispatch (Turn.cpp) ----
    void ProcessRequest(QString sResponse);
    bool ProcessStatusTable();

    // ---- Command words and vocabulary (Vocabulary.cpp) ----
    qint32 FindWordInArray(const QString& sWordToFind) const;
    qint32 GetOtherWords(const QString& sWord) const;
    QString FindWordIDInArray(qint32 sWordID, int& iStart) const;
    static QString GetFirstWord(const QString& sText);
    QString FindVocabWordsInResponse(const QString& sResponse);
    bool WordinVocab(const QString& sWords) const;

    // ---- Movement (Movement.cpp) ----
    bool CheckifInputIsMovement(const QString& sResponse);
    bool MoveToLocationExit(const QString& sResponse);
    bool MoveToLocation(qint32 lLocation, bool bDescribe);

    // ---- Descriptions and messages (Descriptions.cpp) ----
    bool ReDrawLocation(qint32 lLocation);
    void ShowObjectsForCurrentLocation();
    QString GetMessage(qint32 lMessage);

    // ---- Action text interpreter (Interpreter.cpp) ----
    bool ProcessEvent(QString& sResponse, qint16 iTypeOfRequest);
    QString ParseCommand(const QString& sAction, qint16 iWhichWord);
    static bool IsActionSingular(const QString& sAction);
    // The same for a word read in place.
    static bool isSingularWord(QStringView sAction);
    // The action text of the entry found (valid until the table changes), or an empty text.
    const QString& FindEvent(qint16 iWord1, qint16 iWord2, int& iPos) const;

    // ---- Conditions (Conditions.cpp; no value: the test gave no result, which counts as false) ----
    bool EvaluateLocation(qint32 lLocation) const;
    bool EvaluateLocationGreaterThan(qint32 lLocation) const;
    bool EvaluateLocationLessThan(qint32 lLocation) const;
    std::optional<bool> EvaluateObjectAtLocation(qint32 lObject);
    std::optional<bool> EvaluateObjectCarried(qint32 lObject);
    std::optional<bool> EvaluateObjectWorn(qint32 lObject);
    std::optional<bool> EvaluateObjectNotWorn(qint32 lObject);
    std::optional<bool> IsObjectAt(const QString& sObject);
    std::optional<bool> IsObjectNotAt(const QString& sObject);
    // The forms of a pair or number read ahead (an action text's step): the same results and
    // the same errors, under the same procedure names.
    std::optional<bool> IsObjectAt(const Numbers::Pair& pObject);
    std::optional<bool> IsObjectNotAt(const Numbers::Pair& pObject);
    std::optional<bool> Zero(qint16 iFlag);
    std::optional<bool> NotZero(qint16 iFlag);
    std::optional<bool> IsFlagEqual(const QString& sWhichFlag);
    std::optional<bool> IsFlagGreater(const QString& sWhichFlag);
    std::optional<bool> IsFlagLess(const QString& sWhichFlag);
    std::optional<bool> IsFlagEqual(const Numbers::Pair& pWhichFlag);
    std::optional<bool> IsFlagGreater(const Numbers::Pair& pWhichFlag);
    std::optional<bool> IsFlagLess(const Numbers::Pair& pWhichFlag);
    bool Chance(qint16 iPerc);
    // Object 0, the source of light, is here, carried or worn.
    bool lightPresent() { return EvaluateObjectAtLocation(0).value_or(false); }

    // ---- Object actions (ObjectActions.cpp) ----
    std::optional<bool> DestroyObject(qint32 lObject);
    std::optional<bool> CreateObject(qint32 lObject);
    std::optional<bool> GetObject(qint32 lObject);
    std::optional<bool> DropObject(qint32 lObject);
    std::optional<bool> WearObject(qint32 lObject);
    std::optional<bool> RemoveObject(qint32 lObject);
    std::optional<bool> AutoGet(const QString& sObject, qint16 WordID1, qint16 WordID2);
    std::optional<bool> AutoDrop(const QString& sObject, qint16 WordID1, qint16 WordID2);
    void DropAll();
    void TakeAll();
    std::optional<bool> SwapObjects(const QString& sObjectsToSwap);
    std::optional<bool> PlaceObject(const QString& sObjectToPlaceWhere);
    std::optional<bool> SwapObjects(const Numbers::Pair& pObjectsToSwap);
    std::optional<bool> PlaceObject(const Numbers::Pair& pObjectToPlaceWhere);
    bool CanUserCarryObject(qint32 lObject) const;
    qint32 FindObjectsByName(const QString& oName) const;
    qint32 GetObjectWordID(qint16 WordID) const;

    // ---- Inventory and listings (Listings.cpp) ----
    void DisplayInventory();
    QString FindObjectsCarried();
    QString FindObjectsInLocation(qint32 lLocation) const;

    // ---- Flag actions (Flags.cpp) ----
    std::optional<bool> SetFlag(const QString& sWhichFlag);
    std::optional<bool> MinusFlag(const QString& sWhichFlag);
    std::optional<bool> PlusFlag(const QString& sWhichFlag);
    std::optional<bool> ClearFlag(const QString& sWhichFlag);
    std::optional<bool> SetFlag255(const QString& sWhichFlag);
    std::optional<bool> SetFlag(const Numbers::Pair& pWhichFlag);
    std::optional<bool> MinusFlag(const Numbers::Pair& pWhichFlag);
    std::optional<bool> PlusFlag(const Numbers::Pair& pWhichFlag);
    std::optional<bool> ClearFlag(const Numbers::Whole& wWhichFlag);
    std::optional<bool> SetFlag255(const Numbers::Whole& wWhichFlag);
    void SetFlagValue(qint16 iFlag, qint32 lValue, const QString& sOper);

    // ---- Score, turns, screen and timing (Timing.cpp) ----
    bool QuitGame();
    void EndGame();
    void pressAnyKey();
    bool ShowTurns();
    bool ShowScore();
    bool AdvPause(qint16 iDelay, bool bDisable);
    bool wBeep(const QString& sPitch);
    std::optional<bool> Border(const QString& sColour);
    std::optional<bool> Ink(const QString& sColour);
    std::optional<bool> Paper(const QString& sColour);

    // ---- Saved games (SavedGames.cpp) ----
    void SaveGame();
    void LoadGame();
    void RestoreSavedFlags(QString& sFlagstr);
    void mnuSaveGame_Click() { SaveGame(); }
    void mnuLoad_Click() { LoadGame(); }
    // The saved flags text of the present flags.
    QString savedFlagsText() const;
    // Where this adventure's saved games are kept: the adventure file, or, when it cannot be
    // written, the per-user file under its fingerprint. Throws VbError when no adventure is
    // open or its fingerprint cannot be read.
    SavedGameStore& savedGames();
    // The adventure file could not be written and is played read-only.
    bool playingReadOnly() const { return m_readOnlyFile; }

    // ---- Saved games as files (SavedGameFiles.cpp) ----
    // Writes the saved game `name` to a file the player picks. False when nothing was written.
    bool exportSavedGame(const QString& name);
    // Adds the saved game of a file the player picks to this adventure's saved games, after
    // checking it as a restore would. False when nothing was added.
    bool importSavedGame();
    // The fingerprint of the adventure loaded, read once per load. Throws VbError.
    QString adventureFingerprint();
    // What a restore would refuse in the saved game (SavedGames.cpp): the first fault's text,
    // or none when every value is sound for this adventure.
    std::optional<QString> savedGameFault(const SavedGameStore::Record& record);

    // ---- Debugging aids (Debug.cpp) ----
    QString debugReport() const;
    void ShowDebugInfo(bool inWindow);

    // ---- Undo Turn and the session's text (Undo.cpp) ----
    // Everything printed in this engine's session, which cls and restarts leave in place.
    const SessionText& sessionText() const { return m_session; }
    SessionText& sessionText() { return m_session; }
    // How many turns back Undo Turn reaches; 0, the default, keeps no history. Loading or
    // restarting an adventure and restoring a saved game forget it: an undo never goes
    // back past them.
    void keepTurns(int depth) { m_history.setDepth(depth); }
    int turnsKept() const { return m_history.size(); }
    PlayState playState() const;
    void restorePlayState(const PlayState& state);
    bool canUndoTurn() const { return !turnRunning() && !m_sessionEnded && !m_history.isEmpty(); }
    // Puts back the state before the latest turn kept, the story text with it; false when
    // there is nothing to undo or a turn runs.
    bool undoTurn();

private:
    // Empties the adventure's content, so that nothing of an earlier adventure plays on.
    void clearContent();
    // Error 9 outside 0 to 255.
    void checkObject(qint32 lObject) const
    {
        if (lObject < 0 || lObject > 255)
            throw VbError::subscriptOutOfRange();
    }
    // Error 9 outside 0 to 1024.
    void checkFlag(qint32 iFlag) const
    {
        if (iFlag < 0 || iFlag >= FlagCount)
            throw VbError::subscriptOutOfRange();
    }
    void appendStory(const QString& text);
    void setStory(const QString& text);
    // The end of a turn (StoryText.cpp): the story ends in exactly one line break (none when
    // it is empty).
    void tidyStoryEnd();
    // The phases of LoadGame (SavedGames.cpp): the chooser's answer (no value: nothing to
    // restore), the saved position read and checked whole (false: refused, the play
    // untouched), then applied.
    struct SavedPosition;
    std::optional<QString> chooseSavedGame();
    bool readSavedGame(const QString& name, SavedPosition& saved);
    // Checks a saved game's values as a restore does (SavedGames.cpp). `step(work)` runs each
    // check and answers how it ended: the restore asks in the error box, the import refuses
    // at the first fault.
    template <typename Step, typename FlagSteps>
    bool checkSavedGame(const SavedGameStore::Record& record, SavedPosition& saved, Step&& step,
                        FlagSteps& flagSteps);
    void applySavedGame(const SavedPosition& saved, const QString& name);

    StoryHost& m_host;
    EngineSettings m_settings;
    ConnectionPtr m_cn;
    // What the loader reads the adventure's tables through (over m_cn on the desktop).
    std::unique_ptr<Core::AdventureStore> m_store;
    bool m_readOnlyFile = false;
    std::optional<SavedGameStore> m_savedGames;
    QString m_fingerprint; // of the adventure loaded, once asked for (SavedGameFiles.cpp)
    QString m_story;
    int m_turnDepth = 0;
    bool m_sessionEnded = false;
    bool m_commandEcho = true;
    QHash<QString, qint64> m_rowsFetched;
    // The interpreter's read programs of this engine's tables (Interpreter.cpp).
    struct ProgramCache;
    std::shared_ptr<ProgramCache> m_programs;
    // Undo Turn (Undo.cpp).
    SessionText m_session;
    TurnHistory m_history;
};

#include "Engine/StoryEngine_impl.h"
