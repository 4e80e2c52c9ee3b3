#include "ui/spin_edit.h"

#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace ui {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    // Without keyboard tracking the base class leaves the text alone while typing;
    // the value lives in the text only, never in the base class's own value slot.
    setKeyboardTracking(false);
    setAccelerated(false);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        update();  // the arrows' enabled state follows the value
        emit changed();
    });
    lineEdit()->installEventFilter(this);
}

int SpinEdit::value() const {
    bool ok = false;
    const int v = lineEdit()->text().toInt(&ok, 10);
    return ok ? v : min_;
}

int SpinEdit::bounded(int v) const noexcept {
    return hasRange() ? std::clamp(v, min_, std::max(min_, max_)) : v;
}

void SpinEdit::setValue(int v) { lineEdit()->setText(QString::number(bounded(v))); }

void SpinEdit::setRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = maximum;
    update();
}

void SpinEdit::stepBy(int steps) {
    const long long next = static_cast<long long>(value()) + steps;
    const long long limited = std::clamp<long long>(next, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max());
    setValue(static_cast<int>(limited));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    if (!hasRange()) return StepUpEnabled | StepDownEnabled;
    const int v = value();
    StepEnabled e = StepNone;
    if (v < max_) e |= StepUpEnabled;
    if (v > min_) e |= StepDownEnabled;
    return e;
}

// Typing may leave any sign-and-digits text (also empty or out of range); the
// range is applied when the focus leaves, the length only to what is typed.
QValidator::State SpinEdit::validate(QString& input, int&) const {
    if (maxLength_ > 0 && input.size() > maxLength_) return QValidator::Invalid;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        const bool sign = i == 0 && (c == u'-' || c == u'+');
        if (!sign && !(c >= u'0' && c <= u'9')) return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    // Only a readable number outside the range is rewritten; an empty text stays
    // empty and keeps reading as the minimum.
    const int v = value();
    if (bounded(v) != v) setValue(v);
    QAbstractSpinBox::focusOutEvent(event);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    // The text part is a child widget that keeps its double clicks to itself; the
    // arrows' double clicks are steps, not a double click of the edit.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) emit doubleClicked();
    return QAbstractSpinBox::eventFilter(watched, event);
}

}  // namespace ui
