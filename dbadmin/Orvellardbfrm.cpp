/*
 * Gives the administration form its main alias and its own schema; probing and every action come
 * from TDbConvertForm.
 */
#include "dbadmin/Orvellardbfrm.h"

#include "dbadmin/OrvellarSchema.h"

TOrvellarDbManagementForm::TOrvellarDbManagementForm(TConfigDataModule& config, TLoginForm& loginForm, QWidget* parent)
    : TDbConvertForm(config, loginForm, parent) {
    setWindowTitle("Orvellar DB Management");
    // Upgrade starts disabled, as the probe in FormShow decides what to offer.
    UpgradeButton->setEnabled(false);
}

vok::STRING TOrvellarDbManagementForm::getMainAlias() const { return "ORVELLA"; }

std::unique_ptr<vok::vcl::DatabaseSchema> TOrvellarDbManagementForm::createSchema() const {
    return std::make_unique<vok::vcl::OrvellarSchema>();
}
