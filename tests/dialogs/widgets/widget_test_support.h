#pragma once
// Helpers of the dialog widget tests: finding widgets by id, pressing buttons the
// way a user does, settling deleted popups and saving pictures of dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>

namespace brellix::test {

template <typename T = QWidget>
T* child(const QWidget* parent, const char* id) {
    T* found = parent->findChild<T*>(id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

inline void press(QWidget* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void press(const QWidget* parent, const char* id) { press(child<QPushButton>(parent, id)); }

inline void type_into(const QWidget* parent, const char* id, const QString& text) {
    auto* line = child<QLineEdit>(parent, id);
    if (line != nullptr) line->setText(text);
}

inline void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The widget's picture as a test artefact.
inline void save_picture(QWidget* widget, const std::string& name) {
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    EXPECT_TRUE(widget->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/" + QString::fromStdString(name) + ".png"));
}

}  // namespace brellix::test
