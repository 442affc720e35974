/*
 * Rejects an edit that would make the text longer than the box can show. The capacity is worked
 * out anew at each validation, so a changed size or font counts from the next edit on.
 */
#include "login/fits_width_validator.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

fits_width_validator::fits_width_validator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}

int fits_width_validator::capacity() const
{
    QStyleOptionFrame option;
    option.initFrom(edit_);
    option.rect = edit_->rect();
    option.lineWidth = edit_->hasFrame() ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit_) : 0;
    QRect contents = edit_->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit_);
    const QMargins margins = edit_->textMargins();
    // QLineEdit keeps a small margin of its own on either side of the text.
    const int width = contents.width() - margins.left() - margins.right() - 4;
    const QChar mask(edit_->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit_));
    const int one = QFontMetrics(edit_->font()).horizontalAdvance(mask);
    // With 100 pixels left for text and a mask character 8 wide, 12 fit; a zero advance gives 0
    // instead of a division by zero.
    return one > 0 ? std::max(0, width / one) : 0;
}

QValidator::State fits_width_validator::validate(QString& input, int&) const
{
    return input.size() <= capacity() ? Acceptable : Invalid;
}
