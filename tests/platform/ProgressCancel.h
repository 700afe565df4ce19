#pragma once
// Presses "Abbrechen" of a progress window as soon as one exists: at the first look at the
// window events that the work running under it takes.
#include <QApplication>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <string>

class CancelAtFirstLook {
public:
    CancelAtFirstLook() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (!progress) continue;
                labelText = progress->labelText().toStdString();
                picture = progress->grab().toImage();
                progress->findChild<QPushButton*>()->click();
                timer_.stop();
            }
        });
        timer_.start();
    }
    // What the window said it was doing, and what it showed.
    std::string labelText;
    QImage picture;

private:
    QTimer timer_;
};
