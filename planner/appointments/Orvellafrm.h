#pragma once
// The list of one user's appointments and tasks: three filters, creating, editing and
// deleting entries through the edit dialog, deleting old entries, and once a minute the
// alarms and commands that are due.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/OrvellaData.h"
#include "planner/core/MinuteTimer.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBMemo.h"
#include "platform/controls/TDBNavigator.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "vok/STRING.h"

class TOrvellaForm : public QWidget {
public:
    // The dialogs are the application's, shared by every list window.
    TOrvellaForm(TEditDateDialog& editDialog, TAlarmDialog& alarmDialog, QWidget* parent = nullptr);
    ~TOrvellaForm() override;

    int userId = 0;
    // Without the write right the window shows the entries and changes nothing.
    bool readOnly = false;

    TQuery datesQuery;
    TDataSource OrvellaSource{datesQuery};
    TQuery activeDatesQuery;
    TDBGrid* OrvellaGrid;
    TDBMemo* DBMemo1;
    QWidget* Panel1;
    TDBNavigator* DBNavigator;
    QPushButton* BitBtnNew;
    QPushButton* BitBtnChange;
    QPushButton* BitBtnDelete;
    QPushButton* BitBtnDeleteAll;
    QPushButton* ButtonAll;
    QPushButton* ButtonDates;
    QPushButton* ButtonTasks;
    QMenu* MainMenu1;
    QAction* NeuerTermin1;
    QAction* TerminBearbeiten1;
    QAction* TerminLschen1;
    QAction* Import1;
    QAction* ExportAll;
    QAction* ExportNew;
    QAction* Import2;
    QAction* ExportAlle1;
    QAction* ExportNeue1;
    MinuteTimer theTimer;

    // Called once right after creation: caption, owner, Tag and the rights (bit 0x2 writes).
    void setUser(int id, const vok::STRING& userName, int rights);
    int getLastExport();
    // Reopens the list on the row with this id, or (0) on the first row that does not end
    // before the current one.
    void requery(int id);

    void NeuerTerminClick();
    void TerminBearbeitenClick();
    void TerminLschenClick();
    void BitBtnDeleteAllClick();
    void ButtonAllClick() { showFilter(ListFilter::All); }
    void ButtonDatesClick() { showFilter(ListFilter::Dates); }
    void ButtonTasksClick() { showFilter(ListFilter::Tasks); }
    // The organiser ("Casio") and Outlook exchange; imports only into a writable list.
    void Import1Click();
    void ExportAllClick();
    void ExportNewClick();
    void Import2Click();
    void ExportAlle1Click();
    void ExportNeue1Click();
    // Past entries red, started ones green.
    void OrvellaGridDrawColumnCell(TDrawCellInfo& cell);
    // The alarm and command check; the next one comes at the next full minute.
    void theTimerTimer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanel();
    void buildMenu();
    void showFilter(ListFilter filter);
    void bringToFront();
    void rearmTimer();

    TEditDateDialog& editDialog_;
    TAlarmDialog& alarmDialog_;
};
