#pragma once
// A whole-number edit with up/down arrows whose value is its text. Unlike QSpinBox
// it lets an out-of-range number stand while the user types (it is brought into the
// range only when the keyboard focus leaves), treats an unreadable text as the
// minimum, and reports every change of its text, also one made by the program.

#include <QAbstractSpinBox>

namespace ui {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The text read as a decimal number; the minimum when it is empty or unreadable.
    // Not brought into the range: a number being typed reads as it stands.
    int value() const;
    // Shows `v`, brought into the range first (unless the edit has none).
    void setValue(int v);

    int minimum() const noexcept { return min_; }
    int maximum() const noexcept { return max_; }
    // Equal bounds mean "no range": every number is accepted as it is.
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum) { setRange(minimum, max_); }
    void setMaximum(int maximum) { setRange(min_, maximum); }
    bool hasRange() const noexcept { return min_ != max_; }

    // Longest text the user may type; 0 means no limit. The program's own
    // setValue is not limited (the range may hold longer numbers, e.g. -1000).
    int maxLength() const noexcept { return maxLength_; }
    void setMaxLength(int characters) { maxLength_ = characters; }

    // `v` brought into the range, or `v` itself when there is none.
    int bounded(int v) const noexcept;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    // The text changed, whoever changed it.
    void changed();
    void doubleClicked();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int min_ = 0;
    int max_ = 0;
    int maxLength_ = 0;
};

}  // namespace ui
