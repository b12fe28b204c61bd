#pragma once
// The verify window: a log that each run appends to, and a Close button. It stays open after
// a run so the log can be read; a run in progress is not entered again, and stops when the
// window is closed.

#include "IDE/ToolWindows.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class frmVerify final : public QWidget, public VerifyWindow {
public:
    explicit frmVerify(QWidget* parent = nullptr);
    QWidget* window() override { return this; }
    void VerifyAdventure(ConnectionPtr& cn, const QString& sDBname) override;

    QPlainTextEdit* txtLog = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_running = false;
    bool m_closed = false;
};
