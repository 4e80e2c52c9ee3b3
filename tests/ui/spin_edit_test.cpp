/*
 * Checks a number field built around an inner QLineEdit by typing into that line edit and reading
 * the number back through the outer widget. What is typed may leave the range until the focus
 * goes, whereas setValue and the steps bring the number into it at once. Equal lower and upper
 * bounds stand for no range at all. Unreadable text counts as the lower bound, and the change
 * signal follows the text whoever alters it.
 */
#include "ui/spin_edit.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace ui {

namespace {

QLineEdit* textOf(SpinEdit& edit) { return edit.findChild<QLineEdit*>(); }

// Sends the event straight to the widget, which handles it before the call returns; no shown
// window or real keyboard focus is needed.
void loseFocus(SpinEdit& edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
}

struct ReadCase {
    int min, max;
    const char* text;
    int value;
};

}  // namespace

TEST(SpinEdit, ValueIsTheTextAndUnreadableTextIsTheMinimum) {
    // Reading does not clamp: "50" in 2..32 stays 50. 99999999999 exceeds the largest int,
    // 2147483647, and so falls back to the minimum as "x" does.
    const ReadCase cases[] = {
        {2, 32, "12", 12},
        {2, 32, "", 2},
        {2, 32, "x", 2},
        {2, 32, "-", 2},
        {2, 32, "50", 50},  // out of range, still being typed
        {-1000, 10000, "-7", -7},
        {0, 0, "123456789", 123456789},
        {0, 0, "99999999999", 0},  // beyond 32 bits: unreadable
        {5, 5, "", 5},
    };
    for (const auto& c : cases) {
        SpinEdit edit;
        edit.setRange(c.min, c.max);
        textOf(edit)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.value(), c.value) << c.text << " in " << c.min << ".." << c.max;
    }
}

TEST(SpinEdit, SetValueBringsTheValueIntoTheRangeUnlessThereIsNone) {
    struct Case {
        int min, max, set;
        const char* shown;
    };
    // The rows with equal bounds, 0..0 and 3..3, show that the limit is off: 9 stays 9 instead of
    // becoming 3.
    const Case cases[] = {
        {2, 32, 40, "32"},
        {2, 32, 1, "2"},
        {2, 32, 10, "10"},
        {-1000, 10000, -5000, "-1000"},
        {-1000, 10000, 20000, "10000"},
        {0, 0, -7, "-7"},
        {0, 0, 2000000, "2000000"},
        {3, 3, 9, "9"},
    };
    for (const auto& c : cases) {
        SpinEdit edit;
        edit.setRange(c.min, c.max);
        edit.setValue(c.set);
        EXPECT_EQ(textOf(edit)->text(), QString::fromLatin1(c.shown)) << c.set;
    }
}

TEST(SpinEdit, TypedValueOutsideTheRangeStaysUntilTheFocusLeaves) {
    SpinEdit edit;
    edit.setRange(2, 32);
    textOf(edit)->clear();
    QTest::keyClicks(textOf(edit), "50");
    EXPECT_EQ(edit.value(), 50);
    // Leaving clamps the text to the nearer bound, 50 to 32 and, further down, 1 to 2.
    loseFocus(edit);
    EXPECT_EQ(textOf(edit)->text(), "32");

    textOf(edit)->clear();
    QTest::keyClicks(textOf(edit), "1");
    loseFocus(edit);
    EXPECT_EQ(textOf(edit)->text(), "2");

    // An empty text reads as the minimum and is left empty.
    textOf(edit)->clear();
    loseFocus(edit);
    EXPECT_EQ(textOf(edit)->text(), "");
    EXPECT_EQ(edit.value(), 2);
}

TEST(SpinEdit, MaxLengthLimitsTypingButNotTheProgram) {
    SpinEdit edit;
    edit.setRange(-1000, 10000);
    edit.setMaxLength(4);
    textOf(edit)->clear();
    // The first four keys fill the limit, so the last two zeros are dropped. setValue below may
    // still show the five characters of "-1000".
    QTest::keyClicks(textOf(edit), "-10000");
    EXPECT_EQ(textOf(edit)->text(), "-100");
    edit.setValue(-1000);
    EXPECT_EQ(textOf(edit)->text(), "-1000");
    EXPECT_EQ(edit.value(), -1000);
}

TEST(SpinEdit, TypingAcceptsOnlyASignAndDigits) {
    SpinEdit edit;
    textOf(edit)->clear();
    // The letter, the blank and the minus are dropped; a sign counts just at the front, and here
    // it comes after digits.
    QTest::keyClicks(textOf(edit), "1a2-3 4");
    EXPECT_EQ(textOf(edit)->text(), "1234");
}

TEST(SpinEdit, ArrowsStepByOneWithinTheRange) {
    SpinEdit edit;
    edit.setRange(2, 32);
    edit.setValue(31);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.value(), 32);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.value(), 32);
    edit.setValue(3);
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.value(), 2);

    SpinEdit free;  // no range: steps go anywhere
    free.setValue(0);
    free.stepBy(-1);
    EXPECT_EQ(free.value(), -1);
    // The largest int: a plain addition would overflow, so the step has to stop here even without
    // a range.
    free.setValue(2147483647);
    free.stepBy(1);
    EXPECT_EQ(free.value(), 2147483647);
}

TEST(SpinEdit, ChangedFiresWheneverTheTextChangesWhoeverChangesIt) {
    SpinEdit edit;
    edit.setRange(-1000, 10000);
    edit.setValue(5);
    // The spy is attached after the first setValue, so its count starts at 0.
    QSignalSpy spy(&edit, &SpinEdit::changed);

    edit.setValue(7);  // by the program
    EXPECT_EQ(spy.count(), 1);
    edit.setValue(7);  // same text: nothing changed
    EXPECT_EQ(spy.count(), 1);
    edit.stepBy(1);  // by an arrow
    EXPECT_EQ(spy.count(), 2);
    // With the old text selected, the first key replaces it in a single change; "1" and then "12"
    // take the count from 2 to 4.
    textOf(edit)->selectAll();
    QTest::keyClicks(textOf(edit), "12");  // typed: one change per key
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(edit.value(), 12);
    edit.setValue(99999);  // brought into range: a change to "10000"
    EXPECT_EQ(spy.count(), 5);
}

TEST(SpinEdit, DoubleClickOnTheTextIsReported) {
    SpinEdit edit;
    QSignalSpy spy(&edit, &SpinEdit::doubleClicked);
    // The click lands on the inner line edit, so the outer widget has to pass it on as its own
    // signal.
    QTest::mouseDClick(textOf(edit), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace ui
