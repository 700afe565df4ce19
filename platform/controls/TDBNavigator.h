#pragma once
// A row of buttons that move through and edit a data source's dataset. Each button is enabled
// as the dataset's state allows; deleting asks first (through the seam). The buttons never take
// the focus: the control being typed in hands over its text before a button acts, and after
// "+" the first control of the data source that takes typing gets the cursor.
#include <QWidget>
#include <array>
#include <string>

#include "platform/controls/DataControl.h"
#include "platform/controls/DataLinkFn.h"

class QToolButton;

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
constexpr int navigateButtonCount = nbRefresh + 1;
using TButtonSet = unsigned;
constexpr TButtonSet buttonBit(TNavigateBtn b) { return 1u << b; }
constexpr TButtonSet allNavigateButtons = (1u << navigateButtonCount) - 1;
constexpr TButtonSet movementButtons = buttonBit(nbFirst) | buttonBit(nbPrior) | buttonBit(nbNext) | buttonBit(nbLast);

class TDBNavigator : public QWidget {
public:
    explicit TDBNavigator(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    // Which buttons are shown.
    TButtonSet VisibleButtons() const { return visible_; }
    void VisibleButtons(TButtonSet buttons);
    // Whether deleting asks first, and what.
    bool ConfirmDelete = true;
    std::string ConfirmDeleteText = "Datensatz löschen?";
    std::string ConfirmDeleteCaption = "Bestätigen";

    // Does what the button does; nothing when it is disabled or hidden.
    void BtnClick(TNavigateBtn button);
    bool buttonEnabled(TNavigateBtn button) const;
    QToolButton* button(TNavigateBtn b) const { return buttons_[b]; }

private:
    void updateButtons();
    // The data-aware control of this data source that has the focus, if any.
    DataControl* focusedControl() const;
    void giveNewRowTheCursor();
    DataLinkFn link_;
    TButtonSet visible_ = allNavigateButtons;
    std::array<QToolButton*, navigateButtonCount> buttons_{};
};
