/*
 * Builds the adventure settings form and keeps it in step with the Sys record: five plain line
 * boxes, two colour swatches, a password box, and editable font and language lists. EditRecord and
 * NewRecord fill both lists before handing over to the base, and fillFields and creating both end
 * in showLanguage, which reads the stored spelling language into m_language. checkFields validates
 * the numbers, the password and the language; writeColumns copies the plain columns, and
 * afterStore writes the password and, only when it differs from m_language, the language through
 * the connection. The swatches keep their values in m_colour, set only through setSwatch, and a
 * left click on one, caught by eventFilter, opens a colour dialog.
 */
#include "IDE/Editors/frmSystem.h"

#include "Authoring/Spelling.h"
#include "Common/Format/AdventurePassword.h"
#include "Common/ColourValue.h"
#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Core/Numbers.h"
#include "IDE/AdventureSpelling.h"
#include "IDE/EditorNumbers.h"
#include "IDE/Editors/FieldLabels.h"
#include "Platform/Prompts.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <limits>

namespace {

EditorFrame::Traits editorTraits()
{
    EditorFrame::Traits t;
    t.kind = 8;
    t.caption = QStringLiteral("Settings");
    t.banner = QStringLiteral("Adventure Settings");
    t.editCaption = QStringLiteral("Adventure Settings - ");
    t.newCaption = QStringLiteral("Adventure Settings");
    t.idColumn = QStringLiteral("sys_advname");
    t.dirtyEntries = 10;
    t.twips = QSize(7710, 4095);
    t.helpPage = QStringLiteral("editors.html#settings");
    return t;
}

// Indices past the five plain boxes: 5 and 6 are the colour swatches and 7 the password box in
// txtField, while 8 and 9 are used only as label indices for the two lists.
constexpr int BackSwatch = 5;
constexpr int ForeSwatch = 6;
constexpr int PasswordBox = 7;
constexpr int FontLabel = 8;
constexpr int LanguageLabel = 9;

} // namespace

// Both colours start at the window background value until a record's colour or a dialog choice
// replaces them.
frmSystem::frmSystem(EditorHost& host, QWidget* parent)
    : EditorFrame(editorTraits(), host, parent), m_colour{ColourValue::WindowBackground, ColourValue::WindowBackground}
{
    // Puts a right-aligned label at the index and binds it to the line box of the same index, so
    // the label's mnemonic focuses that box.
    const auto labelBefore = [this](int index, const QString& text, const QRect& twips) {
        QLabel* l = addLabel(index, text, twips);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(txtField.value(index));
    };

    addLineField(0, FieldLabels::label(u"Sys", u"sys_advname"), {1440, 690, 6180, 345});
    addLineField(1, FieldLabels::label(u"Sys", u"sys_writtenby"), {1440, 1080, 2340, 345});
    addLineField(2, QStringLiteral("Start Location:"), {1440, 1470, 780, 345});
    // Box 3 is made without a label; labelBefore adds it on the next line.
    addLineField(3, QString(), {4500, 1470, 780, 345});
    labelBefore(3, QStringLiteral("Max Objects Conveyable:"), {2340, 1470, 2100, 345});

    cmbFont = new QComboBox(this);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setEditable(true);
    // Typing a name and pressing Enter keeps it as the text; it never joins the list.
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    cmbFont->setGeometry(toPixels({1440, 1860, 2655, 345}));
    QLabel* fontLabel = addLabel(FontLabel, FieldLabels::label(u"Sys", u"sys_defaultfont"), {60, 1860, 1320, 345});
    fontLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fontLabel->setBuddy(cmbFont);

    addLineField(4, QStringLiteral("Font Size:"), {1440, 2250, 780, 345});
    cmbLanguage = new QComboBox(this);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    cmbLanguage->setEditable(true);
    cmbLanguage->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: a language of the list does not complete it.
    cmbLanguage->setCompleter(nullptr);
    cmbLanguage->setToolTip(QStringLiteral("The language the adventure's texts are spelt in"));
    cmbLanguage->setGeometry(toPixels({4500, 2250, 1560, 345}));
    labelBefore(LanguageLabel, QStringLiteral("Spelling language:"), {2340, 2250, 2100, 345});
    // There is no line box 9, so the buddy that labelBefore set is replaced with the language
    // list.
    lblField[LanguageLabel]->setBuddy(cmbLanguage);
    for (int index : {BackSwatch, ForeSwatch}) {
        // The back swatch sits at x 1440 and the fore swatch at 3120; eventFilter turns a
        // left-button release on either into txtField_Click.
        QLineEdit* swatch = addLineField(index, QString(), {index == BackSwatch ? 1440 : 3120, 2640, 420, 345});
        swatch->installEventFilter(this);
        swatch->setToolTip(QStringLiteral("Click to choose the colour"));
    }
    labelBefore(BackSwatch, FieldLabels::label(u"Sys", u"sys_backcolor"), {60, 2640, 1320, 345});
    labelBefore(ForeSwatch, FieldLabels::label(u"Sys", u"sys_forecolor"), {1920, 2640, 1140, 345});
    QLineEdit* password = addLineField(PasswordBox, QString(), {4620, 2640, 2340, 345});
    password->setEchoMode(QLineEdit::Password);
    password->setMaxLength(AdventurePassword::MaxLength);
    // A "*" for every character, not the style's bullet.
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    labelBefore(PasswordBox, QStringLiteral("Password:"), {3600, 2640, 960, 345});

    // Under the boxes: that the language chosen has no dictionary, so nothing will be marked.
    lblDictionary = new QLabel(this);
    lblDictionary->setObjectName(QStringLiteral("lblDictionary"));
    lblDictionary->setWordWrap(true);
    lblDictionary->setTextFormat(Qt::PlainText);
    lblDictionary->setGeometry(toPixels({120, 3030, 7470, 450}));
    lblDictionary->hide();
    // Every change of the list's edit text, whether typed or set in code, refreshes the dictionary
    // note.
    connect(cmbLanguage, &QComboBox::editTextChanged, this, &frmSystem::showDictionary);

    // The font list comes between the carry limit and the font size.
    setTabOrder(txtField[3], cmbFont);
    setTabOrder(cmbFont, txtField[4]);
    // The spelling language comes after the font size, level with it.
    setTabOrder(txtField[4], cmbLanguage);
    setTabOrder(cmbLanguage, txtField[BackSwatch]);
}

void frmSystem::EditRecord(ConnectionPtr& cn, Recordset& rs)
{
    // Both lists are filled before the base loads the record, so the setEditText calls in
    // fillFields and showLanguage find the items already there.
    LoadFonts();
    LoadLanguages();
    EditorFrame::EditRecord(cn, rs);
}

void frmSystem::NewRecord(ConnectionPtr& cn, Recordset& rs)
{
    LoadFonts();
    LoadLanguages();
    EditorFrame::NewRecord(cn, rs);
}

void frmSystem::LoadFonts()
{
    StepRunner::once(QStringLiteral("LoadFonts"), [&] {
        // The platform lists each family once; the text already in the box stays.
        const QString typed = cmbFont->currentText();
        cmbFont->addItems(QFontDatabase::families());
        // Adding items to an empty list makes the first one current and shows it; setting the
        // saved text back undoes that.
        cmbFont->setEditText(typed);
    });
}

void frmSystem::LoadLanguages()
{
    StepRunner::once(QStringLiteral("LoadLanguages"), [&] {
        const QString typed = cmbLanguage->currentText();
        cmbLanguage->addItems(Spelling::installedLanguages());
        // The saved text is restored for the same reason as in LoadFonts.
        cmbLanguage->setEditText(typed);
    });
}

void frmSystem::showLanguage()
{
    // m_language is cleared first so that, if the connection is closed and the step throws,
    // checkFields and afterStore compare against an empty language rather than the previous
    // record's.
    m_language.clear();
    if (!connection())
        throw VbError::objectClosed();
    m_language = Spelling::language(*connection());
    // A language without an installed dictionary is on the list too, as the file has it.
    if (cmbLanguage->findText(m_language) < 0)
        cmbLanguage->addItem(m_language);
    // The box shows the stored language even when it is not among the installed ones.
    cmbLanguage->setEditText(m_language);
    showDictionary();
}

void frmSystem::showDictionary()
{
    // Runs on every edit, so the note follows the name as typedLanguage resolves it, after its
    // case matching.
    const QString missing = AdventureSpelling::noDictionaryText(typedLanguage());
    lblDictionary->setText(missing);
    lblDictionary->setVisible(!missing.isEmpty());
}

QString frmSystem::typedLanguage() const
{
    // An installed language typed in another case is that language: its files are named so.
    const QString typed = trimBlanks(cmbLanguage->currentText());
    // MatchFixedString compares without regard to case: with "en_US" listed, typing " EN_us "
    // returns "en_US", while a name that is not on the list comes back trimmed, as typed.
    const int listed = cmbLanguage->findText(typed, Qt::MatchFixedString);
    return listed >= 0 ? cmbLanguage->itemText(listed) : typed;
}

qint32 frmSystem::colourValue(int Index) const
{
    // Index 6 reads slot 1; any other index, in practice 5, reads slot 0.
    return m_colour[Index == ForeSwatch ? 1 : 0];
}

void frmSystem::setSwatch(int Index, qint32 value)
{
    const QColor colour = ColourValue::toColour(value);
    // The value is kept as given, and the swatch's Base colour shows its QColor form.
    m_colour[Index == ForeSwatch ? 1 : 0] = value;
    QWidget* swatch = txtField[Index];
    QPalette p = swatch->palette();
    p.setColor(QPalette::Base, colour);
    swatch->setPalette(p);
}

void frmSystem::txtField_Click(int Index)
{
    // Only the two swatch boxes open the dialog; any other index returns at once.
    if (Index != BackSwatch && Index != ForeSwatch)
        return;
    const Prompts::OwnerScope boxes(this);
    StepRunner::once(QStringLiteral("txtField_Click"), [&] {
        // The dialog starts on the swatch's colour; a cancel leaves the swatch as it was.
        const auto chosen = Prompts::host().colour(ColourValue::toColour(colourValue(Index)), QString());
        // An empty result and an invalid colour both leave m_colour and the swatch unchanged.
        if (chosen && chosen->isValid())
            setSwatch(Index, ColourValue::ofColour(*chosen));
    });
}

bool frmSystem::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on a swatch opens the dialog and is consumed; every other event, and a
    // release on any other watched object, goes to the base filter.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int index : {BackSwatch, ForeSwatch}) {
            if (watched == txtField.value(index)) {
                txtField_Click(index);
                return true;
            }
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

void frmSystem::fillFields(StepRunner& steps)
{
    // Each step's result is ignored, so one bad column does not stop the later ones from loading.
    steps.run([&] { fillField(0, QStringLiteral("sys_advname")); });
    steps.run([&] { fillField(1, QStringLiteral("sys_writtenby")); });
    steps.run([&] { fillField(2, QStringLiteral("sys_startlocation")); });
    steps.run([&] { fillField(3, QStringLiteral("sys_objcarried")); });
    steps.run([&] { fillField(4, QStringLiteral("sys_fontsize")); });
    // Each colour column is stored as text and converted by ColourValue::ofText; a null column
    // leaves that swatch at its current colour.
    for (const auto& swatch : {std::pair{BackSwatch, "sys_backcolor"}, std::pair{ForeSwatch, "sys_forecolor"}}) {
        steps.run([&] {
            const QVariant v = rsRecord.value(QString::fromLatin1(swatch.second));
            if (!v.isNull())
                setSwatch(swatch.first, ColourValue::ofText(v.toString()));
        });
    }
    steps.run([&] {
        const QVariant v = rsRecord.value(QStringLiteral("sys_defaultfont"));
        if (!v.isNull())
            cmbFont->setEditText(v.toString());
    });
    // The language is read last, after the font and the colours.
    steps.run([&] { showLanguage(); });
}

void frmSystem::creating()
{
    showLanguage();
}

// Text that is not a number, not whole, or below 1 when aboveZero is set gets the whole-number
// message; a whole number outside the qint32 range gets the range message. So 2.5 fails as not
// whole, 0 fails only for the font size, and 3000000000 is out of range. On a failure the message
// names the box and focus moves to it.
bool frmSystem::checkNumber(int Index, const QString& name, bool aboveZero)
{
    const QString text = fieldText(Index);
    const double n = EditorNumbers::typedNumber(text);
    QString problem;
    if (!EditorNumbers::isNumber(text) || !EditorNumbers::isWhole(n) || (aboveZero && n < 1))
        problem = aboveZero ? QStringLiteral(" must be a whole number greater than zero")
                            : QStringLiteral(" must be a whole number");
    else if (n < double(std::numeric_limits<qint32>::min()) || n > double(std::numeric_limits<qint32>::max()))
        problem = QStringLiteral(" is out of range");
    if (problem.isEmpty())
        return true;
    Prompts::msgBox(name + problem, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Settings"));
    txtField[Index]->setFocus();
    return false;
}

bool frmSystem::checkFields()
{
    // The checks stop at the first failure, so only one message is shown.
    if (!checkNumber(2, QStringLiteral("Start Location"), false)
        || !checkNumber(3, QStringLiteral("Max Objects Conveyable"), false)
        || !checkNumber(4, QStringLiteral("Font Size"), true))
        return false;
    const QString password = fieldText(PasswordBox);
    if (!password.isEmpty() && trimBlanks(password).isEmpty()) {
        // The password prompt trims what is typed, so a password of blanks could never be given.
        Prompts::msgBox(QStringLiteral("The password cannot be made of blanks only"), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, QStringLiteral("Settings"));
        txtField[PasswordBox]->setFocus();
        return false;
    }
    const QString language = typedLanguage();
    // The language that was read is accepted even when it is not a valid name, so a stored value
    // that fails the check does not block saving the other settings.
    if (language != m_language && !Spelling::isLanguageName(language)) {
        Prompts::msgBox(QStringLiteral("The spelling language must be the name of a language as its dictionary is named, "
                                       "such as en_US or de_DE"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Settings"));
        cmbLanguage->setFocus();
        return false;
    }
    return true;
}

void frmSystem::writeColumns()
{
    // checkNumber accepts only whole numbers within qint32's range, and this parses the text the
    // same way through typedNumber.
    const auto number = [this](int index) { return Numbers::toLong(EditorNumbers::typedNumber(fieldText(index))); };
    rsRecord.setValue(QStringLiteral("sys_advname"), fieldText(0));
    rsRecord.setValue(QStringLiteral("sys_writtenby"), fieldText(1));
    rsRecord.setValue(QStringLiteral("sys_startlocation"), number(2));
    rsRecord.setValue(QStringLiteral("sys_objcarried"), number(3));
    rsRecord.setValue(QStringLiteral("sys_fontsize"), number(4));
    // Colours are written as the decimal text of their qint32 value, the form ofText reads back in
    // fillFields.
    rsRecord.setValue(QStringLiteral("sys_backcolor"), QString::number(colourValue(BackSwatch)));
    rsRecord.setValue(QStringLiteral("sys_forecolor"), QString::number(colourValue(ForeSwatch)));
    // The font is stored as typed, whether or not it is on the list.
    rsRecord.setValue(QStringLiteral("sys_defaultfont"), cmbFont->currentText());
}

bool frmSystem::afterStore(StepRunner& steps)
{
    // The prompt compares the typed password trimmed, so it is stored trimmed, and only in
    // its one-way form; an empty box keeps the stored password. The grid never reads the
    // column, so it is written on its own.
    const QString password = trimBlanks(fieldText(PasswordBox));
    if (!password.isEmpty()
        && steps.attempt([&] {
               if (!connection())
                   throw VbError::objectClosed();
               // The Sys row is found by using the record's bookmark as its rowid.
               connection()->Execute(QStringLiteral("UPDATE Sys SET sys_password = ? WHERE rowid = ?"),
                                     {AdventurePassword::storedForm(password), rsRecord.Bookmark()});
           }) != StepRunner::Outcome::Done)
        return false;
    // The spelling language is kept in a table of its own, written only when it changed.
    const QString language = typedLanguage();
    // An unchanged language writes nothing, so a file that never had one set keeps having none.
    if (language == m_language)
        return true;
    Result<Spelling::LanguageOutcome> set;
    if (steps.attempt([&] {
            if (!connection())
                throw VbError::objectClosed();
            set = Spelling::setLanguage(*connection(), language);
        })
        != StepRunner::Outcome::Done)
        return false;
    // The store ran but reported a failure: its reason is shown and afterStore returns false.
    if (!set.ok()) {
        Prompts::msgBox(set.reason, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Settings"));
        cmbLanguage->setFocus();
        return false;
    }
    // m_language changes only after a successful write, so a failed write is tried again on the
    // next save.
    m_language = language;
    // The spelling marks are told of the change through the connection once m_language holds the
    // new language.
    StepRunner::quietly("the language is stored; the editors' marks follow it when they are opened again",
                        [&] { AdventureSpelling::instance().languageChanged(connection()); });
    return true;
}
