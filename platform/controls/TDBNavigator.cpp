#include "platform/controls/TDBNavigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/app/QtText.h"
#include "platform/app/Seam.h"
#include "platform/app/TApplication.h"

namespace {

struct ButtonLook {
    const char* glyph;
    const char* hint;
};

constexpr ButtonLook looks[navigateButtonCount] = {
    {"|◀", "Erster Datensatz"},    {"◀", "Vorheriger Datensatz"}, {"▶", "Nächster Datensatz"},
    {"▶|", "Letzter Datensatz"},   {"+", "Datensatz einfügen"},   {"−", "Datensatz löschen"},
    {"▲", "Datensatz bearbeiten"}, {"✓", "Daten speichern"},      {"✗", "Bearbeitung abbrechen"},
    {"↻", "Daten aktualisieren"},
};

// Whether the button may act on the dataset in its present state.
bool allowed(TNavigateBtn button, TDataSet* ds) {
    if (!ds) return false;
    bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
    bool canModify = ds->CanModify();
    switch (button) {
        case nbFirst:
        case nbPrior:
            return !ds->Bof();
        case nbNext:
        case nbLast:
            return !ds->Eof();
        case nbInsert:
            return canModify;
        case nbDelete:
            return canModify && !ds->IsEmpty();
        // Editing an empty dataset would insert a row: that is the "+" button's job.
        case nbEdit:
            return canModify && !editing && !ds->IsEmpty();
        case nbPost:
        case nbCancel:
            return canModify && editing;
        case nbRefresh:
            return !editing;
    }
    return false;
}

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), link_([this](TDataEvent) { updateButtons(); }) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < navigateButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(looks[i].glyph));
        b->setToolTip(QString::fromUtf8(looks[i].hint));
        b->setFocusPolicy(Qt::NoFocus);
        auto which = static_cast<TNavigateBtn>(i);
        connect(b, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        layout->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    // The buttons keep together at the left, however wide the navigator is laid out.
    layout->addStretch();
    updateButtons();
}

void TDBNavigator::VisibleButtons(TButtonSet buttons) {
    visible_ = buttons;
    updateButtons();
}

bool TDBNavigator::buttonEnabled(TNavigateBtn button) const {
    return (visible_ & buttonBit(button)) && allowed(button, link_.activeDataSet());
}

void TDBNavigator::updateButtons() {
    for (int i = 0; i < navigateButtonCount; ++i) {
        auto b = static_cast<TNavigateBtn>(i);
        buttons_[static_cast<std::size_t>(i)]->setVisible(visible_ & buttonBit(b));
        buttons_[static_cast<std::size_t>(i)]->setEnabled(buttonEnabled(b));
    }
}

DataControl* TDBNavigator::focusedControl() const {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* control = dynamic_cast<DataControl*>(w))
            return control->controlSource() == DataSource() ? control : nullptr;
    return nullptr;
}

void TDBNavigator::giveNewRowTheCursor() {
    // In tab order, from the navigator on.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (auto* control = dynamic_cast<DataControl*>(w);
            control && control->controlSource() == DataSource() && w->window() == window() && control->takeTyping())
            return;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    if (!buttonEnabled(button)) return;
    if (button != nbCancel)
        if (DataControl* typing = focusedControl()) guarded([typing] { typing->handOver(); });
    if (!buttonEnabled(button)) return;
    TDataSet& ds = *link_.activeDataSet();
    guarded([&] {
        switch (button) {
            case nbFirst:
                return ds.First();
            case nbPrior:
                return ds.Prior();
            case nbNext:
                return ds.Next();
            case nbLast:
                return ds.Last();
            case nbInsert:
                return ds.Insert();
            case nbDelete:
                if (ConfirmDelete &&
                    seam().messageBox(ConfirmDeleteText, ConfirmDeleteCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                    return;
                return ds.Delete();
            case nbEdit:
                return ds.Edit();
            case nbPost:
                return ds.Post();
            case nbCancel:
                return ds.Cancel();
            case nbRefresh:
                return ds.Refresh();
        }
    });
    // Moving within the rows read so far sends no event when nothing changes (at an end).
    updateButtons();
    if (button == nbInsert && ds.State() == dsInsert) giveNewRowTheCursor();
}
