// SPDX-License-Identifier: GPL-3.0-or-later
// The language the program speaks: the first of the user's interface languages that it has
// texts for (QLocale::system(): LANGUAGE, LC_ALL, LC_MESSAGES and LANG on Linux, the
// display language on Windows), English where English or no language of its own comes
// first. Its own texts and Qt's (a box's buttons, the command line parser's errors) come
// from the program's resources, so nothing is read from beside the program.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

namespace zelbrin::i18n {

// The languages Zelbrin has texts for besides English, as their files are named.
const QStringList& spokenLanguages();

// One of spokenLanguages(), or empty for English. uiLanguages as QLocale::uiLanguages()
// gives them, most preferred first ("de-DE", "pt-BR", "ja").
QString chosenLanguage(const QStringList& uiLanguages);

class Translations {
public:
    // language: one of spokenLanguages(), or empty for English (nothing is loaded).
    explicit Translations(const QString& language);
    // For the user's own languages.
    Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Into the application object there is now; each later one needs it again (the
    // translators leave with the object).
    void install();
    void remove();
    // Whether texts of the language were found (false for English).
    bool loaded() const { return loaded_; }

private:
    QTranslator own_;
    QTranslator qt_;
    bool loaded_ = false;
};

}  // namespace zelbrin::i18n
