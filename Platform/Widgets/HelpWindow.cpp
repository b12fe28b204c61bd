/*
 * Keeps a private, writable copy of the manual's help collection in the user's cache and builds
 * one program-wide help window around it. The copy is reused while a stamp of the installed
 * collection and its help file still matches; otherwise it is made afresh. The window sets
 * contents, index and search tabs beside a browser, which reads pages of the qthelp scheme from
 * the engine and passes every other address to the desktop through Shell. showPage, showIdentifier
 * and the F1 shortcut all go through make, which returns the existing window while one lives, and
 * then through present. The window owns the engine and deletes it when it goes.
 */
#include "Platform/Widgets/HelpWindow.h"

#include "Platform/DataFiles.h"
#include "Platform/Prompts.h"
#include "Platform/Shell.h"
#include "Platform/Widgets/EscapeCloses.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The manual is registered under this namespace. It is used both to find the help file in the
// installed collection and to build every page address.
const QString Namespace = QStringLiteral("org.example.taleweave.manual");
// The key under which the cached collection stores the stamp of what it was built from.
const QString SourceKey = QStringLiteral("taleweaveSource");

// A guarded pointer: it turns null when the window is deleted, so the next make builds a new
// window instead of returning a dangling one.
QPointer<HelpWindow> theWindow;

void tell(const QString& text)
{
    Prompts::msgBox(text, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Help"));
}

// Combines the absolute path and the modification time to the millisecond. A moved or rewritten
// file therefore gives a different stamp, and the cached copy is rebuilt.
QString stampOf(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('@') + info.lastModified().toString(Qt::ISODateWithMs);
}

// The collection the window reads is one of the user's own, in the cache, since the engine
// keeps its search index and its settings beside the collection and an installed one cannot be
// written. It registers the help file that the program's collection registers; one made for
// another manual, or another installation, is made afresh.
QHelpEngine* openCollection()
{
    const QString collection = DataFiles::find(QStringLiteral("taleweave.qhc"));
    const auto notFound = [](const QString& file) {
        tell(QStringLiteral("The help file was not found:\n%1").arg(QDir::toNativeSeparators(file)));
    };
    const auto cannotOpen = [&](const QString& why) {
        tell(QStringLiteral("The help could not be opened:\n%1\n%2").arg(QDir::toNativeSeparators(collection), why));
    };
    if (!QFileInfo(collection).isFile()) {
        notFound(collection);
        return nullptr;
    }
    QString helpFile;
    {
        // Opened read-only and scoped, so the installed collection is only read and is closed
        // before the cached copy is touched. Only the registered file name is taken from it.
        QHelpEngineCore source(collection);
        source.setReadOnly(true);
        if (!source.setupData()) {
            cannotOpen(source.error());
            return nullptr;
        }
        helpFile = source.documentationFileName(Namespace);
    }
    // documentationFileName gives an empty name when the namespace is not registered in the
    // collection.
    if (helpFile.isEmpty()) {
        cannotOpen(QStringLiteral("It holds no manual."));
        return nullptr;
    }
    if (!QFileInfo(helpFile).isFile()) {
        notFound(helpFile);
        return nullptr;
    }

    // Both files count. For example, replacing only the help file changes the part after the bar,
    // and the cache is made again.
    const QString stamp = stampOf(collection) + QLatin1Char('|') + stampOf(helpFile);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                           + QStringLiteral("/taleweave/help");
    const QString own = folder + QStringLiteral("/taleweave.qhc");
    const auto ownEngine = [&own] {
        auto* made = new QHelpEngine(own);
        made->setReadOnly(false); // Qt's default is read-only, which makes no file and no index
        made->setUsesFilterEngine(true);
        return made;
    };
    QHelpEngine* engine = ownEngine();
    // The checks short-circuit: setupData is only tried on an existing file, and the stored stamp
    // and the registered path are only compared once the copy opened. A path that differs means
    // the copy was made for another installation.
    if (QFileInfo(own).isFile() && engine->setupData() && engine->customValue(SourceKey).toString() == stamp
        && engine->documentationFileName(Namespace) == QFileInfo(helpFile).absoluteFilePath())
        return engine;
    delete engine;

    // The whole folder goes, index and settings included, so nothing from a copy made for another
    // manual remains.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        cannotOpen(QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder)));
        return nullptr;
    }
    engine = ownEngine();
    // The help file is registered by absolute path, so the comparison in the reuse check can match
    // on the next run.
    if (!engine->setupData() || !engine->registerDocumentation(QFileInfo(helpFile).absoluteFilePath())) {
        const QString why = engine->error();
        delete engine;
        cannotOpen(why);
        return nullptr;
    }
    // The stamp is written only after registration succeeded. A copy whose build failed part-way
    // holds no stamp and is rebuilt next time.
    engine->setCustomValue(SourceKey, stamp);
    return engine;
}

} // namespace

HelpBrowser::HelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("helpBrowser"));
    // Links are followed here: the manual's own pages in this browser, the rest outside.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Every resource a page names under qthelp, such as images and style sheets as well as pages,
    // comes from the engine.
    if (name.scheme() == QLatin1String("qthelp"))
        return m_engine.fileData(name);
    return QTextBrowser::loadResource(type, name);
}

void HelpBrowser::follow(const QUrl& link)
{
    // Resolved against the current page, so a relative link inside the manual keeps the qthelp
    // scheme and stays in this browser.
    const QUrl url = source().resolved(link);
    if (url.scheme() == QLatin1String("qthelp"))
        setSource(url);
    else
        Shell::host().openUrl(url);
}

HelpWindow::HelpWindow(QHelpEngine* engine, QWidget* owner) : QMainWindow(owner, Qt::Window), m_engine(engine)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Taleweave Help"));
    m_browser = new HelpBrowser(*engine, this);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("helpTabs"));
    QHelpContentWidget* contents = engine->contentWidget();
    tabs->addTab(contents, QStringLiteral("Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::open);
    // The contents model fills after the widget is made, so the top level is expanded only when it
    // signals that it is ready.
    connect(engine->contentModel(), &QHelpContentModel::contentsCreated, contents, [contents] { contents->expandToDepth(0); });

    auto* indexPage = new QWidget(tabs);
    auto* indexLayout = new QVBoxLayout(indexPage);
    auto* look = new QLineEdit(indexPage);
    look->setObjectName(QStringLiteral("txtIndex"));
    look->setPlaceholderText(QStringLiteral("Keyword"));
    QHelpIndexWidget* index = engine->indexWidget();
    indexLayout->addWidget(look);
    indexLayout->addWidget(index);
    tabs->addTab(indexPage, QStringLiteral("Index"));
    // The index narrows with each keystroke; Enter opens the highlighted entry.
    connect(look, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
    connect(look, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { open(link.url); });
    // A keyword with several documents opens the first one rather than asking which.
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        if (!links.isEmpty())
            open(links.first().url);
    });

    QHelpSearchEngine* search = engine->searchEngine();
    auto* searchPage = new QWidget(tabs);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget());
    tabs->addTab(searchPage, QStringLiteral("Search"));
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
            [search] { search->search(search->queryWidget()->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::open);
    // The index of the text is made once, in the background, and again when the manual changes;
    // a search waits for it.
    connect(search, &QHelpSearchEngine::indexingStarted, search->queryWidget(), [search] { search->queryWidget()->setEnabled(false); });
    connect(search, &QHelpSearchEngine::indexingFinished, search->queryWidget(), [search] { search->queryWidget()->setEnabled(true); });
    // Indexing runs in the background. The two connections above keep the query widget disabled
    // until it ends.
    search->scheduleIndexDocumentation();

    auto* split = new QSplitter(this);
    split->addWidget(tabs);
    split->addWidget(m_browser);
    // The browser takes any extra width; the tabs start at 260 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 640});
    setCentralWidget(split);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("helpToolBar"));
    bar->setMovable(false);
    QAction* back = bar->addAction(QStringLiteral("&Back"), m_browser, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    // The buttons start disabled and follow the browser's history signals from then on.
    back->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = bar->addAction(QStringLiteral("&Forward"), m_browser, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addAction(QStringLiteral("&Contents"), this, [this] { open(pageUrl(QStringLiteral("index.html"))); });

    resize(920, 680);
}

HelpWindow::~HelpWindow()
{
    // Before the engine's widgets, which stand in this window: a view outlives its model safely,
    // not the other way round.
    delete m_engine;
}

HelpWindow* HelpWindow::make(QWidget* owner)
{
    // Only one window exists at a time: a second request, from any owner, returns it unchanged.
    if (theWindow)
        return theWindow;
    QHelpEngine* engine = openCollection();
    if (!engine)
        return nullptr;
    // A window of the program's main window, not of an editor that asked and closes sooner.
    while (owner && owner->parentWidget())
        owner = owner->parentWidget();
    theWindow = new HelpWindow(engine, owner);
    return theWindow;
}

HelpWindow* HelpWindow::instance()
{
    return theWindow;
}

QUrl HelpWindow::pageUrl(const QString& page)
{
    return QUrl(QStringLiteral("qthelp://%1/manual/%2").arg(Namespace, page));
}

HelpWindow* HelpWindow::showPage(const QString& page, QWidget* owner)
{
    HelpWindow* window = make(owner);
    if (window)
        window->present(pageUrl(page));
    return window;
}

QShortcut* HelpWindow::bindPage(QWidget& window, const QString& page)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setObjectName(QStringLiteral("helpShortcut"));
    // The connection's context is the window, so it ends when the window is destroyed and the
    // captured reference is not used after that.
    QObject::connect(key, &QShortcut::activated, &window, [&window, page] { showPage(page, &window); });
    return key;
}

HelpWindow* HelpWindow::showIdentifier(const QString& id, const QString& page, QWidget* owner)
{
    HelpWindow* window = make(owner);
    if (!window)
        return nullptr;
    QUrl url = pageUrl(page);
    // An empty or unknown identifier leaves the page address in place; with several documents for
    // one identifier, the first is shown.
    if (!id.isEmpty()) {
        const QList<QHelpLink> links = window->m_engine->documentsForIdentifier(id);
        if (!links.isEmpty())
            url = links.first().url;
    }
    window->present(url);
    return window;
}

void HelpWindow::present(const QUrl& url)
{
    // The page is loaded before the window is shown, raised and activated, so a hidden or buried
    // window comes forward already on that page.
    open(url);
    show();
    raise();
    activateWindow();
}

void HelpWindow::open(const QUrl& url)
{
    m_browser->setSource(url);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys other than a plain Esc keep their usual handling, such as the toolbar's shortcuts.
    if (!EscapeCloses::closeOnEscape(*this, event))
        QMainWindow::keyPressEvent(event);
}
