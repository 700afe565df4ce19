#pragma once
// The hours report ("Stundenabrechnung"): per project a day table of first start, last end,
// pause, hours and tasks; a project analysis of estimated against actual effort; and, where
// tasks carry a completion degree, a projection of the final effort. Cells are separated by
// ';', numbers have two decimals and a decimal comma, lines end in CR LF, texts are
// Windows-1252. Optionally the hours are transferred into the tasks' actual effort.
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "planner/activities/ActivityData.h"

// Hours per task title, in the order the titles were first met.
class TitleHours {
public:
    void add(const vok::STRING& title, double hours);
    double get(const vok::STRING& title) const;
    void set(const vok::STRING& title, double hours);
    const std::vector<std::pair<vok::STRING, double>>& entries() const { return entries_; }

private:
    double& entry(const vok::STRING& title);
    std::vector<std::pair<vok::STRING, double>> entries_;
    std::unordered_map<std::string, std::size_t> index_;  // title bytes -> entry
};

struct OneDay {
    Timestamp start, end;
    double hours = 0;  // 0: no activity yet
    TitleHours tasks;
};

// "8,50": two decimals, decimal comma, no grouping.
std::string reportNumber(double value);
// "Angebot (4,00 h); Pflege (4,50 h)"
void writeTaskHoursList(std::ostream& out, const OneDay& day);

struct HoursReportOptions {
    int userId = 0;
    int rounding = 0;       // minutes; 0 takes the times as they are
    bool transfer = false;  // move the hours into ACTEFFORT and mark the activities
    bool readOnly = false;  // a read-only window transfers nothing
    vok::STRING monthName;  // the head of a one-month period: "Juli" and 2001
    int year = 0;
};

class HoursReport {
public:
    // `rows`: the activity list, latest start first.
    HoursReport(std::vector<ActivityRow> rows, HoursReportOptions options);

    // The whole report for one project or, for "Alle", for every project with activities in
    // [from, to), with the total and the legend; then the rows left out because they end before
    // they start; then, when asked, the transfer of the hours (refused as a whole when another
    // planner changed the rows meanwhile). A share whose whole is 0 is an empty cell.
    void write(std::ostream& out, const vok::STRING& project, const Timestamp& from, const Timestamp& to);
    // After write: the rows of the period and project that end before they start, left out.
    const std::vector<ActivityRow>& refused() const { return refused_; }
    // Those rows as a message box names them (UTF-8): the count, then at most 20 of them.
    std::string refusedMessage() const;
    // One project's part; returns the sum of its analysed tasks' hours in the period.
    double writeProjectReport(std::ostream& out, const vok::STRING& project, const Timestamp& from,
                              const Timestamp& to);

private:
    std::vector<vok::STRING> projectsOfPeriod(const Timestamp& from, const Timestamp& to);
    void transfer(const vok::STRING& project, const Timestamp& from, const Timestamp& to);

    std::vector<ActivityRow> rows_;
    std::vector<ActivityRow> refused_;
    HoursReportOptions options_;
    // What a transfer writes: the count of counted activities not yet transferred, and each
    // analysed task's actual effort as read and as reported.
    struct TaskEffort {
        int task;
        double before, ist;
    };
    long transferredRows_ = 0;
    std::vector<TaskEffort> efforts_;
};

// Deletes the user's activities that start at or after `from` and end before `to`, of one
// project or, for "Alle", of all; a row that ends before it starts, which no report counts, stays.
void deleteActivities(int userId, const vok::STRING& project, const Timestamp& from, const Timestamp& to);
