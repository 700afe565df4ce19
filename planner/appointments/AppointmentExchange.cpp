#include "planner/appointments/AppointmentExchange.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

#include "planner/appointments/Orvellafrm.h"
#include "planner/core/ActivitySettings.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/exchange/DbfTable.h"
#include "planner/exchange/OrganiserDbf.h"
#include "planner/exchange/OutlookCsv.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/Seam.h"
#include "vok/basic_ofstream.h"
#include "vok/exceptions.h"

namespace {

constexpr const char* outlookPath = "OutlookPath";
constexpr const char* casioPath = "CasioPath";

// The file dialog of one format; the chosen folder is remembered under folderValue. Both filter
// lists name the organiser's tables first and Outlook's files second.
std::optional<std::string> chooseFile(bool save, const char* folderValue, const char* defaultExt) {
    FileDialogOptions dialog;
    dialog.filterIndex = std::string_view(folderValue) == outlookPath ? 2 : 1;
    if (save) {
        dialog.title = "Export...";
        dialog.filter = "Casio (*.dbf)|*.dbf|Outlook 2000 (*.csv)|*.csv";
        dialog.defaultExt = defaultExt;
        dialog.overwritePrompt = true;
    } else {
        dialog.title = "Import...";
        dialog.filter = "DBase (*.dbf)|*.dbf|Outlook 2000 (*.csv)|*.csv";
    }
    presetFolder(dialog, folderValue);
    auto chosen = save ? seam().saveFileName(dialog) : seam().openFileName(dialog);
    if (chosen) storeFolder(folderValue, *chosen);
    return chosen;
}

int currentId(TOrvellaForm& form) {
    TQuery& list = form.datesQuery;
    return list.Active() && !list.IsEmpty() ? list.FieldByName("ID").AsInteger() : 0;
}

// Runs work with the list's controls quiet, then reopens the list on the row it stood on, also
// when work failed.
template <class Work>
auto keepingRow(TOrvellaForm& form, Work&& work) {
    const int row = currentId(form);
    form.datesQuery.DisableControls();
    auto reopen = [&] {
        form.datesQuery.EnableControls();
        form.requery(row);
    };
    try {
        auto result = work();
        reopen();
        return result;
    } catch (...) {
        reopen();
        throw;
    }
}

// The rows an export writes: the list as filtered, or the user's rows above the mark. write
// gives the new mark; the list stands on its row again afterwards.
int walkExportRows(TOrvellaForm& form, ExportScope scope, int mark, const std::function<int(TDataSet&)>& write) {
    if (scope == ExportScope::New) {
        TQuery newQuery;
        newQuery.DatabaseName(plannerDatabaseName);
        newQuery.UniDirectional(true);
        newQuery.SQL().Add("select\t*");
        newQuery.SQL().Add("from\torvella");
        newQuery.SQL().Add("where\tuserId = :theUser  and id > :lastId");
        newQuery.ParamByName("theUser").AsInteger(form.userId);
        newQuery.ParamByName("lastId").AsInteger(mark);
        newQuery.Open();
        return write(newQuery);
    }
    return keepingRow(form, [&] { return write(form.datesQuery); });
}

// Stores the rows found for the window's user, all or none, with a progress window the user
// can cancel, and ends with what was stored and what not.
void storeAll(TOrvellaForm& form, ImportedRows& found) {
    const bool stored = keepingRow(form, [&] {
        ProgressWindow progress(QString::fromUtf8("Termine werden importiert\u2026"), &form);
        return storeImportedRows(plannerDatabaseName, form.userId, found,
                                 [&](std::int64_t done, std::int64_t total) { return progress.step(done, total); });
    });
    if (stored)
        seam().messageBox(importMessage(found, static_cast<int>(found.rows.size())), "Orvellar",
                          found.refused.count() > 0 || found.alarmAfterStart > 0 || found.cutTexts > 0 || found.cutShort
                              ? MB_ICONEXCLAMATION
                              : MB_ICONINFORMATION);
    else
        seam().messageBox("Der Import wurde abgebrochen; es wurde nichts gespeichert.", "Orvellar",
                          MB_ICONINFORMATION);
}

// Reads the chosen file with read and stores what it found for the window's user.
template <class Read>
void importFile(TOrvellaForm& form, const char* folderValue, Read read) {
    if (form.readOnly) return;
    const auto path = chooseFile(false, folderValue, "");
    if (!path) return;
    std::ifstream in(*path, std::ios::binary);
    if (!in) throw vok::OpenReadError(vok::STRING::fromUtf8(*path), errno);
    std::optional<ImportedRows> found = read(in);
    if (found) storeAll(form, *found);
}

// Writes an export file through a side file that takes the old file's place only when every
// byte reached the disk; false, with the user told, when it did not. What write raises leaves
// the old file as it was.
bool writeExportFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    vok::ofstream out(vok::STRING::fromUtf8(path), vok::SAFE_WRITE_NEW);
    if (!out.is_open()) {
        seam().messageBox("Die Datei \"" + path + "\" konnte nicht angelegt werden.", "Fehler", MB_ICONERROR);
        return false;
    }
    write(out);
    out.close();
    if (out.fail()) {
        seam().messageBox("Die Datei \"" + path + "\" konnte nicht geschrieben werden.", "Fehler", MB_ICONERROR);
        return false;
    }
    return true;
}

// The mark is the owner's: a viewer who may not write his appointments leaves it.
void raiseLastExport(const TOrvellaForm& form, int mark) {
    if (!form.readOnly) setLastExport(plannerDatabaseName, form.userId, mark);
}

}  // namespace

void exportOutlook(TOrvellaForm& form, ExportScope scope) {
    int mark = form.getLastExport();
    const auto path = chooseFile(true, outlookPath, "csv");
    if (!path) return;
    const bool written = writeExportFile(*path, [&](std::ostream& out) {
        mark = walkExportRows(form, scope, mark, [&](TDataSet& rows) { return writeOutlookCsv(out, rows, mark); });
    });
    if (written) raiseLastExport(form, mark);
}

void importOutlook(TOrvellaForm& form) {
    importFile(form, outlookPath, [](std::istream& in) -> std::optional<ImportedRows> {
        try {
            return readOutlookCsv(in);
        } catch (const MissingOutlookColumn& missing) {
            seam().messageBox(missing.message, "Fehler", MB_ICONERROR);
            return std::nullopt;
        }
    });
}

void exportOrganiser(TOrvellaForm& form, ExportScope scope) {
    int mark = form.getLastExport();
    // The organiser's software looks for its tables by ".dbf".
    const auto path = chooseFile(true, casioPath, "dbf");
    if (!path) return;
    std::string file;
    mark = walkExportRows(form, scope, mark, [&](TDataSet& rows) {
        OrganiserExport written = writeOrganiserDbf(rows, mark, seam().now());
        file = std::move(written.file);
        return written.lastId;
    });
    if (writeExportFile(*path,
                        [&](std::ostream& out) { out.write(file.data(), static_cast<std::streamsize>(file.size())); }))
        raiseLastExport(form, mark);
}

void importOrganiser(TOrvellaForm& form) {
    importFile(form, casioPath,
               [](std::istream& in) -> std::optional<ImportedRows> { return readOrganiserDbf(DbfReader(in)); });
}
