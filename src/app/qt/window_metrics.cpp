#include "app/qt/window_metrics.h"

#include "commands/operator/events.h"
#include "session/roster.h"

#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace robotenv {

namespace {

// The column of the check box and the command list is 16 units wide, less
// this many pixels.
constexpr int kColumnUnits = 16;
constexpr int kColumnShortBy = 5;

int UnitFor(int pixels) {
    return (pixels + kColumnShortBy + kColumnUnits - 1) / kColumnUnits;
}

// The closed command list's width for its widest label: the label, the arrow
// and the frame, as the style draws them.
int CommandListWidth(const QComboBox& commands) {
    const QFontMetrics metrics = commands.fontMetrics();
    int widest = 0;
    for (const OperatorEvent& event : kOperatorEvents)
        widest =
            std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(
                                 event.label.data(), static_cast<qsizetype>(event.label.size()))));
    QStyleOptionComboBox option;
    option.initFrom(&commands);
    option.editable = false;
    option.frame = commands.hasFrame();
    const QSize contents(widest, metrics.height());
    return commands.style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &commands)
        .width();
}

// A user-list entry of the longest form. Names mix letters and digits, icon
// tags capitals and digits: cycling through them gives a text as wide as a
// typical one of its length.
QString LongestUserEntry() {
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString name;
    QString icon;
    for (std::size_t i = 0; i < kMaxUserName; ++i)
        name += alphabet[static_cast<qsizetype>((i * 7) % alphabet.size())];
    for (std::size_t i = 0; i < kMaxIcon; ++i)
        icon += alphabet[static_cast<qsizetype>(26 + (i * 5) % 36)];
    return name + " [" + icon + "]";
}

} // namespace

int LayoutUnit(const QCheckBox& check, const QComboBox& commands) {
    return std::max({check.fontMetrics().averageCharWidth(), UnitFor(check.sizeHint().width()),
                     UnitFor(CommandListWidth(commands))});
}

int UserListWidth(const QListWidget& list) {
    const QStyle* style = list.style();
    // An item's text has the focus frame's margin and one pixel on either side.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    return list.fontMetrics().horizontalAdvance(LongestUserEntry()) + 2 * textMargin +
           2 * list.frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
}

} // namespace robotenv
