#include "dbadmin/Dbconvertfrm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <filesystem>

#include "common/Config.h"
#include "common/Logindlg.h"
#include "dbadmin/ActionOffer.h"
#include "dbadmin/CopyPreview.h"
#include "dbadmin/DescribeDatabase.h"
#include "dbadmin/MemoText.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "vok/STRINGstream.h"
#include "vok/exceptions.h"
#include "platform/schema/schemaFile.h"
#include "platform/schema/schemaTransaction.h"

namespace {

const char* const versionEntry = "dbVersion";

bool fileExists(const vok::STRING& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path.toStdString(), error);
}

// How long every connection of the program, the probe's too, waits for a lock another program
// holds before it fails and says so.
constexpr int lockWaitMs = 5000;

// Runs work; an error of the database layer comes out with the alias in front of its message.
template <class Work>
auto namingAlias(const vok::STRING& alias, Work work) {
    return ::namingAlias(alias.toStdString(), work);
}

void open(TDatabase& database, const vok::vcl::DBconnector& connector) {
    namingAlias(connector.alias, [&] { database.Open(); });
}

// A database of its own for one action, opened through the connector.
std::unique_ptr<TDatabase> connected(const vok::vcl::DBconnector& connector, bool exclusive) {
    auto database = std::make_unique<TDatabase>();
    connector.setUp(*database, exclusive);
    open(*database, connector);
    return database;
}

// A copy into the database it reads from would empty it: refused before either is touched.
// An SQLite file is known without opening it; a server's database is asked through both
// connections.
void refuseSameDatabase(TDatabase& source, const vok::vcl::DBconnector& from, TDatabase& destination,
                        const vok::vcl::DBconnector& to) {
    if (source.DriverName() != "sqlite" && destination.DriverName() != "sqlite") {
        open(source, from);
        open(destination, to);
    }
    const bool same = namingAlias(from.alias + " and " + to.alias, [&] { return source.SameDatabase(destination); });
    if (same)
        throw Exception(
            (from.alias + " and " + to.alias + " name the same database; nothing was copied").toStdString());
}

// A source that holds no table of the schema file is no database of this program.
void refuseForeignSource(vok::vcl::DatabaseSchema& source, const vok::vcl::DatabaseSchema& reference,
                         const vok::STRING& alias) {
    if (!holdsAnyTableOf(source, reference))
        throw Exception(("Database check failed for " + alias + ":\n" + source.compare(reference)).toStdString());
}

// The table that holds the program's settings and the schema version, and nothing the user
// entered.
const char* const configTable = "CONFIG";

// The records of the tables of the destination schema in a database: all of them, and those
// outside the configuration table.
struct Records {
    std::int64_t all = 0, data = 0;
};
Records countRecords(vok::vcl::DatabaseSchema& schema, const vok::vcl::DatabaseSchema& destination) {
    Records records;
    for (const vok::vcl::TableSchema& table : destination.tables) {
        if (schema.findTable(table.name) < 0) continue;
        const std::int64_t count = schema.countRecords(table.name);
        records.all += count;
        if (!(vok::CI_STRING(table.name) == configTable)) records.data += count;
    }
    return records;
}

// The message of the layer's or the library's exception, "unknown error" for anything else.
vok::STRING errorResult(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception&) {
    } catch (const vok::LibraryException&) {
    } catch (...) {
        return "unknown error";
    }
    return vok::STRING::fromUtf8(exceptionText(error).value_or(""));
}

// Input to the window is held off while an action lets pending window messages through.
class InputHeldOff {
public:
    explicit InputHeldOff(QWidget& window) : window_(window) { window_.setEnabled(false); }
    InputHeldOff(const InputHeldOff&) = delete;
    InputHeldOff& operator=(const InputHeldOff&) = delete;
    ~InputHeldOff() { window_.setEnabled(true); }

private:
    QWidget& window_;
};

}  // namespace

DBlogger::DBlogger(std::ostream& logStream, std::unique_ptr<TStatusForm> form) : statusForm(std::move(form)) {
    log = &logStream;
}

DBlogger::~DBlogger() { statusForm->close(); }

void DBlogger::showProgress() {
    if (!statusForm->isVisible()) statusForm->show();
    vok::STRING text = table;
    text += " (";
    text += std::to_string(tableCount).c_str();
    text += " Total:";
    text += std::to_string(totalCount).c_str();
    text += ")";
    statusForm->setStatus("Copy", text);
}

TDbConvertForm::TDbConvertForm(TConfigDataModule& config, TLoginForm& loginForm, QWidget* parent)
    : QWidget(parent),
      Memo(new QPlainTextEdit(this)),
      ButtonCreate(new QPushButton("Create", this)),
      ButtonCheck(new QPushButton("Check", this)),
      UpgradeButton(new QPushButton("Upgrade", this)),
      EmptyButton(new QPushButton("Empty", this)),
      BackupButton(new QPushButton("Backup", this)),
      RestoreButton(new QPushButton("Restore", this)),
      SessionButton(new QPushButton("Unlock", this)),
      config_(config),
      loginForm_(loginForm) {
    Session().LockTimeout(lockWaitMs);
    setObjectName("DbConvertForm");
    setWindowTitle("Database Administration");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setMinimumSize(665, 217);

    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    for (QPushButton* b : {ButtonCreate, ButtonCheck, UpgradeButton, EmptyButton}) row->addWidget(b);
    row->addSpacing(13);  // the copies stand apart from the actions on the main database
    row->addWidget(BackupButton);
    row->addWidget(RestoreButton);
    row->addStretch();
    row->addWidget(SessionButton);
    for (QPushButton* b : buttons()) b->setFixedSize(75, 25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(7);
    layout->addWidget(Memo, 1);
    layout->addLayout(row);
    resize(682, 265);

    connectClick(ButtonCreate, &TDbConvertForm::ButtonCreateClick);
    connectClick(ButtonCheck, &TDbConvertForm::ButtonCheckClick);
    connectClick(UpgradeButton, &TDbConvertForm::UpgradeButtonClick);
    connectClick(EmptyButton, &TDbConvertForm::EmptyButtonClick);
    connectClick(BackupButton, &TDbConvertForm::BackupButtonClick);
    connectClick(RestoreButton, &TDbConvertForm::RestoreButtonClick);
    connectClick(SessionButton, &TDbConvertForm::SessionButtonClick);
}

void TDbConvertForm::connectClick(QPushButton* button, void (TDbConvertForm::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

std::unique_ptr<vok::vcl::DatabaseSchema> TDbConvertForm::createSchema() const {
    return std::make_unique<vok::vcl::DatabaseSchema>();
}

vok::STRING TDbConvertForm::schemaFilePath() const {
    return vok::makeFullPath(vok::STRING::fromUtf8(programPath), mainConnector.alias + ".XML");
}

std::unique_ptr<vok::vcl::DatabaseSchema> TDbConvertForm::readReference(const char* withoutIt) const {
    const vok::STRING path = schemaFilePath();
    if (withoutIt && !fileExists(path))
        throw Exception(("The schema file " + path + " is missing; " + withoutIt).toStdString());
    auto reference = createSchema();
    reference->readFromXmlFile(schemaFilePath());
    return reference;
}

std::int32_t TDbConvertForm::probe(TDatabase& database, const vok::vcl::DBconnector& connector, std::uint8_t& type) {
    const std::string alias = connector.alias.toStdString();
    database.AliasName(alias);
    type = vok::vcl::getDatabaseType(vok::STRING::fromUtf8(Session().GetAliasDriverName(alias)));
    if (!database.DatabaseExists()) return -1;  // probing makes no database: it is as good as empty
    // a login given for the alias before (probing again after Create) is not asked again
    database.Params().Clear();
    if (!connector.user.isEmpty()) database.Params().SetValue("USER NAME", connector.user.toStdString());
    if (!connector.password.isEmpty()) database.Params().SetValue("PASSWORD", connector.password.toStdString());
    openAskingAgain(database, connector);
    config_.setDatabase(&database);
    const auto closed = [&] {
        config_.setDatabase(nullptr);
        database.Close();
    };
    try {
        // a configuration table another program holds locked is no absence of a version
        const std::int32_t version =
            namingAlias(connector.alias, [&] { return config_.readInteger(versionEntry, -1); });
        closed();
        return version;
    } catch (...) {
        closed();
        throw;
    }
}

void TDbConvertForm::openAskingAgain(TDatabase& database, const vok::vcl::DBconnector& connector) {
    for (;;) {
        loginGiven_ = false;
        try {
            open(database, connector);
            return;
        } catch (const EDatabaseError&) {
            if (!loginGiven_) throw;
            showException(std::current_exception());
        }
    }
}

void TDbConvertForm::FormShow() {
    // Nothing is offered until probing found what applies; a probe that fails leaves it so.
    if (!unlockAvailable_) unlockAvailable_ = SessionButton->isEnabled() && !SessionButton->isHidden();
    for (QPushButton* button : buttons()) button->setEnabled(false);
    TDatabase probing;
    probing.DatabaseName("theDatabaseDB");
    probing.OnLogin = [this](TDatabase& database, TStrings& loginParams) { databaseLogin(database, loginParams); };
    mainVersion = backupVersion = -1;
    const vok::STRING mainAlias = getMainAlias();
    mainConnector.alias = mainAlias;
    oldConnector.alias = mainAlias + "_OLD";
    backupConnector.alias = mainAlias + "_BACKUP";
    Memo->clear();
    Session().Open();

    ProbeResult found;
    found.mainAlias = mainConnector.alias;
    found.oldAlias = oldConnector.alias;
    found.backupAlias = backupConnector.alias;
    const auto known = [](const vok::vcl::DBconnector& c) { return Session().IsAlias(c.alias.toStdString()); };
    if ((found.oldExists = known(oldConnector))) found.oldVersion = std::max(probe(probing, oldConnector, oldType), 0);
    if ((found.mainExists = known(mainConnector))) mainVersion = probe(probing, mainConnector, mainType);
    if ((found.backupExists = known(backupConnector))) backupVersion = probe(probing, backupConnector, backupType);
    found.mainVersion = mainVersion;
    found.backupVersion = backupVersion;
    found.schemaFileExists = fileExists(schemaFilePath());
    found.upgradeAsked = commandLineAsksUpgrade(commandLine);
    found.unlockAvailable = *unlockAvailable_;

    const ActionOffer offer = offerActions(found);
    for (const vok::STRING& line : offer.lines) vok::vcl::addMemoLine(Memo, line);
    // an action that ends by disabling its button is not offered again
    const auto offered = [](QPushButton* button, bool offer) {
        button->setEnabled(offer && button->text() != "Finish");
    };
    offered(ButtonCreate, offer.create);
    ButtonCheck->setEnabled(offer.check);
    offered(UpgradeButton, offer.upgrade);
    EmptyButton->setEnabled(offer.empty);
    BackupButton->setEnabled(offer.backup);
    RestoreButton->setEnabled(offer.restore);
    offered(SessionButton, offer.unlock);
}

std::vector<QPushButton*> TDbConvertForm::buttons() const {
    return {ButtonCreate, ButtonCheck, UpgradeButton, EmptyButton, BackupButton, RestoreButton, SessionButton};
}

void TDbConvertForm::databaseLogin(TDatabase& database, TStrings& loginParams) {
    loginForm_.Caption(vok::STRING("Login to ") + vok::STRING::fromUtf8(database.AliasName()));
    // The user the database's parameters name, else the one its alias names.
    loginForm_.EditUserName->setText(toQString(loginParams.Values("USER NAME")));
    if (loginForm_.ShowModal() != mrOk) return;
    loginGiven_ = true;
    const vok::STRING user = loginForm_.userName(), password = loginForm_.password();
    // The layer reads the user under the name it is always given, "USER NAME".
    loginParams.SetValue("USER NAME", user.toStdString());
    loginParams.SetValue("PASSWORD", password.toStdString());
    const vok::STRING alias = vok::STRING::fromUtf8(database.AliasName());
    for (vok::vcl::DBconnector* connector : {&mainConnector, &oldConnector, &backupConnector}) {
        if (connector->alias.toStdString() != alias.toStdString()) continue;
        connector->user = user;
        connector->password = password;
        break;
    }
}

void TDbConvertForm::ButtonCreateClick() {
    const vok::STRING path = schemaFilePath();
    if (fileExists(path)) {
        auto schema = createSchema();
        schema->readFromXmlFile(path);
        const auto create = [&schema](const vok::vcl::DBconnector& connector, std::uint8_t type) {
            schema->writeDropScript(connector, type);
            schema->writeSynonymScript(connector, type);
            namingAlias(connector.alias, [&] { schema->createDatabase(connector, type); });
        };
        if (Session().IsAlias(backupConnector.alias.toStdString()) && backupVersion < 0)
            create(backupConnector, backupType);
        if (Session().IsAlias(mainConnector.alias.toStdString()) && mainVersion < 0) create(mainConnector, mainType);
    }
    ButtonCreate->setText("Finish");
    ButtonCreate->setEnabled(false);
    // what the new tables allow is offered now
    FormShow();
}

vok::STRING TDbConvertForm::checkDatabase(vok::vcl::DBconnector& connector, const vok::vcl::DatabaseSchema& reference) {
    try {
        const auto database = connected(connector, false);
        const auto actual = createSchema();
        actual->readFromDatabase(database.get());
        // Check only reads: what the schema file added since the database was made (an index,
        // a key's default) is reported here and given to the database by a copy into it
        const vok::STRING differences = actual->compare(reference);
        if (differences.isEmpty()) return "No errors";
        vok::vcl::writeActualSchema(*actual, connector.alias);
        return differences;
    } catch (...) {
        return errorResult(std::current_exception());
    }
}

void TDbConvertForm::ButtonCheckClick() {
    const auto reference = readReference();
    vok::STRING text = mainConnector.alias + ":\n" + checkDatabase(mainConnector, *reference);
    if (BackupButton->isEnabled())
        text += "\n\n" + backupConnector.alias + ":\n" + checkDatabase(backupConnector, *reference);
    vok::vcl::setMemoText(Memo, text);
}

void TDbConvertForm::UpgradeButtonClick() {
    // The main database keeps its own version: the copy writes it back in its transaction.
    const auto finish = [&] {
        UpgradeButton->setText("Finish");
        UpgradeButton->setEnabled(false);
    };
    try {
        if (!copyDatabase(oldConnector, mainConnector, "Upgrade", true)) return;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TDbConvertForm::EmptyButtonClick() {
    if (Application().MessageBox("Do you really want to empty your main database?", Application().Title(),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const auto reference = readReference("nothing was emptied");
    const auto database = connected(mainConnector, true);
    try {
        namingAlias(mainConnector.alias, [&] {
            database->LockSession();
            config_.emptyDatabase(database.get(), *reference);
        });
    } catch (...) {
        config_.setDatabase(nullptr);
        throw;
    }
    config_.setDatabase(nullptr);
    database->Close();
    EmptyButton->setText("Finish");
}

void TDbConvertForm::BackupButtonClick() {
    // a backup that holds less than the main database is replaced without a question
    if (copyDatabase(mainConnector, backupConnector, "Backup", false)) BackupButton->setText("Finish");
}

void TDbConvertForm::RestoreButtonClick() {
    if (copyDatabase(backupConnector, mainConnector, "Restore", true)) RestoreButton->setText("Finish");
}

void TDbConvertForm::SessionButtonClick() {
    const auto database = connected(mainConnector, true);
    namingAlias(mainConnector.alias, [&] {
        database->LockSession();
        TQuery query;
        query.DatabaseName(database->DatabaseName());
        query.SQL().Add("delete from CONFIG where ENTRY_NAME like 'session%' or ENTRY_NAME like 'lock%'");
        query.ExecSQL();
    });
    database->Close();
    SessionButton->setText("Finish");
    SessionButton->setEnabled(false);
}

bool TDbConvertForm::copyDatabase(vok::vcl::DBconnector& source, vok::vcl::DBconnector& destination,
                                  const vok::STRING& action, bool askAlways) {
    InputHeldOff heldOff(*this);
    // The databases outlive the schemas read from them.
    const auto sourceDb = std::make_unique<TDatabase>();
    const auto destinationDb = std::make_unique<TDatabase>();
    source.setUp(*sourceDb, true);
    destination.setUp(*destinationDb, true);
    refuseSameDatabase(*sourceDb, source, *destinationDb, destination);
    // the schema file names the tables a copy empties and fills, and is what both databases are
    // checked against before anything is emptied
    const auto reference = readReference("nothing was copied");
    const auto sourceSchema = createSchema();
    const auto destinationSchema = createSchema();
    const auto released = [&] {
        config_.setDatabase(nullptr);
        sourceDb->Close();
        destinationDb->Close();
    };

    vok::STRING logText;
    vok::oSTRINGstream log(&logText);
    int records = 0;
    CopyPreview preview;
    preview.sourceWritten = sourceDb->LastWritten();  // before opening it touches the file
    try {
        open(*sourceDb, source);
        open(*destinationDb, destination);
        // another administration program copying from or into either waits for this one
        lockSessions({sourceDb.get(), destinationDb.get()});
        preview.action = action;
        preview.source = source.alias;
        preview.destination = destination.alias;
        namingAlias(source.alias, [&] {
            sourceSchema->readFromDatabase(sourceDb.get());
            config_.setDatabase(sourceDb.get());
            preview.sourceVersion = config_.readInteger(versionEntry, -1);
        });
        refuseForeignSource(*sourceSchema, *reference, source.alias);
        const std::int32_t destinationVersion = namingAlias(destination.alias, [&] {
            config_.setDatabase(destinationDb.get());
            const std::int32_t version = config_.readInteger(versionEntry, -1);
            destinationSchema->readFromDatabase(destinationDb.get());
            vok::vcl::inOwnTransaction(*destinationDb, [&] {
                destinationSchema->mendSchema(*reference);
                const vok::STRING differences = destinationSchema->compare(*reference);
                if (!differences.isEmpty())
                    throw Exception(
                        ("Database check failed for " + destination.alias + ":\n" + differences).toStdString());
                return 0;
            });
            return version;
        });
        const vok::ArrayOfStrings left = destinationSchema->keepOnly(*reference);
        const Records from = namingAlias(source.alias, [&] { return countRecords(*sourceSchema, *destinationSchema); });
        const Records to =
            namingAlias(destination.alias, [&] { return countRecords(*destinationSchema, *destinationSchema); });
        // a backup never filled must not wipe the database it would be restored into
        if (from.data == 0 && to.data > 0)
            throw Exception((source.alias + " holds no data; nothing was copied").toStdString());
        preview.sourceRecords = from.all;
        preview.destinationRecords = to.all;
        preview.lacking = lackingInSource(*sourceSchema, *destinationSchema, source.alias, destination.alias);
        if ((askAlways || to.all > from.all || !preview.lacking.empty()) &&
            Application().MessageBox(copyQuestion(preview), Application().Title(), MB_YESNO | MB_ICONQUESTION) !=
                IDYES) {
            released();
            return false;
        }

        DBlogger logger(log, std::make_unique<TStatusForm>());
        logger.showProgress();
        log << "Copying tables\n";
        log << "Source\n";
        describeDatabase(*sourceDb, log);
        if (sourceDb->connection().readOnly())
            log << source.alias.c_str() << ": the backup medium is read-only: the backup is read, not changed\n";
        log << "Destination\n";
        describeDatabase(*destinationDb, log);
        // what Check finds in the source: an older database lacks what the schema added since
        if (const vok::STRING differences = sourceSchema->compare(*reference); !differences.isEmpty())
            log << (source.alias + " differs from the schema file:\n" + differences).c_str();
        if (!left.isEmpty()) {
            vok::STRING names;
            for (const vok::STRING& name : left) names += (names.isEmpty() ? "" : ", ") + name;
            log << ("left as it is: " + names + "\n").c_str();
        }
        records = namingAlias(destination.alias, [&] {
            config_.setDatabase(destinationDb.get());
            // One transaction: a copy that fails or is killed leaves the destination as it was.
            return vok::vcl::inOwnTransaction(*destinationDb, [&] {
                const int copied = destinationSchema->copyDatabase(*sourceSchema, &logger);
                // the copy brought the source's version row; the destination keeps its own
                if (destinationVersion >= 0) config_.writeInteger(versionEntry, destinationVersion);
                return copied;
            });
        });
        released();
        logger.showProgress();
    } catch (...) {
        config_.setDatabase(nullptr);
        throw;
    }
    log << std::to_string(records) << " records copied\n";
    log.flush();
    vok::vcl::setMemoText(Memo, logText);
    return true;
}
