#include "mobil/Mobilefrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "mobil/ActivityFile.h"
#include "mobil/ActivityRecord.h"
#include "mobil/ElapsedTime.h"
#include "mobil/LastAlive.h"
#include "mobil/TaskList.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/settings/FolderSettings.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"

namespace {

const char* const fileFilter = "Mobile Erfassung (*.csv)|*.csv";

// Changes settings with the key opened for creation; settings that cannot be written are
// passed over without a word, the recording itself does not depend on them.
void writeSettings(const std::function<void(TRegistry&)>& change) {
    TRegistry registry;
    if (!registry.OpenKey(orvellarKey, true)) return;
    try {
        change(registry);
    } catch (const ERegistryException&) {
    }
}

// Remembers a chosen file and its folder under the two names.
void storeChoice(const char* fileValue, const char* folderValue, const std::string& path) {
    writeSettings([&](TRegistry& registry) { writeFolderChoice(registry, folderValue, path, fileValue); });
}

// The settings that tell a run still recording: the moment it was last alive, and its file.
constexpr const char* lastAliveValue = "lastAlive";
constexpr const char* lastAliveFileValue = "lastAliveFile";

constexpr std::array<const char*, 2> lastAliveValues{lastAliveValue, lastAliveFileValue};

// Their values as they stand, in that order; nothing for one that is not there.
using LastAlive = std::array<std::optional<vok::STRING>, lastAliveValues.size()>;

LastAlive readLastAlive() {
    LastAlive values;
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(orvellarKey)) return values;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (registry.ValueExists(lastAliveValues[i])) values[i] = registry.ReadString(lastAliveValues[i]);
    return values;
}

// Sets both; one without a value is removed.
void writeLastAlive(const LastAlive& values) {
    writeSettings([&values](TRegistry& registry) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i])
                registry.WriteString(lastAliveValues[i], *values[i]);
            else
                registry.DeleteValue(lastAliveValues[i]);
    });
}

void forgetLastAlive() { writeLastAlive({}); }

// Whether two names reach one file, also through links or another spelling of the path.
bool sameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code unknown;
    if (std::filesystem::equivalent(a, b, unknown)) return true;
    std::error_code failedA, failedB;
    const std::filesystem::path fullA = std::filesystem::weakly_canonical(a, failedA);
    const std::filesystem::path fullB = std::filesystem::weakly_canonical(b, failedB);
    return failedA || failedB ? a == b : fullA == fullB;
}

// Why the task file cannot be read, in the recorder's words.
std::string unreadableTaskFile(const std::string& path) {
    std::error_code unknown;
    if (std::filesystem::is_directory(path, unknown)) return "\"" + path + "\" ist ein Ordner und keine Aufgabendatei.";
    if (!std::filesystem::exists(path, unknown)) return "Die Aufgabendatei \"" + path + "\" gibt es nicht.";
    return "Die Aufgabendatei \"" + path + "\" kann nicht gelesen werden.";
}

// One message for the lines the task list skipped, by why.
std::string skippedTaskLines(const SkippedTaskLines& skipped) {
    std::string text = std::to_string(skipped.total()) +
                       " Zeile(n) der Aufgabendatei wurden \xc3\xbc"
                       "bersprungen:";
    auto reason = [&text](int count, const char* why) {
        if (count > 0) text += "\n" + std::to_string(count) + why;
    };
    reason(skipped.withoutId, " ohne Aufgabennummer");
    reason(skipped.badId,
           " mit einer Aufgabennummer, die keine ganze Zahl \xc3\xbc"
           "ber 0 ist");
    reason(skipped.hugeId,
           " mit einer zu gro\xc3\x9f"
           "en Aufgabennummer");
    return text;
}

constexpr const char* caption = "Mobile Zeiterfassung";

}  // namespace

TMobileForm::TMobileForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel("Aufgabendatei:", this)),
      TaskFileEdit(new QLineEdit(this)),
      Button1(new QPushButton("Durchsuchen...", this)),
      Label2(new QLabel("Tätigkeitendatei:", this)),
      ActivityFileEdit(new QLineEdit(this)),
      Button2(new QPushButton("Durchsuchen...", this)),
      Label3(new QLabel("Aktuelle Aufgabe:", this)),
      TasksComboBox(new QComboBox(this)),
      ClockLabel(new QLabel("00:00:00", this)),
      StartButton(new QPushButton("Start", this)),
      StopButton(new QPushButton("Stop", this)),
      CloseButton(new QPushButton("Beenden", this)),
      OpenDialog{"Import...", fileFilter, "", "", "csv", false},
      SaveDialog{"Export...", fileFilter, "", "", "CSV", false} {
    setWindowTitle("Mobile Zeiterfassung");
    StartButton->setEnabled(false);
    StopButton->setEnabled(false);
    ClockTimer.setInterval(1000);
    AliveTimer.setInterval(60000);
    buildLayout();
    connectHandlers();
    FormCreate();
}

TMobileForm::~TMobileForm() {
    // The application object outlives the form; it must not call into a form that is gone.
    Application().OnMinimize = nullptr;
    Application().WindowProc = nullptr;
    if (Application().MainForm() == this) Application().MainForm(nullptr);
    notifyIconData.Remove();
}

void TMobileForm::buildLayout() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(TaskFileEdit, 0, 1);
    grid->addWidget(Button1, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ActivityFileEdit, 1, 1);
    grid->addWidget(Button2, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(TasksComboBox, 2, 1, 1, 2);
    QFont clockFont = ClockLabel->font();
    clockFont.setBold(true);
    clockFont.setPointSizeF(clockFont.pointSizeF() * 1.5);
    ClockLabel->setFont(clockFont);
    grid->addWidget(ClockLabel, 3, 0);
    auto* buttons = new QHBoxLayout;
    grid->addLayout(buttons, 3, 1, 1, 2);
    buttons->addStretch(1);
    buttons->addWidget(StartButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(CloseButton);
    grid->setColumnStretch(1, 1);
    TasksComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TasksComboBox->setMinimumContentsLength(20);

    // A single border: the window keeps its size, at least the one it was designed with.
    setFixedSize(QSize(502, 137).expandedTo(minimumSizeHint()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMobileForm::connectHandlers() {
    auto guardedly = [](auto handler) { return [handler] { guarded(handler); }; };
    connect(Button1, &QPushButton::clicked, this, guardedly([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guardedly([this] { Button2Click(); }));
    connect(StartButton, &QPushButton::clicked, this, guardedly([this] { StartButtonClick(); }));
    connect(StopButton, &QPushButton::clicked, this, guardedly([this] { StopButtonClick(StopButton); }));
    connect(CloseButton, &QPushButton::clicked, this, guardedly([this] { CloseButtonClick(); }));
    connect(&ClockTimer, &QTimer::timeout, this, guardedly([this] { ClockTimerTimer(); }));
    connect(&AliveTimer, &QTimer::timeout, this, guardedly([this] { AliveTimerTimer(); }));
}

void TMobileForm::FormCreate() {
    Application().OnMinimize = [this] { AppMinimize(); };
    Application().WindowProc = [this](TMessage& message) { AppWindowProc(message); };
    notifyIconData.Tip(Application().Title(), 63);
}

void TMobileForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the start of the program reads the settings; showing the window again after the
    // notification area repeats none of it.
    if (shownOnce) return;
    shownOnce = true;
    guarded([this] { FormShow(); });
}

void TMobileForm::closeEvent(QCloseEvent* event) {
    guarded([this] { FormClose(); });
    event->accept();
}

void TMobileForm::enableStart() {
    StartButton->setEnabled(TasksComboBox->count() > 0 && !ActivityFileEdit->text().isEmpty());
}

void TMobileForm::LoadTasks() {
    const std::string path = toUtf8(TaskFileEdit->text());
    std::ifstream in;
    // A folder opens for reading on Linux but holds no task file.
    std::error_code unknown;
    if (!std::filesystem::is_directory(path, unknown)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        seam().messageBox(unreadableTaskFile(path), "Fehler", MB_ICONERROR);
        return;
    }
    const SkippedTaskLines skipped = readTaskList(in, taskEntries);
    TasksComboBox->clear();
    for (const TASK_ENTRY& entry : taskEntries) TasksComboBox->addItem(toQString(entry.display));
    TasksComboBox->setCurrentIndex(TasksComboBox->count() > 0 ? 0 : -1);
    if (skipped.total() > 0)
        seam().messageBox(skippedTaskLines(skipped), caption, MB_ICONEXCLAMATION);
    else if (taskEntries.getCount() == 0)
        seam().messageBox("In der Aufgabendatei \"" + path + "\" steht keine Aufgabe mit Projekt.", caption,
                          MB_ICONEXCLAMATION);
}

void TMobileForm::FormShow() {
    StartButton->setEnabled(false);
    StopButton->setEnabled(false);
    currentTaskId = 0;
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(orvellarKey)) return;
    if (registry.ValueExists("TaskFile")) {
        TaskFileEdit->setText(toQString(registry.ReadString("TaskFile")));
        LoadTasks();
    }
    if (registry.ValueExists("ActivityFile")) ActivityFileEdit->setText(toQString(registry.ReadString("ActivityFile")));
    closeLastRun(registry);
    enableStart();
    const int resumed = registry.ValueExists("currentTask") ? registry.ReadInteger("currentTask") : 0;
    if (resumed == 0) return;
    for (std::uint32_t i = 0; i < taskEntries.getCount(); ++i)
        if (taskEntries[i].id == resumed) {
            TasksComboBox->setCurrentIndex(static_cast<int>(i));
            StartButtonClick();
            return;
        }
}

void TMobileForm::closeLastRun(const TRegistry& registry) {
    if (!registry.ValueExists(lastAliveValue)) return;
    const std::optional<vok::Timestamp> alive = lastAliveTime(registry.ReadString(lastAliveValue).toStdString());
    const std::string file =
        registry.ValueExists(lastAliveFileValue) ? registry.ReadString(lastAliveFileValue).toStdString() : "";
    // A file out of reach keeps the values: the next start closes the run there.
    if (alive && !file.empty() && !append(file, stopRecord(*alive))) return;
    forgetLastAlive();
}

Appended TMobileForm::append(const std::string& file, const std::string& record, bool tell) {
    // A run goes on only in the file it started in.
    const Appended result = appendActivityRecord(file, record, file == recordingFile ? runningStart : "");
    if (result.outcome == Appended::Outcome::notWritten && tell)
        seam().messageBox(
            "Die T\xc3\xa4tigkeit konnte nicht in " + file + " geschrieben werden: " + whyNotWritten(result.error),
            "Fehler", MB_ICONERROR);
    return result;
}

bool TMobileForm::sameAsTaskFile(const std::string& activityFile, const std::string& taskFile) {
    if (!sameFile(activityFile, taskFile)) return false;
    seam().messageBox("Aufgabendatei und T\xc3\xa4tigkeitendatei m\xc3\xbcssen verschiedene Dateien sein.", "Fehler",
                      MB_ICONERROR);
    return true;
}

void TMobileForm::Button1Click() {
    presetFolder(OpenDialog, "TaskPath");
    OpenDialog.fileName = "Tasks.csv";
    const std::optional<std::string> chosen = seam().openFileName(OpenDialog);
    if (!chosen || sameAsTaskFile(toUtf8(ActivityFileEdit->text()), *chosen)) return;
    TaskFileEdit->setText(toQString(*chosen));
    storeChoice("TaskFile", "TaskPath", *chosen);
    LoadTasks();
    enableStart();
}

void TMobileForm::Button2Click() {
    presetFolder(SaveDialog, "ActivityPath");
    SaveDialog.fileName = "Activity.csv";
    const std::optional<std::string> chosen = seam().saveFileName(SaveDialog);
    if (!chosen || sameAsTaskFile(*chosen, toUtf8(TaskFileEdit->text()))) return;
    std::error_code unknown;
    if (std::filesystem::exists(*chosen, unknown) &&
        seam().messageBox(
            "Die Datei \"" + *chosen +
                "\" gibt es schon.\nDie Aufzeichnungen werden an ihr Ende "
                "angeh\xc3\xa4ngt; was sie enth\xc3\xa4lt, bleibt.\nSoll sie die T\xc3\xa4tigkeitendatei sein?",
            caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!stopIfFileChanged(*chosen)) return;
    ActivityFileEdit->setText(toQString(*chosen));
    storeChoice("ActivityFile", "ActivityPath", *chosen);
    enableStart();
}

bool TMobileForm::stopIfFileChanged(const std::string& activityFile) {
    if (currentTaskId != 0 && activityFile != recordingFile) StopButtonClick(StopButton);
    return currentTaskId == 0 || activityFile == recordingFile;
}

void TMobileForm::StartButtonClick() {
    const int index = TasksComboBox->currentIndex();
    if (index < 0 || static_cast<std::uint32_t>(index) >= taskEntries.getCount()) return;
    const TASK_ENTRY& entry = taskEntries[static_cast<std::uint32_t>(index)];
    if (entry.id == currentTaskId) return;
    const std::string file = toUtf8(ActivityFileEdit->text());
    if (sameAsTaskFile(file, toUtf8(TaskFileEdit->text())) || !stopIfFileChanged(file)) return;
    const vok::Timestamp now = seam().now();
    // The settings name the run before its start record is written: a recorder killed in
    // between leaves the next start a stop record to write, which closes the run before or
    // nothing, never a start record that nothing closes until the next start.
    // A start that cannot write its record leaves them as they were: a run still open, or one
    // the start could not close, keeps its values.
    const LastAlive before = readLastAlive();
    writeLastAlive({vok::STRING::fromUtf8(lastAliveText(now)), vok::STRING::fromUtf8(file)});
    const std::string record = startRecord(entry, now);
    if (!append(file, record)) {
        writeLastAlive(before);
        return;
    }
    runningStart = record;
    currentTaskId = entry.id;
    recordingFile = file;
    StopButton->setEnabled(true);
    ClockLabel->setText("00:00:00");
    startClock = seam().tickCount();
    ClockTimer.start();
    AliveTimer.start();
    writeSettings([id = entry.id](TRegistry& registry) { registry.WriteInteger("currentTask", id); });
}

void TMobileForm::StopButtonClick(QObject* Sender) {
    if (currentTaskId == 0) return;
    // At the end of the session nobody answers a message: a run whose stop record is not
    // written is closed by the next start, at the moment it was last alive.
    const Appended result = append(recordingFile, stopRecord(seam().now()), Sender != qApp);
    const bool written = bool(result);
    // The run stays open: the next record that can be written closes it.
    if (result.outcome == Appended::Outcome::notWritten && Sender == StopButton) return;
    StopButton->setEnabled(false);
    ClockTimer.stop();
    AliveTimer.stop();
    currentTaskId = 0;
    recordingFile.clear();
    runningStart.clear();
    // The run has its stop record: nothing is left for the next start to close.
    if (written) forgetLastAlive();
    if (Sender == StopButton) writeSettings([](TRegistry& registry) { registry.DeleteValue("currentTask"); });
}

void TMobileForm::CloseButtonClick() { close(); }

void TMobileForm::FormClose() { StopButtonClick(this); }

void TMobileForm::ClockTimerTimer() {
    ClockLabel->setText(QString::fromStdString(elapsedText(seam().tickCount() - startClock)));
}

void TMobileForm::AliveTimerTimer() {
    if (currentTaskId == 0) return;
    writeSettings([now = seam().now()](TRegistry& registry) {
        registry.WriteString(lastAliveValue, vok::STRING::fromUtf8(lastAliveText(now)));
    });
}

void TMobileForm::AppMinimize() {
    notifyIconData.Tip(Application().Title(), 63);
    notifyIconData.hideInto(*this);
}

void TMobileForm::AppWindowProc(TMessage& message) {
    if (message.Msg == WM_TRAYNOTIFY) {
        if (message.LParam != WM_LBUTTONUP && message.LParam != WM_RBUTTONUP) return;
        notifyIconData.Remove();
        showNormal();
        raise();
        activateWindow();
        setFocus();
    } else if (message.Msg == WM_ENDSESSION) {
        StopButtonClick(qApp);
        // The session ends: here that is a SIGTERM, which must still end the program.
        if (message.WParam != 0) Application().Terminate();
    }
}
