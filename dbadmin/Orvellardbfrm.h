#pragma once
// The administration program's window: the administration form on the planner's alias with
// the planner's own schema.
#include "dbadmin/Dbconvertfrm.h"

class TOrvellarDbManagementForm : public TDbConvertForm {
public:
    TOrvellarDbManagementForm(TConfigDataModule& config, TLoginForm& loginForm, QWidget* parent = nullptr);

    vok::STRING getMainAlias() const override;
    std::unique_ptr<vok::vcl::DatabaseSchema> createSchema() const override;
};
