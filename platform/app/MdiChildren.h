#pragma once
// Bookkeeping of a main window's MDI children: creation order, each child's Tag, finding by
// class and owner, bringing to front, window state, closing all, the window menu that lists
// the open children, and merging the active child's own menu into the main menu.
//
// A child is a form widget placed in the area through add(); the form itself is what callers
// see. A child that has been closed and waits for deletion is never reported.
#include <QPointer>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QWidget;

// Window states as the programs store them.
enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

class MdiChildren {
public:
    explicit MdiChildren(QMdiArea& area);
    MdiChildren(const MdiChildren&) = delete;
    MdiChildren& operator=(const MdiChildren&) = delete;
    ~MdiChildren();

    // Places the form in the area as the last child, shows it and makes it active. The area
    // owns it from now on; closing it deletes it.
    QMdiSubWindow* add(QWidget* form);
    // The open children in creation order.
    std::vector<QWidget*> children() const;
    QWidget* ActiveMDIChild() const;

    // The first open child of class T whose `userId` equals ownerId.
    template <class T>
    T* find(int ownerId) const {
        for (QWidget* w : children())
            if (auto* form = dynamic_cast<T*>(w); form && form->userId == ownerId) return form;
        return nullptr;
    }
    // The first open child with this Tag.
    QWidget* findByTag(int tag) const;

    void bringToFront(QWidget* form);
    TWindowState WindowState(QWidget* form) const;
    void WindowState(QWidget* form, TWindowState state);
    // Closes every child, from the last to the first.
    void closeAll();

    // The menu that lists the open children (after its own items); choosing one activates it.
    void WindowMenu(QMenu* menu);
    // The main menu bar the active child's menu merges into, before the given menu's entry
    // (the first menu of a group above 1, e.g. "&Fenster").
    void MergeInto(QMenuBar* bar, QMenu* before);
    // The menu a child shows in the main menu while it is active.
    static void ChildMenu(QWidget* form, QMenu* menu);

private:
    class Window;
    QMdiSubWindow* windowOf(QWidget* form) const;
    void fillWindowMenu();
    void activated(QMdiSubWindow* window);

    QMdiArea& area_;
    std::vector<QPointer<QMdiSubWindow>> windows_;
    QPointer<QMenu> windowMenu_;
    std::vector<QAction*> windowEntries_;
    QPointer<QMenuBar> bar_;
    QPointer<QMenu> before_;
    QPointer<QMenu> merged_;
};

// A widget's Tag (0 until set).
int Tag(const QWidget* widget);
void Tag(QWidget* widget, int tag);
