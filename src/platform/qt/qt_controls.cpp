#include "platform/qt/qt_controls.h"

#include "core/format.h"

#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace robotenv {

namespace {

QByteArray ToByteArray(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The length of the incomplete UTF-8 sequence at the end of `raw`, or 0: a
// line cut short in the middle of a character.
qsizetype CutCharacterAtEnd(const QByteArray& raw) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(raw[i]); };
    qsizetype i = raw.size();
    qsizetype continuations = 0;
    while (i > 0 && continuations < 3 && (byte(i - 1) & 0xc0) == 0x80) {
        --i;
        ++continuations;
    }
    if (i == 0)
        return 0;
    const unsigned char lead = byte(i - 1);
    const qsizetype length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    return length > continuations + 1 ? continuations + 1 : 0;
}

// The length of the well-formed UTF-8 sequence at `i`, or 0 for a byte that
// begins none: no overlong forms, surrogates or code points past U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    std::size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xc0) != 0x80)
            return 0;
    return length;
}

} // namespace

QString ToDisplay(std::string_view bytes) {
    // A text cut short inside its last character shows the characters before
    // it.
    const QByteArray raw = ToByteArray(bytes);
    const std::size_t end = bytes.size() - static_cast<std::size_t>(CutCharacterAtEnd(raw));
    // Valid UTF-8 shows as such; a byte that is not shows alone as Latin-1,
    // so a stray byte spoils none of its neighbours.
    QString text;
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < end) {
        const std::size_t length = Utf8SequenceAt(bytes.substr(0, end), i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(i - run));
        text += QChar(static_cast<unsigned char>(bytes[i]));
        run = ++i;
    }
    text += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(end - run));
    return text;
}

QString IsolateDirections(const QString& line) {
    const auto rightToLeft = [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    };
    if (std::none_of(line.begin(), line.end(), rightToLeft))
        return line;
    // Each word that holds right-to-left letters is isolated, so that the
    // fields around it keep their order; the line itself reads left to right.
    QString isolated(QChar(0x200E));
    qsizetype start = 0;
    while (start <= line.size()) {
        qsizetype blank = line.indexOf(' ', start);
        if (blank < 0)
            blank = line.size();
        const QStringView word = QStringView(line).sliced(start, blank - start);
        if (std::any_of(word.begin(), word.end(), rightToLeft))
            isolated += QChar(0x2068) + word.toString() + QChar(0x2069);
        else
            isolated += word;
        if (blank < line.size())
            isolated += ' ';
        start = blank + 1;
    }
    return isolated;
}

std::string EditLineBytes(const QLineEdit& edit, int bound) {
    if (bound <= 0)
        return {};
    const QByteArray utf8 = edit.text().toUtf8();
    return Cut(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
               static_cast<std::size_t>(bound - 1));
}

ExtentListWidget::ExtentListWidget(NewLines newLines, QWidget* parent)
    : QListWidget(parent), newLines_(newLines) {
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    // A line wider than the view is scrolled to, never shortened with "...".
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the user's own scrolling decides whether the view follows: the
    // view's moves as lines come and go, and as it is resized, do not.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!quiet_)
            following_ = newLines_ == NewLines::Followed && value >= verticalScrollBar()->maximum();
    });
    // A list that keeps its first lines in view follows no bottom.
    following_ = newLines_ == NewLines::Followed;
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (following_)
            scrollToBottomSoon();
    });
}

int ExtentListWidget::widthOf(const QString& text) const {
    // An item's text has the focus frame's margin and one pixel on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(text) + 2 * margin;
}

void ExtentListWidget::lineAdded(const QString& text) {
    const int width = widthOf(text);
    if (width > widest_) {
        widest_ = width;
        updateGeometries();
    }
}

void ExtentListWidget::lineRemoved(const QString& text) {
    if (widthOf(text) < widest_)
        return;
    widest_ = 0;
    for (int i = 0; i < count(); ++i)
        widest_ = std::max(widest_, widthOf(item(i)->text()));
    updateGeometries();
}

void ExtentListWidget::updateGeometries() {
    QListWidget::updateGeometries();
    const int room = std::max(0, widest_ - viewport()->width());
    // Shown or hidden by the lines and the width alone: the bar takes height,
    // not width, so showing it never changes what fits.
    setHorizontalScrollBarPolicy(room > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, room);
    // An arrow moves the view a few characters, not a page.
    bar->setSingleStep(3 * fontMetrics().averageCharWidth());
    bar->setPageStep(std::max(1, viewport()->width()));
}

void ExtentListWidget::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    if (following_)
        scrollToBottomSoon();
}

void ExtentListWidget::scrollQuietly(int value) {
    quiet_ = true;
    verticalScrollBar()->setValue(value);
    quiet_ = false;
}

void ExtentListWidget::scrollToBottomSoon() {
    if (bottomPending_)
        return;
    bottomPending_ = true;
    QTimer::singleShot(0, this, [this] {
        bottomPending_ = false;
        if (!following_)
            return;
        // The view's own scroll lays out the lines still pending first.
        quiet_ = true;
        scrollToBottom();
        quiet_ = false;
    });
}

void ExtentListWidget::appendLine(std::string_view line) {
    auto* item = new QListWidgetItem(IsolateDirections(ToDisplay(line)));
    addItem(item);
    lineAdded(item->text());
    if (newLines_ == NewLines::Followed && following_)
        scrollToBottomSoon();
}

void ExtentListWidget::clearLines() {
    clear();
    widest_ = 0;
    updateGeometries();
}

void ExtentListWidget::deleteLine(int index) {
    // The view scrolls a line at a time, so its position is the number of the
    // first line it shows. A line taken from above it moves the lines shown up
    // one: the view moves with them.
    QScrollBar* bar = verticalScrollBar();
    const bool above = !following_ && index < bar->value();
    QListWidgetItem* item = takeItem(index);
    const QString text = item != nullptr ? item->text() : QString();
    delete item;
    lineRemoved(text);
    if (above)
        scrollQuietly(bar->value() - 1);
}

} // namespace robotenv
