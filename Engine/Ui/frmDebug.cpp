/*
 * Builds the fixed-size tool window that stays on top and shows the flags report read-only. Its
 * Close button closes the window, and because of WA_DeleteOnClose that also deletes it.
 */
#include "Engine/Ui/frmDebug.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int TwipsPerPixel = 15;
}

frmDebug::frmDebug(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    // Closing unloads the window; the next turn builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption());
    setObjectName(QStringLiteral("frmDebug"));
    // 6285 by 3600 twips is 419 by 240 pixels.
    setFixedSize(6285 / TwipsPerPixel, 3600 / TwipsPerPixel);

    txtDebug = new QPlainTextEdit(this);
    txtDebug->setObjectName(QStringLiteral("txtDebug"));
    txtDebug->setReadOnly(true);
    txtDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(txtDebug, 1);
    column->addLayout(buttons);

    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmDebug::setReport(const QString& report)
{
    txtDebug->clear();
    QString shown = report;
    // The engine's CR LF pairs become single \n breaks before the text reaches the edit control.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtDebug->setPlainText(shown);
}
