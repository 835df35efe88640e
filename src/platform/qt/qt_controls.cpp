#include "platform/qt/qt_controls.h"

#include "core/format.h"

#include <QScrollBar>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

namespace robotenv {

namespace {

// Where an item keeps the bytes it was given.
constexpr int kBytesRole = Qt::UserRole + 1;

std::string Bytes(const QVariant& value) {
    QByteArray b = value.toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QByteArray ToByteArray(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString ToDisplay(std::string_view bytes) {
    QByteArray raw = ToByteArray(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

void ExtentListWidget::setHorizontalExtent(int pixels) {
    extent_ = pixels;
    // The bar is shown or hidden by the extent alone. Left to the view, it
    // would come and go with the lines and the range set below, each change
    // resizing the viewport and asking for the range again, without end.
    setHorizontalScrollBarPolicy(pixels > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateGeometries();
}

void ExtentListWidget::updateGeometries() {
    QListWidget::updateGeometries();
    horizontalScrollBar()->setRange(0, std::max(0, extent_ - viewport()->width()));
}

void ExtentListWidget::scrollToBottomSoon() {
    if (bottomPending_)
        return;
    bottomPending_ = true;
    QTimer::singleShot(0, this, [this] {
        bottomPending_ = false;
        scrollToBottom();
    });
}

bool ExtentListWidget::atBottom() const {
    return bottomPending_ || verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void QtListBox::append(std::string_view line) {
    const bool following = list_->atBottom();
    auto* item = new QListWidgetItem(ToDisplay(line));
    item->setData(kBytesRole, ToByteArray(line));
    list_->addItem(item);
    if (following)
        list_->scrollToBottomSoon();
}

std::string QtListBox::lineAt(int index) const {
    QListWidgetItem* item = list_->item(index);
    return item != nullptr ? Bytes(item->data(kBytesRole)) : std::string();
}

void QtListBox::deleteAt(int index) {
    // The view scrolls a line at a time, so its position is the number of the
    // first line it shows. A line taken from above it moves the lines shown up
    // one: the view moves with them.
    QScrollBar* bar = list_->verticalScrollBar();
    const bool above = !list_->atBottom() && index < bar->value();
    delete list_->takeItem(index);
    if (above)
        bar->setValue(bar->value() - 1);
}

int QtComboBox::addString(std::string_view text) {
    // Sorted as the list's entries are compared, letter case ignored; an
    // equal entry goes after those already there.
    int index = 0;
    while (index < box_->count() && !LessNoCase(text, textAt(index)))
        ++index;
    box_->insertItem(index, ToDisplay(text));
    box_->setItemData(index, ToByteArray(text), kBytesRole);
    return index;
}

bool QtComboBox::setItemData(int index, int data) {
    if (index < 0 || index >= box_->count())
        return false;
    box_->setItemData(index, data, Qt::UserRole);
    return true;
}

int QtComboBox::itemData(int index) const {
    if (index < 0 || index >= box_->count())
        return -1;
    return box_->itemData(index, Qt::UserRole).toInt();
}

void QtComboBox::setCurSel(int index) {
    box_->setCurrentIndex(index >= 0 && index < box_->count() ? index : -1);
}

std::string QtComboBox::textAt(int index) const {
    if (index < 0 || index >= box_->count())
        return {};
    return Bytes(box_->itemData(index, kBytesRole));
}

QtStatusBar::QtStatusBar(QStatusBar* bar) : bar_(bar), running_(new QLabel(bar)) {
    running_->setObjectName("RunningScripts");
    bar->addPermanentWidget(running_);
    showRunningScripts(0);
}

void QtStatusBar::showRunningScripts(int count) {
    running_->setText(count == 0   ? QStringLiteral("No script running")
                      : count == 1 ? QStringLiteral("1 script running")
                                   : QStringLiteral("%1 scripts running").arg(count));
}

std::string QtEditLine::text(int bound) const {
    if (bound <= 0)
        return {};
    QByteArray utf8 = edit_->text().toUtf8();
    auto n = std::min<qsizetype>(utf8.size(), bound - 1);
    // A character is never cut in half.
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xc0) == 0x80)
        --n;
    return std::string(utf8.constData(), static_cast<std::size_t>(n));
}

} // namespace robotenv
