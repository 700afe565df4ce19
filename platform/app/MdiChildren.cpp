/*
 * Keeps track of the forms shown as sub-windows of one QMdiArea. add() wraps each form in a Window
 * and records it in windows_. children() and windowOf() skip entries that are null, closed or
 * without a widget, and everything else is built on those two, so a window waiting for deletion is
 * never reported. The area's activation signal drives activated(), which swaps the active child's
 * menu into the bar given to MergeInto. The window menu given to WindowMenu is rebuilt from
 * children() each time it is about to show.
 */
#include "platform/app/MdiChildren.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace {
constexpr const char* tagProperty = "Tag";
constexpr const char* menuProperty = "orvChildMenu";
}  // namespace

// An unset property gives an invalid QVariant, whose toInt() is 0; a null widget also gives 0.
int Tag(const QWidget* widget) { return widget ? widget->property(tagProperty).toInt() : 0; }

void Tag(QWidget* widget, int tag) { widget->setProperty(tagProperty, tag); }

// A sub-window that remembers being closed: it stays in the area until Qt deletes it later,
// and must not be found meanwhile.
class MdiChildren::Window : public QMdiSubWindow {
public:
    // Set only when the close is accepted, so a close the form refuses leaves it listed.
    bool closed = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted()) closed = true;
    }
};

MdiChildren::MdiChildren(QMdiArea& area) : area_(area) {
    // Every activation, including the one add() causes, re-merges the child menu.
    QObject::connect(&area_, &QMdiArea::subWindowActivated, &area_, [this](QMdiSubWindow* w) { activated(w); });
}

// Drops every connection of that signal with the area as context, so the area stops calling the
// lambda that captures this.
MdiChildren::~MdiChildren() { QObject::disconnect(&area_, &QMdiArea::subWindowActivated, &area_, nullptr); }

QMdiSubWindow* MdiChildren::add(QWidget* form) {
    auto* window = new Window;
    window->setWidget(form);
    // Closing therefore deletes window and form later, and their QPointer in windows_ turns null
    // then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(form->windowTitle());
    area_.addSubWindow(window);
    // Appending keeps windows_ in creation order, which children(), closeAll() and the window
    // menu's numbering follow.
    windows_.emplace_back(window);
    window->show();
    area_.setActiveSubWindow(window);
    return window;
}

std::vector<QWidget*> MdiChildren::children() const {
    std::vector<QWidget*> open;
    // The static_cast holds because every entry was made as a Window by add().
    for (const QPointer<QMdiSubWindow>& w : windows_)
        if (w && !static_cast<Window*>(w.data())->closed && w->widget()) open.push_back(w->widget());
    return open;
}

QMdiSubWindow* MdiChildren::windowOf(QWidget* form) const {
    for (const QPointer<QMdiSubWindow>& w : windows_)
        if (w && w->widget() == form && !static_cast<Window*>(w.data())->closed) return w;
    return nullptr;
}

QWidget* MdiChildren::ActiveMDIChild() const {
    QMdiSubWindow* w = area_.currentSubWindow();
    // currentSubWindow() can still be a closed window awaiting deletion; windowOf() rejects it.
    return w && windowOf(w->widget()) ? w->widget() : nullptr;
}

QWidget* MdiChildren::findByTag(int tag) const {
    for (QWidget* form : children())
        if (Tag(form) == tag) return form;
    return nullptr;
}

void MdiChildren::bringToFront(QWidget* form) {
    QMdiSubWindow* w = windowOf(form);
    if (!w) return;
    w->show();
    w->raise();
    area_.setActiveSubWindow(w);
    form->setFocus();
}

TWindowState MdiChildren::WindowState(QWidget* form) const {
    QMdiSubWindow* w = windowOf(form);
    if (!w) return wsNormal;
    return w->isMinimized() ? wsMinimized : w->isMaximized() ? wsMaximized : wsNormal;
}

void MdiChildren::WindowState(QWidget* form, TWindowState state) {
    QMdiSubWindow* w = windowOf(form);
    if (!w) return;
    switch (state) {
        case wsMinimized:
            w->showMinimized();
            break;
        case wsMaximized:
            w->showMaximized();
            break;
        default:
            w->showNormal();
            break;
    }
}

void MdiChildren::closeAll() {
    // A copy is taken first; a child already closed by an earlier close in this loop is skipped,
    // because windowOf() no longer finds it.
    std::vector<QWidget*> open = children();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (QMdiSubWindow* w = windowOf(*it)) w->close();
}

void MdiChildren::WindowMenu(QMenu* menu) {
    windowMenu_ = menu;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { fillWindowMenu(); });
}

void MdiChildren::fillWindowMenu() {
    if (!windowMenu_) return;
    // Entries from the last fill, separator included, are removed and deleted so they never pile
    // up.
    for (QAction* a : windowEntries_) {
        windowMenu_->removeAction(a);
        delete a;
    }
    windowEntries_.clear();
    std::vector<QWidget*> open = children();
    if (open.empty()) return;
    windowEntries_.push_back(windowMenu_->addSeparator());
    QWidget* active = ActiveMDIChild();
    int number = 0;
    for (QWidget* form : open) {
        // Numbered from 1 in creation order, with the number as accelerator, e.g. "&1 Plan".
        QAction* a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(++number).arg(form->windowTitle()));
        a->setCheckable(true);
        a->setChecked(form == active);
        // A QPointer, so choosing an entry whose form was deleted since the fill does nothing.
        QPointer<QWidget> target = form;
        QObject::connect(a, &QAction::triggered, [this, target] {
            if (target) bringToFront(target);
        });
        windowEntries_.push_back(a);
    }
}

void MdiChildren::MergeInto(QMenuBar* bar, QMenu* before) {
    bar_ = bar;
    before_ = before;
    // Merges the current child's menu at once rather than at the next activation.
    activated(area_.currentSubWindow());
}

void MdiChildren::ChildMenu(QWidget* form, QMenu* menu) {
    // Stored as a QObject*; activated() casts it back and treats anything but a QMenu as no menu.
    form->setProperty(menuProperty, QVariant::fromValue(static_cast<QObject*>(menu)));
}

void MdiChildren::activated(QMdiSubWindow* window) {
    if (!bar_) return;
    QMenu* wanted = nullptr;
    if (window && windowOf(window->widget()))
        wanted = qobject_cast<QMenu*>(window->widget()->property(menuProperty).value<QObject*>());
    // The same menu is still wanted, none for none included, so the bar stays as it is.
    if (wanted == merged_) return;
    if (merged_) bar_->removeAction(merged_->menuAction());
    merged_ = wanted;
    if (!merged_) return;
    if (before_)
        bar_->insertMenu(before_->menuAction(), merged_);
    else
        bar_->addMenu(merged_);
}
