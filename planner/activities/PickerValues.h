#pragma once
// Between the database's date-times and the values of Qt's date and time pickers.
#include <QDate>
#include <QTime>

#include "platform/db/Timestamp.h"

QDate toQDate(const Timestamp& t);
QTime toQTime(const Timestamp& t);
// The day of `date` at the time of day of `time`; midnight without a time.
Timestamp timestampOf(const QDate& date, const QTime& time = QTime(0, 0));
