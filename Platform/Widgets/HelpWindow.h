#pragma once
// The manual in a window of our own: its help collection (built from docs/manual, found with the
// program's data) shown through Qt Help, with its contents, its index of keywords and a search
// of its text. No web browser is needed. One window serves the whole program.

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QHelpEngine;
class QShortcut;

// Shows the pages of the collection, and any other address with the desktop's handler.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine& engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void follow(const QUrl& link);
    QHelpEngine& m_engine;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // The manual's page `page` ("index.html", "reference/actions.html#kw-at") in the program's
    // help window, made when first asked for (a window of `owner`'s main window, which it goes
    // with) and brought forward. Without the collection, or when it cannot be read, a box says so and
    // names the file; no window then.
    static HelpWindow* showPage(const QString& page, QWidget* owner);
    // The document of the manual's index entry `id` ("kw-carried"), else `page`.
    static HelpWindow* showIdentifier(const QString& id, const QString& page, QWidget* owner);
    // F1 anywhere in the window `window` opens the manual's page `page`: the one way a window
    // binds its page, whatever control has the focus.
    static QShortcut* bindPage(QWidget& window, const QString& page);
    // The window, when one has been made.
    static HelpWindow* instance();
    ~HelpWindow() override;

    // The address of a page of the manual.
    static QUrl pageUrl(const QString& page);

    QHelpEngine& engine() { return *m_engine; }
    HelpBrowser* browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HelpWindow(QHelpEngine* engine, QWidget* owner);
    static HelpWindow* make(QWidget* owner);
    void open(const QUrl& url);
    void present(const QUrl& url);

    QHelpEngine* m_engine;
    HelpBrowser* m_browser;
};
