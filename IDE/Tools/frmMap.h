#pragma once
// The map view: one small numbered square per location, neighbouring squares joined by short
// lines. Places are kept in twips, as the map's geometry is reckoned; the labels are placed
// and the lines painted from them. Squares and lines are held by number in maps, since the
// numbers come from the adventure file and may be sparse.

#include "Platform/Database/Connection.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// One square of `pic`: its top-left corner in twips, what it shows, and its label.
struct MapSquare {
    qint64 left = 0;
    qint64 top = 0;
    bool visible = false;
    QString caption;
    QLabel* label = nullptr;
};

// One line of `ns` or `ew`: its end points in twips.
struct MapLine {
    qint64 x1 = 0;
    qint64 y1 = 0;
    qint64 x2 = 0;
    qint64 y2 = 0;
    bool visible = false;
};

class frmMap final : public QWidget {
public:
    // Direction codes of twDrawMapLocation; any other code places nothing.
    enum : qint16 { North = 1, South = 2, East = 3, West = 4 };
    static constexpr qint64 kSquareSize = 495;
    static constexpr qint64 kStep = 700;

    explicit frmMap(QWidget* parent = nullptr);

    // Places square twLocation next to square twFrom in the given direction, with its line,
    // then shows and captions it. The square twLocation must exist; a missing anchor is made.
    void twDrawMapLocation(qint16 twFrom, qint16 twDirection, qint16 twLocation);
    // Places every location's first exit, in ascending loc_id. Stops quietly on any failure.
    void DrawMap(ConnectionPtr& cn);
    void Command1_Click();
    // Creates square `index` as a hidden copy of element 0, at its place, captioned "0";
    // an existing square is left as it is. The callers of twDrawMapLocation do this first.
    void loadSquare(qint16 index);

    // The squares and lines as they stand, by number.
    const QMap<qint16, MapSquare>& pic() const { return m_pic; }
    const QMap<qint16, MapLine>& ns() const { return m_ns; }
    const QMap<qint16, MapLine>& ew() const { return m_ew; }

    QPushButton* Command1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static qint16 GetExitLocation(const QString& exit);
    static qint16 GetExitDirection(const QString& exit);

    // Creating a line that exists already leaves it as it is.
    static void loadLine(QMap<qint16, MapLine>& lines, qint16 index);
    QLabel* makeLabel();
    // Brings a square's label in line with its twips.
    void showSquare(const MapSquare& square);

    QMap<qint16, MapSquare> m_pic;
    QMap<qint16, MapLine> m_ns;
    QMap<qint16, MapLine> m_ew;
};
