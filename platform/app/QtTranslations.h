#pragma once
// Qt's own texts (the standard buttons of message boxes, the file dialogs) in the user's
// language, from the translations of Qt the system has installed, for as long as the object
// lives. Make it after the QApplication.
#include <QLocale>
#include <memory>

class QTranslator;

class QtTranslations {
public:
    // Installs Qt's translation for the locale's languages, the first one installed; none
    // for a language it has no translation for.
    explicit QtTranslations(const QLocale& locale = QLocale::system());
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;
    ~QtTranslations();

private:
    std::unique_ptr<QTranslator> translator_;
};
