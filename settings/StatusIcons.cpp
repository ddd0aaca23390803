// Small status pictures drawn in code: a disc in the state's colour with a sign in white.
#include "StatusIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

#include "CPubEntry.h"

namespace {

// Paints a 16x16 transparent pixmap: an antialiased disc in the fill colour with a rim of a darker
// shade of it, then a white sign drawn with round caps and joins.
QIcon Draw(QColor fill, int sign) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill.darker(140), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // `sign` takes the STATUS_ICON values; ICON_NONE and any other number fall to the dash.
    switch (sign) {
        case ICON_WAITING:  // a clock's hands
            painter.drawLine(QPointF(8, 8), QPointF(8, 4.5));
            painter.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
            break;
        case ICON_RUNNING_ONE_WAY:  // one arrow
            painter.drawLine(QPointF(4.5, 8), QPointF(11, 8));
            painter.drawLine(QPointF(8.5, 5.5), QPointF(11, 8));
            painter.drawLine(QPointF(8.5, 10.5), QPointF(11, 8));
            break;
        case ICON_RUNNING_BOTH:  // arrows both ways
            painter.drawLine(QPointF(4.5, 6), QPointF(11.5, 6));
            painter.drawLine(QPointF(9.5, 4), QPointF(11.5, 6));
            painter.drawLine(QPointF(4.5, 10), QPointF(11.5, 10));
            painter.drawLine(QPointF(6.5, 12), QPointF(4.5, 10));
            break;
        case ICON_DISABLED:  // a cross
            painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
            break;
        case ICON_STOPPED:  // a square
            // fillRect paints with the given colour and ignores the pen, so the square is solid
            // white.
            painter.fillRect(QRectF(5.5, 5.5, 5, 5), Qt::white);
            break;
        default:  // no row: a dash
            painter.drawLine(QPointF(5, 8), QPointF(11, 8));
            break;
    }
    return QIcon(picture);
}

}  // namespace

QIcon StatusIcon(int resource) {
    // A function-local static, so each picture is drawn once, on the first call; QPixmap needs a
    // running GUI application by then.
    static const std::map<int, QIcon> icons = {
        {ICON_NONE, Draw(QColor(150, 150, 150), ICON_NONE)},
        {ICON_STOPPED, Draw(QColor(120, 120, 120), ICON_STOPPED)},
        {ICON_WAITING, Draw(QColor(46, 139, 87), ICON_WAITING)},
        {ICON_RUNNING_ONE_WAY, Draw(QColor(30, 110, 210), ICON_RUNNING_ONE_WAY)},
        {ICON_RUNNING_BOTH, Draw(QColor(110, 60, 200), ICON_RUNNING_BOTH)},
        {ICON_DISABLED, Draw(QColor(200, 50, 50), ICON_DISABLED)},
    };
    const auto found = icons.find(resource);
    // An unknown number gives a default-constructed QIcon, which is null.
    return found != icons.end() ? found->second : QIcon();
}

// Maps a board status to an icon number. Running and removing history share the running icons,
// chosen by bothWays, and an unlisted status returns `current` so the icon stays as it was. For
// example, STATUS_RUNNING with bothWays false gives 164.
int StatusIconFor(int status, bool bothWays, int current) {
    switch (status) {
        case CPubEntry::STATUS_STOPPED:
            return ICON_NONE;
        case CPubEntry::STATUS_STOPPED_ELSEWHERE:
            return ICON_STOPPED;
        case CPubEntry::STATUS_WAITING:
            return ICON_WAITING;
        case CPubEntry::STATUS_RUNNING:
        case CPubEntry::STATUS_REMOVING_HISTORY:
            return bothWays ? ICON_RUNNING_BOTH : ICON_RUNNING_ONE_WAY;
        case CPubEntry::STATUS_DISABLED:
            return ICON_DISABLED;
        default:
            return current;
    }
}
