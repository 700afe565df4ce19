#pragma once
// The administration window: a read-only text area and seven actions on three databases known
// by alias, the main one, the one of a previous version (main alias + "_OLD") and a backup
// (main alias + "_BACKUP"). Showing the window probes the three and offers what applies;
// every action runs once per start on the GUI thread.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbadmin/Statusfrm.h"
#include "platform/schema/DBconnector.h"
#include "platform/schema/DatabaseSchema.h"
#include "platform/schema/ProgressLoger.h"

class TConfigDataModule;
class TDatabase;
class TLoginForm;
class TStrings;

// Reports a copy to its log and to a status window of its own, which goes with the logger.
class DBlogger : public vok::vcl::ProgressLoger {
public:
    DBlogger(std::ostream& logStream, std::unique_ptr<TStatusForm> form);
    ~DBlogger() override;
    // Shows the window (again, when the user closed it) and the table and counts in it.
    void showProgress() override;

    std::unique_ptr<TStatusForm> statusForm;
};

// A plain window rather than a dialog, so that Escape does not end the program.
class TDbConvertForm : public QWidget {
public:
    // The module keeping the schema version and the login dialog for database logins.
    TDbConvertForm(TConfigDataModule& config, TLoginForm& loginForm, QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* ButtonCreate;
    QPushButton* ButtonCheck;
    QPushButton* UpgradeButton;
    QPushButton* EmptyButton;
    QPushButton* BackupButton;
    QPushButton* RestoreButton;
    QPushButton* SessionButton;

    std::int32_t mainVersion = -1;  // -1: unknown alias or no version
    std::int32_t backupVersion = -1;
    vok::vcl::DBconnector mainConnector, oldConnector, backupConnector;
    std::uint8_t mainType = 0, oldType = 0, backupType = 0;

    virtual vok::STRING getMainAlias() const = 0;
    // Every schema the actions use comes from here.
    virtual std::unique_ptr<vok::vcl::DatabaseSchema> createSchema() const;

    // The program's command line ("UPGRADE" at its end offers the upgrade) and the path of its
    // executable, beside which the schema file lies.
    std::string commandLine;
    std::string programPath;
    // The schema file: the main alias + ".XML" beside the program.
    vok::STRING schemaFilePath() const;

    // Probes the three databases and offers what applies; every button stays disabled until
    // then, and when probing fails. A login the database refuses is asked for again.
    void FormShow();
    void ButtonCreateClick();
    void ButtonCheckClick();
    void UpgradeButtonClick();
    void EmptyButtonClick();
    void BackupButtonClick();
    void RestoreButtonClick();
    void SessionButtonClick();

    // Asks for user and password of a database that needs a login; the connector of that alias
    // keeps them for later connections.
    void databaseLogin(TDatabase& database, TStrings& loginParams);
    // Empties the tables of the schema file in the destination and copies every record of the
    // source's into them, with progress in a status window and the log in the text area. Both
    // databases are locked against other administration programs first. The action (its name
    // in the question) first says what it will do and asks: always when askAlways, otherwise
    // when the destination holds more records than the source or the source lacks something
    // of the destination. False when the user said No. A source without data is refused unless
    // the destination has none either.
    bool copyDatabase(vok::vcl::DBconnector& source, vok::vcl::DBconnector& destination, const vok::STRING& action,
                      bool askAlways);

private:
    // The check of one database against the reference: "No errors", the differences, or what
    // went wrong.
    vok::STRING checkDatabase(vok::vcl::DBconnector& connector, const vok::vcl::DatabaseSchema& reference);
    // The version of an alias the session knows, -1 when it has none; sets its type code.
    std::int32_t probe(TDatabase& database, const vok::vcl::DBconnector& connector, std::uint8_t& type);
    // The reference schema from the schema file. With withoutIt, a missing file is refused
    // ("The schema file ... is missing; " + withoutIt).
    std::unique_ptr<vok::vcl::DatabaseSchema> readReference(const char* withoutIt = nullptr) const;
    void connectClick(QPushButton* button, void (TDbConvertForm::*handler)());
    // Opens the database; when a login was given and the database refuses it, says why and
    // asks again (Cancel gives up with the database's error).
    void openAskingAgain(TDatabase& database, const vok::vcl::DBconnector& connector);
    std::vector<QPushButton*> buttons() const;

    TConfigDataModule& config_;
    TLoginForm& loginForm_;
    bool loginGiven_ = false;  // the login dialog was answered with OK
    // Unlock as it was made: enabled and visible (learnt at the first probe).
    std::optional<bool> unlockAvailable_;
};
