/*
 * Gives planner dialogs a caption setter and one shared layout: the content on top, then a row of
 * buttons pushed to the right by a leading stretch.
 */
#include "common/TPlannerDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/app/QtText.h"

void TPlannerDialog::Caption(const vok::STRING& caption) { setWindowTitle(toQString(caption)); }

void TPlannerDialog::arrange(QLayout* content, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addLayout(row);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}
