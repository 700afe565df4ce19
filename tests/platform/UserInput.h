#pragma once
// What tests need to drive windows as a user does, with keys and clicks: a shown and active
// window, and the queued work Qt does after a key (an editor committing on Enter) let run.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWidget>

// Shows the window and makes it the active one, so that the focus and the keys go there.
inline void showForTyping(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window never became active";
}

// Lets the events queued so far run.
inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Presses a key where the focus is, as the keyboard does.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, key, modifiers);
    settle();
}

// Types the text where the focus is, key by key (the first key may open an editor that takes
// the focus), then presses Enter.
inline void typeAndEnter(const QString& text) {
    for (QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClicks(target, QString(c));
    }
    press(Qt::Key_Return);
}

// The text a cell of the view shows.
inline QString shownText(const QAbstractItemView& view, int row, int column) {
    return view.model()->index(row, column).data().toString();
}

// The first row whose cell in the column shows the text, -1 when none does.
inline int rowShowing(const QAbstractItemView& view, int column, const QString& text) {
    const QAbstractItemModel& model = *view.model();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, column).data().toString() == text) return row;
    return -1;
}

// Clicks a cell of the view, which makes it the current one.
inline void clickCell(QAbstractItemView& view, int row, int column) {
    ASSERT_GE(row, 0) << "no such row";
    const QRect cell = view.visualRect(view.model()->index(row, column));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    settle();
}
