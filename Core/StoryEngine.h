#pragma once
// The story engine: the world state of one played adventure and every procedure that plays
// it. It uses no Qt; it reaches its window, its boxes included, through Core::StoryHost, and
// the adventure it plays through Core::AdventureStore.
// One class spans many files: each section below names the .cpp that implements it; the
// members outside a section, and the private helpers whose comment names no file, are in
// StoryEngine.cpp.

#include "Core/EngineLimits.h"
#include "Core/FixedNumbers.h"
#include "Core/AdventureStore.h"
#include "Core/Numbers.h"
#include "Core/SessionText.h"
#include "Core/StoryHost.h"
#include "Core/Text.h"
#include "Core/TurnHistory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct ObjectInfo {
    std::int32_t obj_id = 0;
    Core::Text obj_desc;      // empty: the adventure does not use this number
    std::int32_t obj_startloc = 0;
    std::int32_t obj_location = 0; // a location, or 252 not created, 253 worn, 254 carried
    bool obj_worn = false;
    bool obj_carried = false;
    Core::Text obj_name;      // lower case; "" when the object has no word
};

// What differs between the authoring program's engine and the player's.
struct EngineSettings {
    Core::Text windowCaption;        // the fixed caption before the adventure's name
    bool authoring = true;        // stores the path it loads, has the flags window, N closes the window
    int debugFlags = 256;         // flags listed by the debug report
    Core::Text pleaseWait;           // printed by the press-any-key wait
    bool beepLetsMessagesRun = true;
    // An adventure file that cannot be written is played from a read-only connection, its
    // saved games kept in the per-user saved-games file (the player); else it is refused.
    bool playsReadOnlyFiles = false;
    Core::Text windowPlaceKey;       // where the story window keeps its size and place per user
    Core::Text programName;          // the title of the author's "Fallen Through Case" box
    // Opens an adventure file for playing: refused (VbError) when it cannot be opened, or,
    // unless `playsReadOnlyFiles`, when it cannot be written.
    std::function<Core::OpenedAdventure(const Core::Text& path, bool playsReadOnlyFiles)> openAdventure;

    // The authoring program's values and the player's, without a program name or an opener:
    // each platform adds its own (the desktop's ide() and player()).
    static EngineSettings ideValues();
    static EngineSettings playerValues();
    static EngineSettings ide();
    static EngineSettings player();
};

class StoryEngine {
public:
    static constexpr int FlagCount = EngineLimits::Flags;   // flags 0 to 1024
    static constexpr int TableSize = EngineLimits::Entries; // event and status entries 0 to 1024
    static constexpr int RecordCount = EngineLimits::Records; // locations, objects, ... 0 to 255
    static constexpr int HistorySize = 129; // history slots 0 to 128
    static constexpr std::int32_t NotCreated = 252, Worn = 253, Carried = 254;
    static constexpr std::int16_t WildcardWord = 255;
    // Fixed flag numbers.
    enum : std::int16_t {
        FLAG_DARK = FixedFlags::Dark, FLAG_CARRIED = FixedFlags::Carried, FLAG_SCORE = FixedFlags::Score,
        FLAG_TURNS = FixedFlags::Turns, FLAG_CARRY_LIMIT = FixedFlags::CarryLimit, FLAG_LOCATION = FixedFlags::Location
    };

    // Thrown to unwind the running work when the story session ends: the fatal stop, or the
    // window closed while an action waited. It is no error: the places where a session's work
    // begins (Enter, the menu commands, the restart) catch it, and the error box never sees it.
    struct SessionEnded {};

    StoryEngine(Core::StoryHost& host, EngineSettings settings);
    StoryEngine(const StoryEngine&) = delete;
    StoryEngine& operator=(const StoryEngine&) = delete;

    Core::StoryHost& host() { return m_host; }
    const EngineSettings& settings() const { return m_settings; }
    // The story text as the engine printed it (line breaks are CR LF).
    const Core::Text& storyText() const { return m_story; }
    // The adventure being played; error 3704 when none is open.
    Core::AdventureStore& store();
    bool hasAdventure() const { return m_store != nullptr; }
    const Core::AdventureStore* adventureStore() const { return m_store.get(); }

    // ---- The adventure's content ----
    std::array<std::int32_t, FlagCount> lFlags{};
    std::array<ObjectInfo, RecordCount> aObjects{};
    std::array<Core::Text, RecordCount> sLocDesc{};
    // sLocExit[k - 1][location] is exit k (1 to 12) of the location.
    std::array<std::array<Core::Text, RecordCount>, 12> sLocExit{};
    std::array<Core::Text, RecordCount> sVocab{};
    std::array<Core::Text, RecordCount> sMessages{};
    std::array<Core::Text, RecordCount> sSysMsgs{};
    std::array<std::int16_t, TableSize> iEvtWord1No{};
    std::array<std::int16_t, TableSize> iEvtWord2No{};
    std::array<Core::Text, TableSize> sEvtAction{};
    std::array<Core::Text, TableSize> sStatusAction{};
    std::int32_t lCurrentLocation = 0;
    std::int32_t lConveyable = 0;
    Core::Text sAdventureFile;
    Core::Text sConnect;

    // ---- The state of play ----
    std::array<Core::Text, HistorySize> sHistory{};
    std::int16_t iHistoryPos = 0;
    bool bWrapText = false;
    bool bGameOver = false;
    bool bQuitting = false;
    bool bActionReplied = false;
    std::int16_t iAnyEntryDone = 0;
    std::int16_t iParsePos = 0;
    Core::Text sObjectsHere;
    bool bDebugWindow = false;

    // ---- World state and loader (Loader.cpp) ----
    void LoadScrivoGame(const Core::Text& sFilename);
    // The loading itself: opens the file, applies its settings and reads every table, without
    // describing the start location. False when the load stopped early.
    bool loadAdventure(const Core::Text& sFilename);
    void PopulateStatusArray();
    void PopulateEventArray();
    void PopulateLocations();
    void PopulateWords();
    void PopulateMessages();
    void PopulateSysMsg();
    void PopulateObjects();
    // How many rows each loading procedure of the last load fetched from its query.
    const std::unordered_map<Core::Text, std::int64_t>& rowsFetched() const { return m_rowsFetched; }

    // ---- Story window (StoryText.cpp) ----
    void Form_Load();
    void WriteText(const Core::Text& sMessage);
    void CloseDown();
    void GetNextInput();
    void ShowUserPrompt();
    static Core::Text UnWrapText(const Core::Text& sText);
    void ClearScreen();
    static Core::Text StripCarriageReturns(Core::Text& sMsg, bool AddCRLF);
    Core::Text GetSysMsg(int iId);
    void mnuLoadScrivo_Click();
    // What "Load Tale&weave Adventure" does once a file is chosen: stores the path, starts
    // afresh and loads it.
    void openAdventure(const Core::Text& sFilename);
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
    Core::Text sTurnInput;
    // Lets pending window messages run; ends the session (SessionEnded) when the window has
    // been closed meanwhile. Inline: the interpreter calls it before every step.
    void letMessagesRun()
    {
        if (m_host.closedAfterMessages())
            throw SessionEnded{};
    }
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
    void ProcessRequest(Core::Text sResponse);
    bool ProcessStatusTable();
    // The lines (lower case, as the line's known words leave them) that the turn answers
    // itself, before the event table sees them: redescribe and inventory.
    static bool isRedescribe(const Core::Text& sLower);
    static bool isInventory(const Core::Text& sLower);

    // ---- Command words and vocabulary (Vocabulary.cpp) ----
    std::int32_t FindWordInArray(const Core::Text& sWordToFind) const;
    std::int32_t GetOtherWords(const Core::Text& sWord) const;
    Core::Text FindWordIDInArray(std::int32_t sWordID, int& iStart) const;
    static Core::Text GetFirstWord(const Core::Text& sText);
    Core::Text FindVocabWordsInResponse(const Core::Text& sResponse);
    bool WordinVocab(const Core::Text& sWords) const;

    // ---- Movement (Movement.cpp) ----
    bool CheckifInputIsMovement(const Core::Text& sResponse);
    bool MoveToLocationExit(const Core::Text& sResponse);
    bool MoveToLocation(std::int32_t lLocation, bool bDescribe);

    // ---- Descriptions and messages (Descriptions.cpp) ----
    bool ReDrawLocation(std::int32_t lLocation);
    void ShowObjectsForCurrentLocation();
    Core::Text GetMessage(std::int32_t lMessage);

    // ---- Action text interpreter (Interpreter.cpp) ----
    bool ProcessEvent(Core::Text& sResponse, std::int16_t iTypeOfRequest);
    Core::Text ParseCommand(const Core::Text& sAction, std::int16_t iWhichWord);
    static bool IsActionSingular(const Core::Text& sAction);
    // The same for a word read in place.
    static bool isSingularWord(Core::TextView sAction);
    // The action text of the entry found (valid until the table changes), or an empty text.
    const Core::Text& FindEvent(std::int16_t iWord1, std::int16_t iWord2, int& iPos) const;

    // ---- Conditions (Conditions.cpp; no value: the test gave no result, which counts as false) ----
    bool EvaluateLocation(std::int32_t lLocation) const;
    bool EvaluateLocationGreaterThan(std::int32_t lLocation) const;
    bool EvaluateLocationLessThan(std::int32_t lLocation) const;
    std::optional<bool> EvaluateObjectAtLocation(std::int32_t lObject);
    std::optional<bool> EvaluateObjectCarried(std::int32_t lObject);
    std::optional<bool> EvaluateObjectWorn(std::int32_t lObject);
    std::optional<bool> EvaluateObjectNotWorn(std::int32_t lObject);
    std::optional<bool> IsObjectAt(const Core::Text& sObject);
    std::optional<bool> IsObjectNotAt(const Core::Text& sObject);
    // The forms of a pair or number read ahead (an action text's step): the same results and
    // the same errors, under the same procedure names.
    std::optional<bool> IsObjectAt(const Numbers::Pair& pObject);
    std::optional<bool> IsObjectNotAt(const Numbers::Pair& pObject);
    std::optional<bool> Zero(std::int16_t iFlag);
    std::optional<bool> NotZero(std::int16_t iFlag);
    std::optional<bool> IsFlagEqual(const Core::Text& sWhichFlag);
    std::optional<bool> IsFlagGreater(const Core::Text& sWhichFlag);
    std::optional<bool> IsFlagLess(const Core::Text& sWhichFlag);
    std::optional<bool> IsFlagEqual(const Numbers::Pair& pWhichFlag);
    std::optional<bool> IsFlagGreater(const Numbers::Pair& pWhichFlag);
    std::optional<bool> IsFlagLess(const Numbers::Pair& pWhichFlag);
    // The same conditions' bodies without their handlers: error 6 or 9 is thrown, not shown.
    // Each fails before it changes anything, so that its step can run again under the handler.
    bool objectHere(std::int32_t lObject) const;
    bool objectCarried(std::int32_t lObject) const;
    bool objectWorn(std::int32_t lObject) const;
    bool objectNotWorn(std::int32_t lObject) const;
    bool objectAt(const Numbers::Pair& pObject) const;
    bool objectNotAt(const Numbers::Pair& pObject) const;
    bool flagZero(std::int16_t iFlag) const;
    bool flagNotZero(std::int16_t iFlag) const;
    bool flagEqual(const Numbers::Pair& pWhichFlag) const;
    bool flagGreater(const Numbers::Pair& pWhichFlag) const;
    bool flagLess(const Numbers::Pair& pWhichFlag) const;
    bool Chance(std::int16_t iPerc);
    // Object 0, the source of light, is here, carried or worn.
    bool lightPresent() { return EvaluateObjectAtLocation(0).value_or(false); }

    // ---- Object actions (ObjectActions.cpp) ----
    std::optional<bool> DestroyObject(std::int32_t lObject);
    std::optional<bool> CreateObject(std::int32_t lObject);
    std::optional<bool> GetObject(std::int32_t lObject);
    std::optional<bool> DropObject(std::int32_t lObject);
    std::optional<bool> WearObject(std::int32_t lObject);
    std::optional<bool> RemoveObject(std::int32_t lObject);
    std::optional<bool> AutoGet(const Core::Text& sObject, std::int16_t WordID1, std::int16_t WordID2);
    std::optional<bool> AutoDrop(const Core::Text& sObject, std::int16_t WordID1, std::int16_t WordID2);
    void DropAll();
    void TakeAll();
    std::optional<bool> SwapObjects(const Core::Text& sObjectsToSwap);
    std::optional<bool> PlaceObject(const Core::Text& sObjectToPlaceWhere);
    std::optional<bool> SwapObjects(const Numbers::Pair& pObjectsToSwap);
    std::optional<bool> PlaceObject(const Numbers::Pair& pObjectToPlaceWhere);
    bool CanUserCarryObject(std::int32_t lObject) const;
    std::int32_t FindObjectsByName(const Core::Text& oName) const;
    std::int32_t GetObjectWordID(std::int16_t WordID) const;

    // ---- Inventory and listings (Listings.cpp) ----
    void DisplayInventory();
    Core::Text FindObjectsCarried();
    Core::Text FindObjectsInLocation(std::int32_t lLocation) const;

    // ---- Flag actions (Flags.cpp) ----
    std::optional<bool> SetFlag(const Core::Text& sWhichFlag);
    std::optional<bool> MinusFlag(const Core::Text& sWhichFlag);
    std::optional<bool> PlusFlag(const Core::Text& sWhichFlag);
    std::optional<bool> ClearFlag(const Core::Text& sWhichFlag);
    std::optional<bool> SetFlag255(const Core::Text& sWhichFlag);
    std::optional<bool> SetFlag(const Numbers::Pair& pWhichFlag);
    std::optional<bool> MinusFlag(const Numbers::Pair& pWhichFlag);
    std::optional<bool> PlusFlag(const Numbers::Pair& pWhichFlag);
    std::optional<bool> ClearFlag(const Numbers::Whole& wWhichFlag);
    std::optional<bool> SetFlag255(const Numbers::Whole& wWhichFlag);
    // Their bodies without their handlers, as the conditions' above.
    bool setFlagTo(const Numbers::Pair& pWhichFlag);
    bool takeFromFlag(const Numbers::Pair& pWhichFlag);
    bool addToFlag(const Numbers::Pair& pWhichFlag);
    bool clearFlag(const Numbers::Whole& wWhichFlag);
    bool setFlagTo255(const Numbers::Whole& wWhichFlag);
    void SetFlagValue(std::int16_t iFlag, std::int32_t lValue, const Core::Text& sOper);

    // ---- Score, turns, screen and timing (Timing.cpp) ----
    bool QuitGame();
    void EndGame();
    void pressAnyKey();
    bool ShowTurns();
    bool ShowScore();
    bool AdvPause(std::int16_t iDelay, bool bDisable);
    bool wBeep(const Core::Text& sPitch);
    std::optional<bool> Border(const Core::Text& sColour);
    std::optional<bool> Ink(const Core::Text& sColour);
    std::optional<bool> Paper(const Core::Text& sColour);

    // ---- Saved games (SavedGames.cpp) ----
    void SaveGame();
    void LoadGame();
    void RestoreSavedFlags(Core::Text& sFlagstr);
    void mnuSaveGame_Click() { SaveGame(); }
    void mnuLoad_Click() { LoadGame(); }
    // The saved flags text of the present flags.
    Core::Text savedFlagsText() const;
    // The adventure file could not be written and is played read-only (its saved games are
    // kept elsewhere, as the store knows).
    bool playingReadOnly() const { return m_readOnlyFile; }
    // What a restore would refuse in the saved game, or an object this adventure does not
    // have: the first fault's text, or none when every value is sound for this adventure.
    std::optional<Core::Text> savedGameFault(const Core::SavedGame& record);

    // ---- Debugging aids (Debug.cpp) ----
    Core::Text debugReport() const;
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

    // ---- Watching play ----
    // Told of what play does beyond the state it leaves: each message printed and each entry
    // that ran to its end (or to a step that ends the table). A tool that explores the
    // adventure watches; play itself has none, and pays one test for it.
    class PlayWatcher {
    public:
        virtual ~PlayWatcher() = default;
        virtual void messagePrinted(std::int32_t message) = 0;
        virtual void entryRan(bool statusTable, int index) = 0;
    };
    void setWatcher(PlayWatcher* watcher) { m_watcher = watcher; }
    PlayWatcher* watcher() const { return m_watcher; }

private:
    // Empties the adventure's content, so that nothing of an earlier adventure plays on.
    void clearContent();
    // Error 9 outside 0 to 255.
    void checkObject(std::int32_t lObject) const
    {
        if (lObject < 0 || lObject > 255)
            outOfRange();
    }
    // Error 9 outside 0 to 1024.
    void checkFlag(std::int32_t iFlag) const
    {
        if (iFlag < 0 || iFlag >= FlagCount)
            outOfRange();
    }
    // Error 9, thrown out of line so that a check that passes costs only its test.
    [[noreturn]] static void outOfRange();
    // A leaf procedure: one step, `body`, under the procedure's handler; no value when it
    // failed. The step calls no other procedure and changes nothing before it can fail.
    template <typename F, std::size_t N>
    std::optional<bool> leaf(const char16_t (&procedure)[N], F&& body);
    void appendStory(const Core::Text& text);
    void setStory(const Core::Text& text);
    // The end of a turn (StoryText.cpp): the story ends in exactly one line break (none when
    // it is empty).
    void tidyStoryEnd();
    // The phases of LoadGame (SavedGames.cpp): the chooser's answer (no value: nothing to
    // restore), the saved position read and checked whole (false: refused, the play
    // untouched), then applied.
    struct SavedPosition;
    std::optional<Core::Text> chooseSavedGame();
    bool readSavedGame(const Core::Text& name, SavedPosition& saved);
    // Checks a saved game's values as a restore does (SavedGames.cpp). `step(work)` runs each
    // check and answers how it ended: the restore asks in the error box, the import refuses
    // at the first fault.
    template <typename Step, typename FlagSteps>
    bool checkSavedGame(const Core::SavedGame& record, SavedPosition& saved, Step&& step,
                        FlagSteps& flagSteps);
    void applySavedGame(const SavedPosition& saved, const Core::Text& name);

    Core::StoryHost& m_host;
    EngineSettings m_settings;
    // What the loader reads the adventure's tables through, and the saved games.
    std::unique_ptr<Core::AdventureStore> m_store;
    Core::Text m_storePath; // the file m_store was opened from
    bool m_readOnlyFile = false;
    Core::Text m_story;
    int m_turnDepth = 0;
    bool m_sessionEnded = false;
    bool m_commandEcho = true;
    std::unordered_map<Core::Text, std::int64_t> m_rowsFetched;
    // The interpreter's read programs of this engine's tables (Interpreter.cpp).
    struct ProgramCache;
    std::shared_ptr<ProgramCache> m_programs;
    // Undo Turn (Undo.cpp).
    SessionText m_session;
    TurnHistory m_history;
    PlayWatcher* m_watcher = nullptr;
};

#include "Core/StoryEngine_impl.h"
