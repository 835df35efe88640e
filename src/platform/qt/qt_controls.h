// Qt widgets as the window shows the logic's texts. The texts are bytes: they
// are shown as UTF-8 where they are, each byte that is not as Latin-1.
#pragma once

#include <QLineEdit>
#include <QListWidget>

#include <string>
#include <string_view>

namespace robotenv {

QString ToDisplay(std::string_view bytes);

// A line whose words may run right to left, shown with its fields in their
// order: the line reads left to right, each such word isolated.
QString IsolateDirections(const QString& line);

// The edit line's text as UTF-8, at most bound - 1 bytes, as a buffer of
// `bound` bytes would hold it; a character is never cut in half.
std::string EditLineBytes(const QLineEdit& edit, int bound);

// A list that scrolls a line at a time, and sideways as far as its widest
// line reaches: the horizontal scroll bar shows only when a line does not
// fit, and a line is never shortened. One that follows its lines stays at
// the bottom as lines come, as a terminal does, until the user scrolls up,
// whatever happens to its size meanwhile; back at the bottom, it follows again.
class ExtentListWidget : public QListWidget {
  public:
    // The event log follows its new lines; the user list keeps its first
    // lines (the bot's own) in view.
    enum class NewLines { Followed, Left };
    ExtentListWidget(NewLines newLines, QWidget* parent);

    void appendLine(std::string_view line);
    void deleteLine(int index);
    void clearLines();

    // Scrolls to the bottom once the lines added in this turn of the event
    // loop are laid out: a burst of lines costs one layout, not one each.
    void scrollToBottomSoon();
    // Whether the view is to stay at the bottom as lines come.
    bool following() const { return following_; }

  protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int widthOf(const QString& text) const;
    // The widest line has changed, or may have.
    void lineAdded(const QString& text);
    void lineRemoved(const QString& text);
    // Moves the vertical scroll bar without taking it for the user's scrolling.
    void scrollQuietly(int value);

    NewLines newLines_;
    int widest_ = 0;
    bool bottomPending_ = false;
    bool following_ = true;
    bool quiet_ = false;
};

} // namespace robotenv
