/*
 * Gives the date dialog its constructor, its default destructor and its handlers. Each handler has
 * an empty body, so calling it changes nothing.
 */
#include "planner/Editdatedlg.h"

TEditDateDialog::TEditDateDialog(QWidget* parent) : TPlannerDialog(parent) {}
TEditDateDialog::~TEditDateDialog() = default;
void TEditDateDialog::ButtonOkClick() {}
void TEditDateDialog::ButtonCancelClick() {}
void TEditDateDialog::OrvellaTableBeforePost(TDataSet&) {}
void TEditDateDialog::ButtonNoTaskClick() {}
void TEditDateDialog::AlarmBeforeDBEditChange() {}
void TEditDateDialog::FormShow() {}
void TEditDateDialog::FormClose() {}
void TEditDateDialog::storeDates() {}
