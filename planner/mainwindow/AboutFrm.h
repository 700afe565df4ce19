#pragma once
// The About box: the application title as it was when the box was made, and the program's
// version.
#include <QLabel>
#include <QPushButton>

#include "common/TPlannerDialog.h"

class TAboutBox : public TPlannerDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;

    void FormCreate();
};

// The program's version as four numbers, "1.0.0.303".
const char* programFileVersion();
