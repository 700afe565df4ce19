#include "planner/users/LoginLoop.h"

#include "common/Logindlg.h"
#include "platform/app/Seam.h"
#include "platform/users/login.h"
#include "platform/users/users.h"

namespace {

// Runs a login; a name that several rows bear is refused with a box naming them, and nobody is
// logged in. False then.
template <class Login>
bool nameUnique(Login&& login) {
    try {
        login();
        return true;
    } catch (const vok::vcl::AmbiguousUserName& e) {
        vok::vcl::currentUser = vok::vcl::UserOrGroup();
        seam().messageBox(e.Message(), "Fehler", MB_ICONERROR);
        return false;
    }
}

}  // namespace

const vok::vcl::UserOrGroup* runLoginLoop(const vok::vcl::UserOrGroup* current, const std::string& databaseName,
                                          const vok::STRING& systemUser, TLoginForm& form) {
    // The automatic login stands in for the first dialog.
    bool showDialog = current != nullptr;
    bool unique = true;
    if (!current) {
        unique = nameUnique([&] { vok::vcl::autoLogin(databaseName, systemUser); });
        current = &vok::vcl::currentUser;
    }
    for (;;) {
        if (showDialog) {
            form.Caption(vok::STRING("Login to ") + "Orvellar");
            if (form.ShowModal() != mrOk) break;
            unique = nameUnique(
                [&] { vok::vcl::loginUser(databaseName, form.userName(), form.password(), vok::vcl::currentUser); });
            current = &vok::vcl::currentUser;
        }
        showDialog = true;
        if (!unique) continue;
        if (current->id == 0) seam().messageBox("Unbekannter Benutzer oder Kennwort", "Fehler", MB_ICONERROR);
        if (current->permissions == 0) {
            seam().messageBox("Anmeldung abgelehnt", "Error", MB_ICONERROR);
            current = nullptr;
        }
        if (current && current->id != 0) break;
    }
    return current;
}
