#pragma once
// Qt's own texts (the standard buttons of message boxes, the file dialogs) in one language, from
// the translations of Qt the system has installed, for as long as the object lives. The planner
// and the recorder speak German whatever the desktop's language: their questions say "Ja" and
// "Nein". Make it after the QApplication.
#include <QLocale>
#include <memory>

class QTranslator;

class QtTranslations {
public:
    // Installs Qt's translation for the locale's languages, the first one installed; none
    // for a language it has no translation for.
    explicit QtTranslations(const QLocale& locale = QLocale(QLocale::German, QLocale::Germany));
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;
    ~QtTranslations();

private:
    std::unique_ptr<QTranslator> translator_;
};
