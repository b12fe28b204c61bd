#pragma once
// The flags window of the authoring program: shows the debug report and stays above every
// other window. Its story window rebuilds it at the end of every turn.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class frmDebug : public QWidget {
    Q_OBJECT
public:
    explicit frmDebug(QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("Debug - Flags"); }

    // Replaces the shown report (CR LF line breaks, as the engine writes them).
    void setReport(const QString& report);

    QPlainTextEdit* txtDebug;
    QPushButton* cmdClose;
};
