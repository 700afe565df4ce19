#include "planner/users/LoginLoop.h"

#include "common/Logindlg.h"
#include "platform/app/Seam.h"
#include "vok/vcl/login.h"
#include "vok/vcl/users.h"

const vok::vcl::UserOrGroup* runLoginLoop(const vok::vcl::UserOrGroup* current, const std::string& databaseName,
                                          const vok::STRING& systemUser, TLoginForm& form) {
    // The automatic login stands in for the first dialog.
    bool showDialog = current != nullptr;
    if (!current) current = vok::vcl::autoLogin(databaseName, systemUser);
    for (;;) {
        if (showDialog) {
            form.Caption(vok::STRING("Login to ") + "Orvellar");
            if (form.ShowModal() != mrOk) break;
            vok::vcl::loginUser(databaseName, form.userName(), form.password(), vok::vcl::currentUser);
            current = &vok::vcl::currentUser;
        }
        showDialog = true;
        if (current->id == 0) seam().messageBox("Unbekannter Benutzer oder Kennwort", "Fehler", MB_ICONERROR);
        if (current->permissions == 0) {
            seam().messageBox("Anmeldung abgelehnt", "Error", MB_ICONERROR);
            current = nullptr;
        }
        if (current && current->id != 0) break;
    }
    return current;
}
