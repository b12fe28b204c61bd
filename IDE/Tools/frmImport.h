#pragma once
// The importer's progress window: a borderless frame with a label and a progress bar that
// moves while the listing is written. One window per import.

#include "IDE/ToolWindows.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class frmImport final : public QWidget, public ImportWindow {
public:
    explicit frmImport(QWidget* parent = nullptr);
    QWidget* window() override { return this; }
    void Import(ConnectionPtr& cn, const QString& sFilename) override;

    QLabel* lblText = nullptr;
    QProgressBar* pbar = nullptr;
};
