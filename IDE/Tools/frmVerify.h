#pragma once
// The verify window: a log that each run appends to, and a Close button; it can be resized,
// and keeps its size and place for the next time. It stays open after
// a run so the log can be read; a run in progress is not entered again, and stops when the
// window is closed. After the further checks comes the spelling of the adventure's texts.
// Double-clicking a finding's line, of the further checks or the spelling, asks for its
// record's editor.

#include "IDE/ToolWindows.h"

#include <QHash>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class WindowPlace;

class frmVerify final : public QWidget, public VerifyWindow {
public:
    explicit frmVerify(QWidget* parent = nullptr);
    QWidget* window() override { return this; }
    void VerifyAdventure(ConnectionPtr& cn, const QString& sDBname) override;

    QPlainTextEdit* txtLog = nullptr;
    QPushButton* cmdClose = nullptr;

    // The line of the log at the block given; false when it names no record.
    bool txtLog_DblClick(int block);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendText(const QString& text);
    void appendSpelling(const ConnectionPtr& cn);

    struct Named {
        QString table;
        qint64 rowid;
    };
    // The records that the log's finding lines name, by the line's block number.
    QHash<int, Named> m_named;
    WindowPlace* m_place = nullptr;
    bool m_running = false;
    bool m_closed = false;
};
