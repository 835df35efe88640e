#include "platform/qt/fit_width_validator.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace robotenv {

namespace {

// The line edit keeps this many pixels free on either side of its text, and
// one more for the cursor at the end.
constexpr int kSideMargin = 2;
constexpr int kCursor = 1;

} // namespace

int FitWidthValidator::room() const {
    QStyleOptionFrame option;
    option.initFrom(edit_);
    option.rect = edit_->rect();
    option.lineWidth = edit_->hasFrame() ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, edit_)
                                         : 0;
    QRect contents = edit_->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit_);
    QMargins margins = edit_->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kSideMargin - kCursor;
}

QValidator::State FitWidthValidator::validate(QString& input, int&) const {
    return edit_->fontMetrics().horizontalAdvance(input) <= room() ? Acceptable : Invalid;
}

} // namespace robotenv
